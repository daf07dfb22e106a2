#include "platform/ansi_codec.h"

#include <utility>

namespace rt::platform {

AnsiCodec::AnsiCodec(std::string name, const std::array<char16_t, 256>& decodeTable)
    : name_(std::move(name)), decode_(decodeTable) {
  encode_.assign(0x10000, -1);
  for (unsigned b = 0; b < 256; ++b) {
    // The first byte wins if a code page maps two bytes to one character.
    auto& slot = encode_[decode_[b]];
    if (slot < 0) slot = static_cast<std::int16_t>(b);
  }
}

String AnsiCodec::Decode(std::string_view bytes) const {
  String out;
  out.reserve(bytes.size());
  for (char b : bytes) out.push_back(decode_[static_cast<unsigned char>(b)]);
  return out;
}

char AnsiCodec::EncodeChar(char16_t c) const {
  const std::int16_t b = encode_[c];
  return b < 0 ? '?' : static_cast<char>(static_cast<unsigned char>(b));
}

std::string AnsiCodec::Encode(StringView text) const {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) out.push_back(EncodeChar(c));
  return out;
}

}  // namespace rt::platform
