// The values the day file's streaming reader looks at whole are the ones
// json::parse makes of the same text.

#include "host/json_value_builder.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace rt::host {
namespace {

using nlohmann::json;

// Kind by kind all the way down: json's == holds 1, 1u and 1.0 for equal,
// but the day file's checks tell them apart.
void ExpectSameTree(const json& built, const json& parsed, const std::string& where) {
  ASSERT_EQ(built.type(), parsed.type()) << where;
  if (built.is_object()) {
    ASSERT_EQ(built.size(), parsed.size()) << where;
    for (auto b = built.begin(), p = parsed.begin(); b != built.end(); ++b, ++p) {
      ASSERT_EQ(b.key(), p.key()) << where;
      ExpectSameTree(*b, *p, where + "." + b.key());
    }
  } else if (built.is_array()) {
    ASSERT_EQ(built.size(), parsed.size()) << where;
    for (std::size_t i = 0; i < built.size(); ++i) {
      ExpectSameTree(built[i], parsed[i], where + "[" + std::to_string(i) + "]");
    }
  } else {
    EXPECT_EQ(built, parsed) << where;
  }
}

TEST(JsonValueBuilder, BuildsWhatJsonParseMakes) {
  const char* const texts[] = {
      "null",
      "true",
      "0",
      "-1",
      "18446744073709551615",
      "-9223372036854775808",
      "1.5",
      "-0.0",
      "1e300",
      R"("text")",
      R"("\u00e5\n")",
      "[]",
      "{}",
      "[1, [2, [3, []]], {}]",
      R"({"b": 1, "a": [1, 2.5, "x"], "c": {"d": null}})",
      // Names given twice keep their last value, in the object's place for
      // the name.
      R"({"a": 1, "a": [2], "b": {"x": 1, "x": {"y": 2}}, "a": {"z": false}})",
      R"([{"a": 1}, {"a": 2, "b": [{}, []]}, 3, [[], [[{"c": [1, 2, 3]}]]]])",
  };
  for (const char* text : texts) {
    JsonValueBuilder builder;
    ASSERT_TRUE(json::sax_parse(std::string_view(text), &builder)) << text;
    ASSERT_TRUE(builder.Complete()) << text;
    ASSERT_FALSE(builder.Building()) << text;
    ExpectSameTree(builder.Take(), json::parse(text), text);
    EXPECT_FALSE(builder.Complete()) << text;
  }
}

// The reader hands it one list element after another.
TEST(JsonValueBuilder, TakesOneValueAfterAnother) {
  JsonValueBuilder builder;
  builder.number_unsigned(7);
  ASSERT_TRUE(builder.Complete());
  ExpectSameTree(builder.Take(), json(7u), "first");

  json::string_t name = "a", text = "x";
  builder.start_object(0);
  builder.key(name);
  builder.start_array(0);
  EXPECT_TRUE(builder.Building());
  builder.string(text);
  builder.end_array();
  EXPECT_FALSE(builder.Complete());
  builder.end_object();
  ASSERT_TRUE(builder.Complete());
  EXPECT_FALSE(builder.Building());
  ExpectSameTree(builder.Take(), json::parse(R"({"a": ["x"]})"), "second");

  builder.null();
  ASSERT_TRUE(builder.Complete());
  ExpectSameTree(builder.Take(), json(nullptr), "third");
}

}  // namespace
}  // namespace rt::host
