#include "host/day_input.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/text.h"
#include "tools/currency_text.h"

namespace rt::host {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr std::size_t kShortStringBytes = 255;
constexpr std::int64_t kScale = 10'000;

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    if (!joined.empty()) joined += '\n';
    joined += line;
  }
  return joined;
}

// A value as the user wrote it, cut short so one bad field cannot flood the
// terminal.
std::string Shown(const json& value) {
  std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
  constexpr std::size_t kMax = 60;
  if (text.size() > kMax) text = text.substr(0, kMax) + "...";
  return text;
}

std::string ShownText(const std::string& utf8) { return Shown(json(utf8)); }

bool HasControlCharacter(StringView text) {
  for (char16_t c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// Collects every problem of one file so the operator can fix them in one go.
class Checker {
 public:
  Checker(const std::string& source, const rt::platform::AnsiCodec& codec) : source_(source), codec_(codec) {}

  void Problem(const std::string& path, const std::string& what) {
    problems_.push_back(source_ + ": " + path + ": " + what);
  }
  std::vector<std::string>& Problems() { return problems_; }

  // Reports members outside `known`; a misspelt optional field would
  // otherwise be dropped without a word.
  void CheckFields(const json& object, const std::string& prefix, std::initializer_list<std::string_view> known) {
    for (const auto& [key, value] : object.items()) {
      bool found = false;
      for (std::string_view name : known) found = found || key == name;
      if (!found) Problem(prefix + key, "unknown field");
    }
  }

  // The member, or nothing (reported when required).
  const json* Member(const json& object, const std::string& prefix, const char* name, bool required) {
    auto it = object.find(name);
    if (it != object.end()) return &*it;
    if (required) Problem(prefix + name, "missing");
    return nullptr;
  }

  std::optional<std::int64_t> Amount(const json& value, const std::string& path) {
    std::string problem;
    std::optional<std::int64_t> count;
    if (value.is_string()) {
      count = ParseDecimalAmount(value.get_ref<const std::string&>(), &problem);
    } else if (value.is_number_unsigned()) {
      const auto n = value.get<std::uint64_t>();
      if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / kScale)) {
        count = static_cast<std::int64_t>(n) * kScale;
      } else {
        problem = "is out of range";
      }
    } else if (value.is_number_integer()) {
      const auto n = value.get<std::int64_t>();
      if (n >= std::numeric_limits<std::int64_t>::min() / kScale &&
          n <= std::numeric_limits<std::int64_t>::max() / kScale) {
        count = n * kScale;
      } else {
        problem = "is out of range";
      }
    } else if (value.is_number_float()) {
      count = AmountFromNumber(value.get<double>(), &problem);
    } else {
      problem = "is not an amount (a decimal string such as \"-12.50\" or a number)";
    }
    if (!count) Problem(path, Shown(value) + " " + problem);
    return count;
  }

  std::optional<std::int64_t> Integer(const json& value, const std::string& path, std::int64_t min, std::int64_t max) {
    const std::string expected = "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    if (value.is_number_unsigned()) {
      const auto n = value.get<std::uint64_t>();
      if (n <= static_cast<std::uint64_t>(max)) return static_cast<std::int64_t>(n);
    } else if (value.is_number_integer()) {
      const auto n = value.get<std::int64_t>();
      if (n >= min && n <= max) return n;
    }
    Problem(path, Shown(value) + " " + expected);
    return std::nullopt;
  }

  // ANSI bytes of a text that fits a short string and survives the code page.
  std::optional<std::string> Text(const json& value, const std::string& path) {
    if (!value.is_string()) {
      Problem(path, Shown(value) + " is not a text");
      return std::nullopt;
    }
    return AnsiText(value.get_ref<const std::string&>(), path);
  }

  std::optional<std::string> AnsiText(const std::string& utf8, const std::string& path) {
    const String text = FromUtf8(utf8);
    if (HasControlCharacter(text)) {
      // A CR or LF would split a fixed-width record in two.
      Problem(path, ShownText(utf8) + " contains a control character");
      return std::nullopt;
    }
    std::string ansi = codec_.Encode(text);
    // The codec writes '?' for what it cannot represent; decoding back shows
    // whether anything was lost.
    if (codec_.Decode(ansi) != text) {
      Problem(path, ShownText(utf8) + " cannot be written in the ANSI code page " + codec_.Name());
      return std::nullopt;
    }
    if (ansi.size() > kShortStringBytes) {
      Problem(path,
              ShownText(utf8) + " is " + std::to_string(ansi.size()) + " bytes in the ANSI code page; at most 255 fit");
      return std::nullopt;
    }
    return ansi;
  }

 private:
  std::string source_;
  const rt::platform::AnsiCodec& codec_;
  std::vector<std::string> problems_;
};

