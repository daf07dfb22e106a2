#pragma once
// The framework's exceptions. A message reads "<class>.<operation>: <text>".

#include <initializer_list>
#include <span>
#include <stdexcept>

#include "framework/util/text_format.h"
#include "platform/text.h"

namespace rt::framework {

class EMorvaneException : public std::runtime_error {
 public:
  EMorvaneException(StringView className, StringView procName, StringView msg);
  // The text formatted with the arguments (see text_format.h), then the
  // class and operation put in front. Only msg is read as a pattern: a class
  // or operation name with a percent sign stays as it is. A pattern that does
  // not fit its arguments leaves msg unformatted rather than lose the error
  // being raised.
  EMorvaneException(StringView className, StringView procName, StringView msg, std::span<const FormatArg> args);
  EMorvaneException(StringView className, StringView procName, StringView msg, std::initializer_list<FormatArg> args)
      : EMorvaneException(className, procName, msg, std::span<const FormatArg>(args.begin(), args.size())) {}

  static EMorvaneException CreateFmt(StringView className, StringView procName, StringView msg,
                                     std::initializer_list<FormatArg> args) {
    return EMorvaneException(className, procName, msg, args);
  }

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
