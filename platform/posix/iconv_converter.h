#pragma once
// A thin RAII wrapper over iconv(3) for the conversions the POSIX layer needs.

#include <iconv.h>

#include <string>
#include <string_view>

namespace rt::platform::posix {

class IconvConverter {
 public:
  // Throws IoError when the system does not know one of the encodings.
  IconvConverter(const char* to, const char* from);
  ~IconvConverter();
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  // Converts all of input. A sequence the target cannot take, or the source
  // does not allow, is replaced by `replacement` and skipped `unitSize` bytes
  // at a time, so the conversion always finishes.
  std::string Convert(std::string_view input, std::size_t unitSize, std::string_view replacement);

  // Converts exactly one complete input sequence; false when the input is
  // invalid, incomplete or not representable.
  enum class Outcome { kConverted, kInvalid, kIncomplete };
  Outcome ConvertOne(std::string_view input, std::string& output);

 private:
  iconv_t cd_;
};

// Name iconv uses for UTF-16 in this machine's byte order (char16_t's).
const char* NativeUtf16Name();

}  // namespace rt::platform::posix
