/*
 * Builds a reverse table with one slot per UTF-16 code unit from the 256-entry decode table.
 * Decoding and encoding are then one lookup per unit, with output as long as the input.
 */
#include "platform/ansi_codec.h"

#include <utility>

namespace rt::platform {

AnsiCodec::AnsiCodec(std::string name, const std::array<char16_t, 256>& decodeTable)
    : name_(std::move(name)), decode_(decodeTable) {
  // Minus one marks a code unit no byte decodes to; EncodeChar turns it into '?'.
  encode_.assign(0x10000, -1);
  for (unsigned b = 0; b < 256; ++b) {
    // The first byte wins if a code page maps two bytes to one character.
    auto& slot = encode_[decode_[b]];
    if (slot < 0) slot = static_cast<std::int16_t>(b);
  }
}

String AnsiCodec::Decode(std::string_view bytes) const {
  String out(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = decode_[static_cast<unsigned char>(bytes[i])];
  return out;
}

char AnsiCodec::EncodeChar(char16_t c) const {
  const std::int16_t b = encode_[c];
  // Going through unsigned char gives back bytes 128 to 255 as they were stored.
  return b < 0 ? '?' : static_cast<char>(static_cast<unsigned char>(b));
}

std::string AnsiCodec::Encode(StringView text) const {
  std::string out(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = EncodeChar(text[i]);
  return out;
}

}  // namespace rt::platform
