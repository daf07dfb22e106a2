#pragma once
// The framework's exceptions. A message reads "<class>.<operation>: <text>".

#include <stdexcept>

#include "platform/text.h"

namespace rt::framework {

class EMorvaneException : public std::runtime_error {
 public:
  EMorvaneException(StringView className, StringView procName, StringView msg);

  // The whole message as library text.
  const String& Message() const { return message_; }

 protected:
  struct PreparedMessage {};
  // For constructors that compose the message themselves.
  EMorvaneException(PreparedMessage, String message);

 private:
  String message_;
};

// A database connection broke during a command.
class EBrokenConnectionException : public EMorvaneException {
 public:
  using EMorvaneException::EMorvaneException;
};

}  // namespace rt::framework
