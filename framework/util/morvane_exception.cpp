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
}  // namespace

EMorvaneException::EMorvaneException(StringView className, StringView procName, StringView msg)
    : EMorvaneException(PreparedMessage{}, Compose(className, procName, msg)) {}

EMorvaneException::EMorvaneException(PreparedMessage, String message)
    : std::runtime_error(ToUtf8(message)), message_(std::move(message)) {}

}  // namespace rt::framework
