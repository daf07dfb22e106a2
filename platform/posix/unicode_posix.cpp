// UTF-8 <-> UTF-16 for the POSIX build, through iconv.

#include <cstring>

#include "platform/posix/iconv_converter.h"
#include "platform/text.h"

namespace rt {

String FromUtf8(std::string_view utf8) {
  platform::posix::IconvConverter converter(platform::posix::NativeUtf16Name(), "UTF-8");
  const char16_t replacement = u'\uFFFD';
  const std::string bytes =
      converter.Convert(utf8, 1, std::string_view(reinterpret_cast<const char*>(&replacement), sizeof replacement));
  String out(bytes.size() / 2, u'\0');
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}

std::string ToUtf8(StringView text) {
  platform::posix::IconvConverter converter("UTF-8", platform::posix::NativeUtf16Name());
  return converter.Convert(std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * 2), 2,
                           "\xEF\xBF\xBD");
}

}  // namespace rt
