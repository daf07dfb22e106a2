/*
 * Builds the ANSI codec of the POSIX build. It asks iconv, one byte at a time, what each of the
 * 256 byte values becomes in native UTF-16. MakeAnsiCodec refuses a name iconv cannot open, and a
 * code page where a byte starts a longer sequence or maps beyond the BMP. AnsiCodecForSetting
 * tries the configured name first and falls back to Windows-1252, which must exist.
 */
#include "platform/posix/posix_code_page.h"

#include <cctype>
#include <cstring>

#include "platform/env.h"
#include "platform/posix/iconv_converter.h"

namespace rt::platform::posix {
namespace {

std::string IconvName(const std::string& name) {
  // "1252" is how Windows people name their code pages.
  bool digits = !name.empty();
  // All digits and at least one: "1252" becomes "CP1252", while "ISO-8859-15" stays as it is.
  for (char c : name) digits = digits && std::isdigit(static_cast<unsigned char>(c)) != 0;
  return digits ? "CP" + name : name;
}

}  // namespace

std::optional<AnsiCodec> MakeAnsiCodec(const std::string& name) {
  const std::string iconvName = IconvName(name);
  std::optional<IconvConverter> converter;
  try {
    // Native-order UTF-16 lets the two output bytes be copied straight into a char16_t.
    converter.emplace(NativeUtf16Name(), iconvName.c_str());
  } catch (const IoError&) {
    return std::nullopt;
  }
  std::array<char16_t, 256> table{};
  std::string unit;
  for (unsigned b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    switch (converter->ConvertOne(std::string_view(&byte, 1), unit)) {
      case IconvConverter::Outcome::kConverted:
        // Two bytes are exactly one UTF-16 unit; four would be a surrogate pair.
        if (unit.size() != sizeof(char16_t)) return std::nullopt;  // outside the BMP
        std::memcpy(&table[b], unit.data(), sizeof(char16_t));
        break;
      case IconvConverter::Outcome::kIncomplete: return std::nullopt;  // a lead byte: a multi-byte code page
      case IconvConverter::Outcome::kInvalid:
        // A byte the code page leaves undefined keeps its value, as on Windows.
        table[b] = static_cast<char16_t>(b);
        break;
    }
  }
  return AnsiCodec(iconvName, table);
}

AnsiCodec AnsiCodecForSetting(const std::optional<std::string>& setting, std::string* warning) {
  if (setting && !setting->empty()) {
    if (auto codec = MakeAnsiCodec(*setting)) return std::move(*codec);
    if (warning != nullptr) {
      *warning = std::string(kCodePageVariable) + "=\"" + *setting +
                 "\" is not a single-byte code page known to this system; using " + kDefaultCodePage + ".";
    }
  }
  auto codec = MakeAnsiCodec(kDefaultCodePage);
  if (!codec) throw IoError("The system's iconv does not know WINDOWS-1252");
  return std::move(*codec);
}

}  // namespace rt::platform::posix

namespace rt::platform {
AnsiCodec Windows1252Codec() { return posix::AnsiCodecForSetting(std::nullopt, nullptr); }
}  // namespace rt::platform
