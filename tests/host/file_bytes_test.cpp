// Reading back what the library wrote: a file's bytes from an offset on.

#include "host/file_bytes.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/fake_env.h"

namespace rt::host {
namespace {

TEST(FileBytes, ReadsFromTheOffsetToTheEnd) {
  rt::platform::testing::TempFolder temp;
  // Longer than one chunk of the read, with every byte value in it.
  std::string content;
  for (std::size_t i = 0; content.size() < 200'003; ++i) {
    content += static_cast<char>(i % 256);
    if (i % 75 == 74) content += "\r\n";
  }
  const std::string file = temp.Join("PICI20141130.TXT");
  rt::platform::testing::WriteBytes(file, content);
  rt::platform::testing::WriteBytes(temp.Join("empty.TXT"), "");

  const struct {
    std::string file;
    std::uintmax_t from;
    std::string bytes;
  } cases[] = {
      {file, 0, content},
      {file, 1, content.substr(1)},
      {file, 65'536, content.substr(65'536)},
      {file, 70'001, content.substr(70'001)},
      {file, content.size() - 1, content.substr(content.size() - 1)},
      {file, content.size(), ""},
      {file, content.size() + 10, ""},
      {temp.Join("empty.TXT"), 0, ""},
      {temp.Join("missing.TXT"), 0, ""},
      {temp.Path(), 0, ""},
  };
  for (const auto& c : cases) {
    const std::string bytes = ReadBytes(c.file, c.from);
    EXPECT_EQ(bytes.size(), c.bytes.size()) << c.file << " from " << c.from;
    EXPECT_TRUE(bytes == c.bytes) << c.file << " from " << c.from;
  }
}

}  // namespace
}  // namespace rt::host
