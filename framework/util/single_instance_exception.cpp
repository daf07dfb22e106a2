/*
 * Builds the exception raised when a single-instance object is freed directly; its message names
 * the class twice.
 */
#include "framework/util/single_instance_exception.h"

namespace rt::framework {
namespace {
String Compose(StringView className) {
  String text(className);
  text += u": Don't Free the ";
  text += className;
  text += u" Singleton. It'll be Freed automatically!";
  return text;
}
}  // namespace

ESingleInstanceFree::ESingleInstanceFree(StringView className)
    : EMorvaneException(PreparedMessage{}, Compose(className)) {}

}  // namespace rt::framework
