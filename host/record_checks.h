#pragma once
// What the checks of `nightaudit verify` share for every kind of export file:
// the file cut into records, the problems found in it, and the checks of one
// fixed-width field.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ansi_codec.h"

namespace rt::host::verify {

// A record as it stands in the file: its line (from 1) and its bytes without
// the line end.
struct Record {
  std::size_t line = 0;
  std::string_view bytes;
};

// "1 record", "2 records".
std::string Count(std::size_t n, const char* singular, const char* plural);

// Bytes as readable text: decoded from the code page, control characters
// (a stray CR above all) as \xNN so they stay visible.
std::string Readable(std::string_view bytes, const rt::platform::AnsiCodec& codec);

// A problem of the file: its line and "FILE:LINE: what is wrong".
using Problems = std::vector<std::pair<std::size_t, std::string>>;

// The checks of one file's records. Copies add to the same problems, so the
// checks of each kind of file can work on their own copy.
class RecordChecks {
 public:
  RecordChecks(const std::string& source, const rt::platform::AnsiCodec& codec, Problems& problems)
      : source_(source), codec_(codec), problems_(problems) {}

  void Problem(std::size_t line, const std::string& what);

  void FieldProblem(const Record& record, std::string_view name, const std::string& what);

  std::string Shown(std::string_view bytes) const;

  // The start of a record too odd to name its fields.
  std::string ShownStart(std::string_view bytes) const;

  static std::string Positions(std::size_t position, std::size_t width);

  // The field at `position` (counted from 1, as the layouts count), or
  // nothing when the record ends before it; the record's width problem
  // covers that case.
  static std::optional<std::string_view> Field(const Record& record, std::size_t position, std::size_t width);

  std::string Where(std::string_view value, std::size_t position, std::size_t width) const;

  void ExpectWidth(const Record& record, const char* kind, std::size_t width);

  void ExpectText(const Record& record, std::string_view name, std::size_t position, std::string_view expected);

  void ExpectBlanks(const Record& record, std::size_t position, std::size_t width);

  std::optional<std::string_view> ExpectDigits(const Record& record, std::string_view name, std::size_t position,
                                               std::size_t width);

  std::optional<std::string_view> ExpectOneOf(const Record& record, std::string_view name, std::size_t position,
                                              std::size_t width, std::initializer_list<std::string_view> allowed);

  std::optional<std::string_view> ExpectDate(const Record& record, std::string_view name, std::size_t position);

  void ExpectNumberThenBlanks(const Record& record, std::string_view name, std::size_t position, std::size_t width);

  // Lines end with CR LF; anything else is reported and the line's bytes are
  // still checked as a record.
  std::vector<Record> SplitRecords(std::string_view bytes);

 protected:
  const std::string& source_;
  const rt::platform::AnsiCodec& codec_;

 private:
  Problems& problems_;
};

}  // namespace rt::host::verify
