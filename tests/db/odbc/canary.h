#pragma once
// The canary password of the secret-masking tests: the characters that
// change a password's form in a connection text ("}", "}}", ";", "{", "=",
// a blank) and a non-ASCII letter, between marks that no message of the
// library holds. A mark found anywhere means some part of the password
// leaked, whatever form or code page it leaked in.

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace rt::testing {

inline constexpr char16_t kCanary[] = u"CANARY}}qx7;qy7{qz7 \u00D6qv7=qw7}";

inline constexpr const char* kCanaryMarks[] = {"CANARY", "qx7", "qy7", "qz7", "qv7", "qw7"};

// Fails the test for every mark of the canary in `bytes`, naming `where`.
inline void ExpectNoCanary(const std::string& bytes, const std::string& where) {
  for (const char* mark : kCanaryMarks) {
    const std::size_t at = bytes.find(mark);
    EXPECT_EQ(at, std::string::npos) << where << " shows the password (\"" << mark << "\"): " << bytes;
  }
}
inline void ExpectNoCanary(StringView text, const std::string& where) { ExpectNoCanary(ToUtf8(text), where); }

}  // namespace rt::testing
