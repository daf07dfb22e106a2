#include "host/day_input.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <limits>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "host/json_value_builder.h"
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

// The day file as it streams in. Each posting and invoice is read and
// checked on its own and kept only as a DayPosting or DayInvoice; the day's
// other members are small and kept whole until the day's object closes.
// Problems come in the order the checks give them for the whole file (the
// day's unknown fields and own fields, the postings, the invoices), whatever
// the order of the members in the file, and a member named twice counts with
// its last value, as json::parse takes it.
class DayFileReader {
 public:
  DayFileReader(const std::string& source, const rt::platform::AnsiCodec& codec)
      : dayCheck_(source, codec), postingsCheck_(source, codec), invoicesCheck_(source, codec) {}

  // nlohmann::json's SAX events.
  bool null() {
    return Value(Opens::kNothing, [&](JsonValueBuilder& b) { b.null(); });
  }
  bool boolean(bool value) {
    return Value(Opens::kNothing, [&](JsonValueBuilder& b) { b.boolean(value); });
  }
  bool number_integer(json::number_integer_t value) {
    return Value(Opens::kNothing, [&](JsonValueBuilder& b) { b.number_integer(value); });
  }
  bool number_unsigned(json::number_unsigned_t value) {
    return Value(Opens::kNothing, [&](JsonValueBuilder& b) { b.number_unsigned(value); });
  }
  bool number_float(json::number_float_t value, const json::string_t& text) {
    return Value(Opens::kNothing, [&](JsonValueBuilder& b) { b.number_float(value, text); });
  }
  bool string(json::string_t& value) {
    return Value(Opens::kNothing, [&](JsonValueBuilder& b) { b.string(value); });
  }
  bool binary(json::binary_t& value) {
    return Value(Opens::kNothing, [&](JsonValueBuilder& b) { b.binary(value); });
  }
  bool start_object(std::size_t size) {
    return Value(Opens::kObject, [&](JsonValueBuilder& b) { b.start_object(size); });
  }
  bool start_array(std::size_t size) {
    return Value(Opens::kArray, [&](JsonValueBuilder& b) { b.start_array(size); });
  }
  bool key(json::string_t& name);
  bool end_object() {
    return End([](JsonValueBuilder& b) { b.end_object(); });
  }
  bool end_array() {
    return End([](JsonValueBuilder& b) { b.end_array(); });
  }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const json::exception& error) {
    error_ = WithoutJsonPrefix(error.what());
    return false;
  }

  // Why the reader stopped.
  const std::string& Error() const { return error_; }
  // Once the whole file has been read: the day, or DayInputError with every
  // problem.
  DayInput Finish(const fs::path& baseFolder);

 private:
  enum class Opens { kNothing, kObject, kArray };
  // Where the next value belongs.
  enum class At { kStart, kDay, kList, kNotADay, kEnd };
  enum class List { kNone, kPostings, kInvoices };
  enum class ListState { kMissing, kList, kNotAList };

  template <typename Feed>
  bool Value(Opens opens, Feed feed);
  template <typename Feed>
  bool End(Feed feed);
  template <typename Feed>
  void Build(Feed feed) {
    feed(builder_);
    if (builder_.Complete()) Take(builder_.Take());
  }
  void Take(json value);
  void StartList(List list);
  void NotAList(List list);
  void ListProblems(List list, ListState state, const char* name, bool required);

  Checker dayCheck_, postingsCheck_, invoicesCheck_;
  DayInput input_;
  At at_ = At::kStart;
  int skipped_ = 0;  // open containers of a value nobody reads
  JsonValueBuilder builder_;
  std::string key_;             // the day's member being read
  List keyList_ = List::kNone;  // the list it names, if any
  bool unknown_ = false;        // a field the day does not have
  List list_ = List::kNone;     // the list whose elements are being read
  std::size_t index_ = 0;
  json members_ = json::object();        // the day's own fields, and a list that is not one
  std::set<std::string> unknownFields_;  // by name, as a JSON object holds them
  ListState postings_ = ListState::kMissing, invoices_ = ListState::kMissing;
  std::string error_;
};

bool DayFileReader::key(json::string_t& name) {
  if (skipped_ > 0) return true;
  if (builder_.Building()) return builder_.key(name);
  // A member of the day.
  constexpr std::string_view kOwnFields[] = {"businessDate", "controlTotal", "departmentMode", "exportFolder"};
  keyList_ = name == "postings" ? List::kPostings : name == "invoices" ? List::kInvoices : List::kNone;
  unknown_ =
      keyList_ == List::kNone && std::find(std::begin(kOwnFields), std::end(kOwnFields), name) == std::end(kOwnFields);
  if (unknown_) unknownFields_.insert(name);
  key_ = std::move(name);
  return true;
}

template <typename Feed>
bool DayFileReader::Value(Opens opens, Feed feed) {
  if (skipped_ > 0) {
    if (opens != Opens::kNothing) ++skipped_;
    return true;
  }
  if (builder_.Building()) {
    Build(feed);
    return true;
  }
  switch (at_) {
    case At::kStart:
      if (opens == Opens::kObject) {
        at_ = At::kDay;
      } else {
        // Still read to its end: a syntax error further on is the file's
        // problem rather than this.
        at_ = At::kNotADay;
        if (opens != Opens::kNothing) skipped_ = 1;
      }
      return true;
    case At::kDay:
      if (unknown_) {
        // Only its name is reported.
        if (opens != Opens::kNothing) skipped_ = 1;
        return true;
      }
      if (keyList_ != List::kNone) {
        if (opens == Opens::kArray) {
          StartList(keyList_);
          return true;
        }
        NotAList(keyList_);
      }
      Build(feed);
      return true;
    case At::kList: Build(feed); return true;
    case At::kNotADay:
    case At::kEnd: return true;
  }
  return true;
}