// "YYYY-MM-DD" split into numbers; whether they make a date is checked apart.
bool SplitDate(const std::string& text, int& year, int& month, int& day) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  year = std::stoi(text.substr(0, 4));
  month = std::stoi(text.substr(5, 2));
  day = std::stoi(text.substr(8, 2));
  return true;
}

bool IsCalendarDate(int year, int month, int day) {
  return std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                     std::chrono::day{static_cast<unsigned>(day)}}
      .ok();
}

// A date of the export files: "YYYY-MM-DD", a day of the calendar, with a
// four-digit year from 1900 on.
bool ReadDate(Checker& check, const json& value, const std::string& path, int& year, int& month, int& day) {
  if (!value.is_string() || !SplitDate(value.get_ref<const std::string&>(), year, month, day)) {
    check.Problem(path, Shown(value) + " is not a date written YYYY-MM-DD");
    return false;
  }
  if (!IsCalendarDate(year, month, day)) {
    check.Problem(path, Shown(value) + " is not a day of the calendar");
    return false;
  }
  // The export files carry dates with a four-digit year.
  if (year < 1900) {
    check.Problem(path, Shown(value) + " lies before 1900");
    return false;
  }
  return true;
}

void ReadBusinessDate(Checker& check, const json& root, DayInput& input) {
  const json* value = check.Member(root, "", "businessDate", true);
  if (!value) return;
  if (!ReadDate(check, *value, "businessDate", input.year, input.month, input.day)) return;
  input.businessDate = DaysSince1899(input.year, input.month, input.day);
}

void ReadExportFolder(Checker& check, const json& root, const fs::path& baseFolder, DayInput& input) {
  const json* value = check.Member(root, "", "exportFolder", true);
  if (!value) return;
  const std::string path = "exportFolder";
  if (!value->is_string() || value->get_ref<const std::string&>().empty()) {
    check.Problem(path, Shown(*value) + " is not a folder name");
    return;
  }
  // The library resolves a relative folder against the process's current
  // folder, which is not where the operator keeps the day file.
  // Through UTF-16: a narrow path on Windows would be read in the ANSI code page.
  fs::path folder = fs::path(FromUtf8(value->get_ref<const std::string&>()));
  if (folder.is_relative()) folder = baseFolder / folder;
  folder = folder.lexically_normal();
  if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
  std::optional<std::string> ansi = check.AnsiText(ToUtf8(folder.u16string()), path);
  if (!ansi) return;
  input.exportFolder = folder;
  input.exportFolderAnsi = std::move(*ansi);
}

void ReadPosting(Checker& check, const json& value, const std::string& path, DayInput& input) {
  if (!value.is_object()) {
    check.Problem(path, Shown(value) + " is not an object");
    return;
  }
  const std::string prefix = path + ".";
  check.CheckFields(value, prefix,
                    {"exportAccountNumber", "exportDepartmentNumber", "exportProjectCode", "accountText", "amount"});
  DayPosting posting;
  bool ok = true;
  if (const json* v = check.Member(value, prefix, "exportAccountNumber", true)) {
    auto text = check.Text(*v, prefix + "exportAccountNumber");
    ok = ok && text;
    if (text) posting.exportAccountNumber = std::move(*text);
  } else {
    ok = false;
  }
  if (const json* v = check.Member(value, prefix, "exportDepartmentNumber", false)) {
    auto text = check.Text(*v, prefix + "exportDepartmentNumber");
    ok = ok && text;
    if (text) posting.exportDepartmentNumber = std::move(*text);
  }
  if (const json* v = check.Member(value, prefix, "exportProjectCode", false)) {
    auto code = check.Integer(*v, prefix + "exportProjectCode", std::numeric_limits<std::int32_t>::min(),
                              std::numeric_limits<std::int32_t>::max());
    ok = ok && code;
    if (code) posting.exportProjectCode = static_cast<std::int32_t>(*code);
  }
  if (const json* v = check.Member(value, prefix, "accountText", false)) {
    auto text = check.Text(*v, prefix + "accountText");
    ok = ok && text;
    if (text) posting.accountText = std::move(*text);
  }
  if (const json* v = check.Member(value, prefix, "amount", true)) {
    auto amount = check.Amount(*v, prefix + "amount");
    ok = ok && amount;
    if (amount) posting.amount = *amount;
  } else {
    ok = false;
  }
  if (ok) input.postings.push_back(std::move(posting));
}

