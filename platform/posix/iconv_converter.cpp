/*
 * Wraps one iconv conversion descriptor: the constructor opens it and the destructor closes it.
 * Convert turns a whole buffer into the target encoding. It grows its output on E2BIG and puts a
 * fixed replacement text in place of input it cannot convert. ConvertOne converts one short
 * sequence into a 32-byte buffer and reports why it failed. Both reset the descriptor's shift
 * state first, so no call inherits state from an earlier one.
 */
#include "platform/posix/iconv_converter.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <string>

#include "platform/env.h"

namespace rt::platform::posix {

IconvConverter::IconvConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
  if (cd_ == reinterpret_cast<iconv_t>(-1)) {
    throw IoError(std::string("The system cannot convert from ") + from + " to " + to);
  }
}

IconvConverter::~IconvConverter() { iconv_close(cd_); }

std::string IconvConverter::Convert(std::string_view input, std::size_t unitSize, std::string_view replacement) {
  std::string out;
  // A first guess at the output size; each E2BIG below doubles it, plus 16.
  out.resize(input.size() * 2 + 16);
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  std::size_t used = 0;
  // A call with null input returns the descriptor to its initial shift state.
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  while (true) {
    char* outPtr = out.data() + used;
    std::size_t outLeft = out.size() - used;
    const std::size_t rc =
        inLeft == 0 ? iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) : iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
    used = static_cast<std::size_t>(outPtr - out.data());
    if (rc != static_cast<std::size_t>(-1)) {
      if (inLeft == 0) break;
      continue;
    }
    // used already points past what fit, so the next pass resumes exactly where iconv stopped.
    if (errno == E2BIG) {
      out.resize(out.size() * 2 + 16);
      continue;
    }
    // EILSEQ or EINVAL: replace one unit and go on.
    const std::size_t skip = inLeft < unitSize ? inLeft : unitSize;
    in += skip;
    inLeft -= skip;
    out.resize(std::max(out.size(), used + replacement.size() + 16));
    out.replace(used, replacement.size(), replacement);
    used += replacement.size();
    // Reset after each skip, so the next unit starts in the initial state.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(used);
  return out;
}

IconvConverter::Outcome IconvConverter::ConvertOne(std::string_view input, std::string& output) {
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  char buffer[32];
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  char* outPtr = buffer;
  std::size_t outLeft = sizeof buffer;
  const std::size_t rc = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
  if (rc == static_cast<std::size_t>(-1)) {
    return errno == EINVAL ? Outcome::kIncomplete : Outcome::kInvalid;
  }
  if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
    return Outcome::kInvalid;
  }
  output.assign(buffer, static_cast<std::size_t>(outPtr - buffer));
  return Outcome::kConverted;
}

const char* NativeUtf16Name() { return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE"; }

}  // namespace rt::platform::posix
