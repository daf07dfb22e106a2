/*
 * Shared helpers for verifying fixed-width export files. SplitRecords cuts the bytes into numbered
 * records and reports line-end faults. Each Expect method checks one field and reports through
 * Problem, which prefixes "source:line: ". Positions count from 1, as the layouts do. A field past
 * the end of a record reports nothing, leaving that to ExpectWidth. Values in messages go through
 * Shown, which quotes them and makes control bytes visible.
 */
#include "host/record_checks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "host/digits.h"
#include "platform/text.h"

namespace rt::host::verify {

namespace {

// YYYYMMDD naming a day of the Gregorian calendar.
bool IsCalendarDate(std::string_view text) {
  // The size and digit test guarantees that number() reads only digits.
  if (text.size() != 8 || !AllDigits(text)) return false;
  const auto number = [&](std::size_t at, std::size_t width) {
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int year = number(0, 4);
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(number(4, 2))},
                                         std::chrono::day{static_cast<unsigned>(number(6, 2))}};
  // ok() rejects impossible days, e.g. 20140229, since 2014 has no leap day, or month 13. Year
  // 0000 is rejected separately because the calendar type accepts it.
  return year >= 1 && date.ok();
}

// A whole number in decimal, optionally negative, then blanks to the end.
bool IsNumberThenBlanks(std::string_view text) {
  // Trailing blanks are trimmed first, and an all-blank field fails. E.g. "-12  " passes, while "1
  // 2 " fails because the inner blank is not a digit.
  const auto end = text.find_last_not_of(' ');
  if (end == std::string_view::npos) return false;
  text = text.substr(0, end + 1);
  if (text.front() == '-') text.remove_prefix(1);
  return AllDigits(text);
}

}  // namespace

std::string Count(std::size_t n, const char* singular, const char* plural) {
  return std::to_string(n) + " " + (n == 1 ? singular : plural);
}

std::string Readable(std::string_view bytes, const rt::platform::AnsiCodec& codec) {
  std::string text;
  std::size_t from = 0;
  // Runs one past the end so that the last run of printable bytes is flushed. Each control byte,
  // below 0x20 or 0x7F, ends a run, which is decoded, and is itself written as \xNN, e.g. a stray
  // CR becomes \x0D.
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    const bool end = i == bytes.size();
    const auto c = end ? 0u : static_cast<unsigned char>(bytes[i]);
    if (!end && c >= 0x20 && c != 0x7F) continue;
    text += ToUtf8(codec.Decode(bytes.substr(from, i - from)));
    if (!end) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
    from = i + 1;
  }
  return text;
}

void RecordChecks::Problem(std::size_t line, const std::string& what) {
  problems_.emplace_back(line, source_ + ":" + std::to_string(line) + ": " + what);
}

void RecordChecks::FieldProblem(const Record& record, std::string_view name, const std::string& what) {
  Problem(record.line, "field " + std::string(name) + ": " + what);
}

std::string RecordChecks::Shown(std::string_view bytes) const { return "\"" + Readable(bytes, codec_) + "\""; }

std::string RecordChecks::ShownStart(std::string_view bytes) const {
  constexpr std::size_t kMax = 20;
  return bytes.size() <= kMax ? Shown(bytes) : Shown(bytes.substr(0, kMax)) + "...";
}

std::string RecordChecks::Positions(std::size_t position, std::size_t width) {
  // E.g. position 58 with width 15 gives "58-72"; width 1 gives just "58".
  return width == 1 ? std::to_string(position) : std::to_string(position) + "-" + std::to_string(position + width - 1);
}

std::optional<std::string_view> RecordChecks::Field(const Record& record, std::size_t position, std::size_t width) {
  // position - 1 + width is the end offset, e.g. position 73 with width 1 needs at least 73 bytes.
  if (record.bytes.size() < position - 1 + width) return std::nullopt;
  return record.bytes.substr(position - 1, width);
}

std::string RecordChecks::Where(std::string_view value, std::size_t position, std::size_t width) const {
  return Shown(value) + " at " + Positions(position, width);
}

