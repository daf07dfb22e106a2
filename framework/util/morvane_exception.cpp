/*
 * Builds the "Class.Proc: text" message that every constructor ends with and stores it twice: as
 * UTF-8 for what() and as library text for Message().
 */
#include "framework/util/morvane_exception.h"

#include <utility>

namespace rt::framework {
namespace {
String Compose(StringView className, StringView procName, StringView msg) {
  String text(className);
  text += u'.';
  text += procName;
  text += u": ";
  text += msg;
  return text;
}

String FormatOrKeep(StringView msg, std::span<const FormatArg> args) {
  try {
    // Only FormatError is caught; the raw pattern then takes the place of the formatted text, so
    // raising the exception still succeeds.
    return FormatText(msg, args);
  } catch (const FormatError&) {
    return String(msg);
  }
}
}  // namespace

EMorvaneException::EMorvaneException(StringView className, StringView procName, StringView msg)
    : EMorvaneException(PreparedMessage{}, Compose(className, procName, msg)) {}

EMorvaneException::EMorvaneException(StringView className, StringView procName, StringView msg,
                                     std::span<const FormatArg> args)
    : EMorvaneException(PreparedMessage{}, Compose(className, procName, FormatOrKeep(msg, args))) {}

// Both public constructors delegate here once the message is composed.
EMorvaneException::EMorvaneException(PreparedMessage, String message)
    : std::runtime_error(ToUtf8(message)), message_(std::move(message)) {}

}  // namespace rt::framework