template <typename Feed>
bool DayFileReader::End(Feed feed) {
  if (skipped_ > 0) {
    --skipped_;
  } else if (builder_.Building()) {
    Build(feed);
  } else if (at_ == At::kList) {
    at_ = At::kDay;
    list_ = List::kNone;
  } else if (at_ == At::kDay) {
    at_ = At::kEnd;
  }
  return true;
}

void DayFileReader::Take(json value) {
  if (at_ == At::kDay) {
    members_[key_] = std::move(value);
  } else if (list_ == List::kPostings) {
    ReadPosting(postingsCheck_, value, "postings[" + std::to_string(index_++) + "]", input_);
  } else {
    ReadInvoice(invoicesCheck_, value, "invoices[" + std::to_string(index_++) + "]", input_);
  }
}

// A list named again starts over.
void DayFileReader::StartList(List list) {
  at_ = At::kList;
  list_ = list;
  index_ = 0;
  if (list == List::kPostings) {
    postings_ = ListState::kList;
    postingsCheck_.Problems().clear();
    input_.postings.clear();
  } else {
    invoices_ = ListState::kList;
    invoicesCheck_.Problems().clear();
    input_.invoices.emplace();
  }
}

void DayFileReader::NotAList(List list) {
  if (list == List::kPostings) {
    postings_ = ListState::kNotAList;
    postingsCheck_.Problems().clear();
    input_.postings.clear();
  } else {
    invoices_ = ListState::kNotAList;
    invoicesCheck_.Problems().clear();
    input_.invoices.reset();
  }
}

void DayFileReader::ListProblems(List list, ListState state, const char* name, bool required) {
  std::vector<std::string>& problems = dayCheck_.Problems();
  switch (state) {
    case ListState::kMissing:
      if (required) dayCheck_.Problem(name, "missing");
      break;
    case ListState::kNotAList: dayCheck_.Problem(name, Shown(members_[name]) + " is not a list"); break;
    case ListState::kList: {
      std::vector<std::string>& own = (list == List::kPostings ? postingsCheck_ : invoicesCheck_).Problems();
      problems.insert(problems.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
      own.clear();
      break;
    }
  }
}

DayInput DayFileReader::Finish(const fs::path& baseFolder) {
  Checker& check = dayCheck_;
  if (at_ != At::kEnd) {
    check.Problem("top level", "is not an object with the day's fields");
    throw DayInputError(std::move(check.Problems()));
  }
  for (const std::string& name : unknownFields_) check.Problem(name, "unknown field");
  ReadBusinessDate(check, members_, input_);
  if (const json* v = check.Member(members_, "", "controlTotal", true)) {
    if (auto amount = check.Amount(*v, "controlTotal")) input_.controlTotal = *amount;
  }
  if (const json* v = check.Member(members_, "", "departmentMode", false)) {
    if (auto mode = check.Integer(*v, "departmentMode", 0, 255)) {
      input_.departmentMode = static_cast<std::uint8_t>(*mode);
    }
  }
  ReadExportFolder(check, members_, baseFolder.is_absolute() ? baseFolder : fs::absolute(baseFolder), input_);
  ListProblems(List::kPostings, postings_, "postings", true);
  ListProblems(List::kInvoices, invoices_, "invoices", false);
  if (!check.Problems().empty()) throw DayInputError(std::move(check.Problems()));
  return std::move(input_);
}

// Reads a day file from `input` (text or a stream), one event at a time.
template <typename Input>
DayInput ReadDay(Input&& input, const std::string& sourceName, const fs::path& baseFolder,
                 const rt::platform::AnsiCodec& codec) {
  DayFileReader reader(sourceName, codec);
  if (!json::sax_parse(std::forward<Input>(input), &reader)) {
    // Syntax errors, and numbers beyond a double ("1e400") as well.
    throw DayInputError({sourceName + ": " + reader.Error()});
  }
  return reader.Finish(baseFolder);
}

}  // namespace

DayInputError::DayInputError(std::vector<std::string> problems)
    : std::runtime_error(JoinLines(problems)), problems_(std::move(problems)) {}

DayInput ParseDayInput(std::string_view text, const std::string& sourceName, const fs::path& baseFolder,
                       const rt::platform::AnsiCodec& codec) {
  return ReadDay(text, sourceName, baseFolder, codec);
}

DayInput LoadDayInput(const fs::path& file, const rt::platform::AnsiCodec& codec) {
  const std::string sourceName = file.string();
  std::error_code status;
  if (!fs::is_regular_file(file, status)) {
    throw DayInputError({sourceName + (fs::exists(file, status) ? ": is not a file" : ": no such file")});
  }
  // Read as it streams in: a large night's file is never held whole.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DayInputError({sourceName + ": cannot be read: " + std::strerror(errno)});
  std::error_code error;
  const fs::path absolute = fs::absolute(file, error);
  try {
    return ReadDay(in, sourceName, (error ? file : absolute).parent_path(), codec);
  } catch (const std::ios_base::failure& e) {
    // The file's buffer throws when the system fails a read part-way.
    throw DayInputError({sourceName + ": cannot be read: " + e.code().message()});
  }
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