void ReadInvoice(Checker& check, const json& value, const std::string& path, DayInput& input) {
  if (!value.is_object()) {
    check.Problem(path, Shown(value) + " is not an object");
    return;
  }
  const std::string prefix = path + ".";
  check.CheckFields(
      value, prefix,
      {"billNumber", "headerNumber", "bookingNumber", "skipKey", "paymentDays", "invoiceDate", "namePart1", "namePart2",
       "addressLine", "postalCode", "city", "customerText", "customerNumberText", "identityNumber", "codeSelector"});
  DayInvoice invoice;
  bool ok = true;
  const auto integer = [&](const char* name, bool required, std::int32_t& field) {
    const json* v = check.Member(value, prefix, name, required);
    if (!v) {
      ok = ok && !required;
      return;
    }
    auto number = check.Integer(*v, prefix + name, std::numeric_limits<std::int32_t>::min(),
                                std::numeric_limits<std::int32_t>::max());
    ok = ok && number;
    if (number) field = static_cast<std::int32_t>(*number);
  };
  const auto text = [&](const char* name, std::string& field) {
    const json* v = check.Member(value, prefix, name, false);
    if (!v) return;
    auto ansi = check.Text(*v, prefix + name);
    ok = ok && ansi;
    if (ansi) field = std::move(*ansi);
  };
  integer("billNumber", true, invoice.billNumber);
  integer("headerNumber", true, invoice.headerNumber);
  integer("bookingNumber", true, invoice.bookingNumber);
  integer("skipKey", false, invoice.skipKey);
  integer("paymentDays", true, invoice.paymentDays);
  int year = 0, month = 0, day = 0;
  bool dated = false;
  if (const json* v = check.Member(value, prefix, "invoiceDate", true)) {
    dated = ReadDate(check, *v, prefix + "invoiceDate", year, month, day);
    if (dated) invoice.invoiceDate = DaysSince1899(year, month, day);
  }
  ok = ok && dated;
  text("namePart1", invoice.namePart1);
  text("namePart2", invoice.namePart2);
  text("addressLine", invoice.addressLine);
  text("postalCode", invoice.postalCode);
  text("city", invoice.city);
  text("customerText", invoice.customerText);
  text("customerNumberText", invoice.customerNumberText);
  text("identityNumber", invoice.identityNumber);
  integer("codeSelector", false, invoice.codeSelector);
  if (ok) {
    // The due date is printed as YYYYMMDD as well.
    const double due = invoice.invoiceDate + invoice.paymentDays;
    if (due < DaysSince1899(1900, 1, 1) || due > DaysSince1899(9999, 12, 31)) {
      check.Problem(prefix + "paymentDays",
                    std::to_string(invoice.paymentDays) + " days after the invoice date leaves the years 1900 to 9999");
      ok = false;
    }
  }
  if (ok) input.invoices->push_back(std::move(invoice));
}

std::string WithoutJsonPrefix(std::string message) {
  // "[json.exception.parse_error.101] parse error at ..." -> "parse error at ..."
  if (!message.empty() && message.front() == '[') {
    const auto end = message.find("] ");
    if (end != std::string::npos) message.erase(0, end + 2);
  }
  return message;
}

}  // namespace

DayInputError::DayInputError(std::vector<std::string> problems)
    : std::runtime_error(JoinLines(problems)), problems_(std::move(problems)) {}

