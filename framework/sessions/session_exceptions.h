#pragma once
// Exceptions of the session layer besides EMorvaneException: a plain failure
// with a composed message, and the range error of the pools (an item in use,
// a full collection).

#include <stdexcept>

#include "framework/util/morvane_exception.h"
#include "platform/text.h"

namespace rt::framework {

// A failure whose message is the whole text, with no class of its own.
class EGeneralError : public std::runtime_error {
 public:
  explicit EGeneralError(String message);
  const String& Message() const { return message_; }

 private:
  String message_;
};

// A request the pool cannot serve with the items it holds.
class ERangeError : public EGeneralError {
 public:
  using EGeneralError::EGeneralError;
};

// Throws the exception being handled again, of the same kind, with `prefix`
// in front of its message. Exceptions that carry no message of ours pass
// unchanged. Call only inside a catch block.
[[noreturn]] void RethrowWithPrefix(StringView prefix);

}  // namespace rt::framework