void RecordChecks::ExpectWidth(const Record& record, const char* kind, std::size_t width) {
  if (record.bytes.size() == width) return;
  Problem(record.line, std::string(kind) + " record has " + Count(record.bytes.size(), "character", "characters") +
                           ", expected " + std::to_string(width));
}

void RecordChecks::ExpectText(const Record& record, std::string_view name, std::size_t position,
                              std::string_view expected) {
  const auto value = Field(record, position, expected.size());
  if (value && *value != expected) {
    FieldProblem(record, name, Where(*value, position, expected.size()) + ", expected " + Shown(expected));
  }
}

void RecordChecks::ExpectBlanks(const Record& record, std::size_t position, std::size_t width) {
  const auto value = Field(record, position, width);
  if (value && value->find_first_not_of(' ') != std::string_view::npos) {
    FieldProblem(record, "blanks", Where(*value, position, width) + " should be blank");
  }
}

std::optional<std::string_view> RecordChecks::ExpectDigits(const Record& record, std::string_view name,
                                                           std::size_t position, std::size_t width) {
  const auto value = Field(record, position, width);
  if (!value) return std::nullopt;
  if (AllDigits(*value)) return value;
  FieldProblem(record, name, Where(*value, position, width) + " is not all digits");
  return std::nullopt;
}

std::optional<std::string_view> RecordChecks::ExpectOneOf(const Record& record, std::string_view name,
                                                          std::size_t position, std::size_t width,
                                                          std::initializer_list<std::string_view> allowed) {
  const auto value = Field(record, position, width);
  if (!value) return std::nullopt;
  if (std::find(allowed.begin(), allowed.end(), *value) != allowed.end()) return value;
  std::string choices;
  for (const std::string_view choice : allowed) {
    // With distinct choices, the last one is joined with " or ", e.g. "D", "K" or "X".
    if (!choices.empty()) choices += choice == *(allowed.end() - 1) ? " or " : ", ";
    choices += Shown(choice);
  }
  FieldProblem(record, name, Where(*value, position, width) + " is not " + choices);
  return std::nullopt;
}

std::optional<std::string_view> RecordChecks::ExpectDate(const Record& record, std::string_view name,
                                                         std::size_t position) {
  const auto value = Field(record, position, 8);
  if (!value) return std::nullopt;
  if (IsCalendarDate(*value)) return value;
  FieldProblem(record, name, Where(*value, position, 8) + " is not a calendar date YYYYMMDD");
  return std::nullopt;
}

void RecordChecks::ExpectNumberThenBlanks(const Record& record, std::string_view name, std::size_t position,
                                          std::size_t width) {
  const auto value = Field(record, position, width);
  if (value && !IsNumberThenBlanks(*value)) {
    FieldProblem(record, name, Where(*value, position, width) + " is not a whole number followed by blanks");
  }
}

std::vector<Record> RecordChecks::SplitRecords(std::string_view bytes) {
  std::vector<Record> records;
  std::size_t line = 0;
  while (!bytes.empty()) {
    ++line;
    const auto lf = bytes.find('\n');
    const bool last = lf == std::string_view::npos;
    std::string_view content = bytes.substr(0, lf);
    bytes.remove_prefix(last ? bytes.size() : lf + 1);
    const bool cr = !content.empty() && content.back() == '\r';
    if (cr) content.remove_suffix(1);
    if (last) {
      Problem(line, cr ? "the file ends with CR but no LF" : "the last line has no CR LF");
    } else if (!cr) {
      Problem(line, "the line ends with a bare LF (no CR before it)");
    }
    const auto strayCr = content.find('\r');
    if (strayCr != std::string_view::npos) {
      Problem(line, "CR inside the record, at position " + std::to_string(strayCr + 1));
    }
    // Empty lines are reported but not returned, and they still advance the count, so later
    // records keep their file line numbers.
    if (content.empty()) {
      Problem(line, "empty line");
      continue;
    }
    records.push_back({line, content});
  }
  return records;
}

}  // namespace rt::host::verify