DayInput ParseDayInput(std::string_view text, const std::string& sourceName, const fs::path& baseFolder,
                       const rt::platform::AnsiCodec& codec) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {
    // Syntax errors, and numbers beyond a double ("1e400") as well.
    throw DayInputError({sourceName + ": " + WithoutJsonPrefix(e.what())});
  }

  Checker check(sourceName, codec);
  if (!root.is_object()) {
    check.Problem("top level", "is not an object with the day's fields");
    throw DayInputError(std::move(check.Problems()));
  }
  check.CheckFields(root, "",
                    {"businessDate", "controlTotal", "departmentMode", "exportFolder", "postings", "invoices"});

  DayInput input;
  ReadBusinessDate(check, root, input);
  if (const json* v = check.Member(root, "", "controlTotal", true)) {
    if (auto amount = check.Amount(*v, "controlTotal")) input.controlTotal = *amount;
  }
  if (const json* v = check.Member(root, "", "departmentMode", false)) {
    if (auto mode = check.Integer(*v, "departmentMode", 0, 255)) {
      input.departmentMode = static_cast<std::uint8_t>(*mode);
    }
  }
  ReadExportFolder(check, root, baseFolder.is_absolute() ? baseFolder : fs::absolute(baseFolder), input);
  if (const json* v = check.Member(root, "", "postings", true)) {
    if (!v->is_array()) {
      check.Problem("postings", Shown(*v) + " is not a list");
    } else {
      for (std::size_t i = 0; i < v->size(); ++i) {
        ReadPosting(check, (*v)[i], "postings[" + std::to_string(i) + "]", input);
      }
    }
  }
  if (const json* v = check.Member(root, "", "invoices", false)) {
    if (!v->is_array()) {
      check.Problem("invoices", Shown(*v) + " is not a list");
    } else {
      input.invoices.emplace();
      for (std::size_t i = 0; i < v->size(); ++i) {
        ReadInvoice(check, (*v)[i], "invoices[" + std::to_string(i) + "]", input);
      }
    }
  }

  if (!check.Problems().empty()) throw DayInputError(std::move(check.Problems()));
  return input;
}

DayInput LoadDayInput(const fs::path& file, const rt::platform::AnsiCodec& codec) {
  const std::string sourceName = file.string();
  std::error_code status;
  if (!fs::is_regular_file(file, status)) {
    throw DayInputError({sourceName + (fs::exists(file, status) ? ": is not a file" : ": no such file")});
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    throw DayInputError({sourceName + ": cannot be read: " + std::strerror(errno)});
  }
  std::error_code error;
  const fs::path absolute = fs::absolute(file, error);
  return ParseDayInput(text.str(), sourceName, (error ? file : absolute).parent_path(), codec);
}

std::optional<std::int64_t> ParseDecimalAmount(std::string_view text, std::string* problem) {
  const auto fail = [&](const char* why) -> std::optional<std::int64_t> {
    if (problem) *problem = why;
    return std::nullopt;
  };
  // The day file's form, stricter than what ParseCurrencyText reads: no "+",
  // blanks, exponent or rounding, a digit on both sides of the ".".
  constexpr const char* kNotDecimal = "is not a decimal amount (digits with an optional leading '-' and '.')";
  std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  const std::size_t intStart = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  const std::size_t intEnd = i;
  std::size_t fracStart = i, fracEnd = i;
  if (i < text.size() && text[i] == '.') {
    fracStart = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    fracEnd = i;
    if (fracEnd == fracStart) return fail(kNotDecimal);
  }
  if (intEnd == intStart || i != text.size()) return fail(kNotDecimal);
  if (fracEnd - fracStart > 4) return fail("has more than four decimals");
  try {
    // Four decimals at most: read exactly, nothing to round.
    return tools::ParseCurrencyText(text).value().Count();
  } catch (const tools::CurrencyOverflow&) {
    return fail("is out of range");
  }
}

std::optional<std::int64_t> AmountFromNumber(double value, std::string* problem) {
  const long double scaled = static_cast<long double>(value) * kScale;
  // 2^63 is exact in both types; the range is [-2^63, 2^63).
  constexpr long double kBound = 9223372036854775808.0L;
  if (!std::isfinite(value) || !(scaled >= -kBound && scaled < kBound)) {
    if (problem) *problem = "is out of range";
    return std::nullopt;
  }
  const long double nearest = std::nearbyint(scaled);
  if (std::fabs(scaled - nearest) / kScale > 1e-9L) {
    if (problem) *problem = "has more than four decimals (write it as a string to be exact)";
    return std::nullopt;
  }
  if (!(nearest < kBound)) {
    if (problem) *problem = "is out of range";
    return std::nullopt;
  }
  return static_cast<std::int64_t>(nearest);
}

std::string FormatAmount(std::int64_t tenThousandths) {
  return tools::FormatCurrencyText(tools::Currency::FromCount(tenThousandths), 2);
}

double DaysSince1899(int year, int month, int day) {
  using namespace std::chrono;
  const sys_days date = year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                       std::chrono::day{static_cast<unsigned>(day)}};
  const sys_days epoch = year_month_day{std::chrono::year{1899}, December, std::chrono::day{30}};
  return static_cast<double>((date - epoch).count());
}

}  // namespace rt::host
