/*
 * what() gets a UTF-8 copy; Message() keeps the library text.
 */
#include "framework/util/mime_error.h"

namespace rt::framework {

EMimeError::EMimeError(StringView message) : std::runtime_error(ToUtf8(message)), message_(message) {}

}  // namespace rt::framework
