// UTF-8 <-> UTF-16 for the POSIX build, through iconv.
//
// Nearly every text the library converts (column names, SQL, numbers, most
// row texts) is plain ASCII, which is the same code units in both forms, so
// it is copied without iconv. Other texts go through converters kept open
// between calls, as opening a converter costs far more than the conversion.

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/posix/iconv_converter.h"
#include "platform/text.h"

namespace rt {
namespace {

using platform::posix::IconvConverter;

// Idle converters of one direction. Only trivially destructible members, so
// that a conversion made while the process or the library is being torn
// down, after the pools were emptied, still finds them valid: it then opens
// a converter for itself as it would without a pool.
struct Pool {
  const char* (*to)();
  const char* (*from)();
  std::array<IconvConverter*, 4> idle{};
  std::size_t count = 0;
};

constinit std::mutex g_mutex;
constinit bool g_closed = false;
constinit Pool g_fromUtf8{&platform::posix::NativeUtf16Name, [] { return "UTF-8"; }};
constinit Pool g_toUtf8{[] { return "UTF-8"; }, &platform::posix::NativeUtf16Name};

struct PoolCloser {
  ~PoolCloser() {
    std::lock_guard lock(g_mutex);
    g_closed = true;
    for (Pool* pool : {&g_fromUtf8, &g_toUtf8}) {
      while (pool->count > 0) delete pool->idle[--pool->count];
    }
  }
};
const PoolCloser g_closer;

std::string Convert(Pool& pool, std::string_view input, std::size_t unitSize, std::string_view replacement) {
  std::unique_ptr<IconvConverter> converter;
  {
    std::lock_guard lock(g_mutex);
    if (pool.count > 0) converter.reset(pool.idle[--pool.count]);
  }
  if (!converter) converter = std::make_unique<IconvConverter>(pool.to(), pool.from());
  // Convert resets the converter's state before it starts.
  std::string out = converter->Convert(input, unitSize, replacement);
  std::lock_guard lock(g_mutex);
  if (!g_closed && pool.count < pool.idle.size()) pool.idle[pool.count++] = converter.release();
  return out;
}

}  // namespace

String FromUtf8(std::string_view utf8) {
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return String(utf8.begin(), utf8.end());
  const char16_t replacement = u'\uFFFD';
  const std::string bytes =
      Convert(g_fromUtf8, utf8, 1, std::string_view(reinterpret_cast<const char*>(&replacement), sizeof replacement));
  String out(bytes.size() / 2, u'\0');
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}

std::string ToUtf8(StringView text) {
  if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; }))
    return std::string(text.begin(), text.end());
  return Convert(g_toUtf8, std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * 2), 2,
                 "\xEF\xBF\xBD");
}

}  // namespace rt
