#pragma once
// The ANSI code page of files, the log and the host's short strings.
//
// Only single-byte code pages are supported: the export files are fixed-width
// and count one character as one byte. The codec is table driven, so every
// conversion is a lookup and never fails: bytes the code page leaves undefined
// decode to the code unit of the same value (as the Windows conversion does),
// which keeps a host's bytes intact through decode and encode; characters the
// code page cannot represent encode to '?', one per UTF-16 code unit.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace rt::platform {

class AnsiCodec {
 public:
  // decodeTable[b] is the UTF-16 code unit of byte b.
  AnsiCodec(std::string name, const std::array<char16_t, 256>& decodeTable);

  const std::string& Name() const { return name_; }
  String Decode(std::string_view bytes) const;
  std::string Encode(StringView text) const;
  char EncodeChar(char16_t c) const;

 private:
  std::string name_;
  std::array<char16_t, 256> decode_{};
  std::vector<std::int16_t> encode_;  // by code unit; -1: not representable
};

// Windows-1252, the code page of the hotel's files, from the system's own tables.
AnsiCodec Windows1252Codec();

}  // namespace rt::platform
