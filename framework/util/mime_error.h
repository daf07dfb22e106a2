#pragma once
// The failure of TString's Base64 operations: a plain exception with a message.

#include <stdexcept>

#include "platform/text.h"

namespace rt::framework {

class EMimeError : public std::runtime_error {
 public:
  explicit EMimeError(StringView message);
  // The message as library text.
  const String& Message() const { return message_; }

 private:
  String message_;
};

}  // namespace rt::framework
