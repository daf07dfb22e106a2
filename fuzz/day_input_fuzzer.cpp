// The night audit's day file: arbitrary bytes as a JSON day file, parsed from
// memory and read through the file reader.
//
// Checked besides crashes and sanitizer reports:
// - a bad file throws DayInputError with at least one problem, each naming
//   the file; nothing else is thrown;
// - a day read from a file equals the same bytes parsed from memory;
// - an accepted day keeps its promises: a calendar date from 1900 on, an
//   absolute export folder, texts of at most 255 ANSI bytes without control
//   characters, due dates within 1900..9999, amounts that FormatAmount writes
//   and ParseDecimalAmount reads back exactly;
// - the day written back as a day file reads as the same day.

#include <stdlib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_check.h"
#include "host/day_input.h"
#include "platform/env.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using rt::fuzz::Check;
using rt::host::DayInput;
using rt::host::DayInvoice;
using rt::host::DayPosting;

// Every decode and encode below goes through the current environment's ANSI codec, so the parser,
// the file reader and the checks all share one code page.
const rt::platform::AnsiCodec& Codec() { return rt::platform::CurrentEnv().Ansi(); }

// A folder made by mkdtemp for the run's files. If it cannot be made, the run stops through Fail.
// The destructor removes it with everything inside, ignoring any error.
struct Folder {
  Folder() {
    // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array rather than a
    // pointer to a literal.
    char pattern[] = "/tmp/rt-fuzz-day-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) rt::fuzz::Fail("cannot make a temporary folder");
    path = made;
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

// The static local makes one folder per process on first use; each input then overwrites the same
// day.json inside it.
const Folder& TheFolder() {
  static const Folder folder;
  return folder;
}

// Compares the posting fields that Written puts back into a day file, so a round trip can be
// judged field by field.
bool SamePosting(const DayPosting& a, const DayPosting& b) {
  return a.exportAccountNumber == b.exportAccountNumber && a.exportDepartmentNumber == b.exportDepartmentNumber &&
         a.exportProjectCode == b.exportProjectCode && a.accountText == b.accountText && a.amount == b.amount;
}

bool SameInvoice(const DayInvoice& a, const DayInvoice& b) {
  return a.billNumber == b.billNumber && a.headerNumber == b.headerNumber && a.bookingNumber == b.bookingNumber &&
         a.skipKey == b.skipKey && a.paymentDays == b.paymentDays && a.invoiceDate == b.invoiceDate &&
         a.namePart1 == b.namePart1 && a.namePart2 == b.namePart2 && a.addressLine == b.addressLine &&
         a.postalCode == b.postalCode && a.city == b.city && a.customerText == b.customerText &&
         a.customerNumberText == b.customerNumberText && a.identityNumber == b.identityNumber &&
         a.codeSelector == b.codeSelector;
}

// Scalars, folder and list sizes are compared first, so the loops below index both days within
// range. Invoices are compared only when both days have them.
bool SameDay(const DayInput& a, const DayInput& b) {
  if (a.year != b.year || a.month != b.month || a.day != b.day || a.businessDate != b.businessDate ||
      a.controlTotal != b.controlTotal || a.departmentMode != b.departmentMode || a.exportFolder != b.exportFolder ||
      a.exportFolderAnsi != b.exportFolderAnsi || a.postings.size() != b.postings.size() ||
      a.invoices.has_value() != b.invoices.has_value()) {
    return false;
  }
  for (std::size_t i = 0; i < a.postings.size(); ++i)
    if (!SamePosting(a.postings[i], b.postings[i])) return false;
  // Here neither day has invoices, because their presence was found equal above.
  if (!a.invoices) return true;
  if (a.invoices->size() != b.invoices->size()) return false;
  for (std::size_t i = 0; i < a.invoices->size(); ++i)
    if (!SameInvoice((*a.invoices)[i], (*b.invoices)[i])) return false;
  return true;
}

// Zero-padded, fixed-width date text, e.g. (2014, 3, 5) gives "2014-03-05", the form the day
// file's dates take.
std::string Date(int year, int month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

// Days since 1899-12-30 as YYYY-MM-DD.
std::string DateOfDays(double days) {
  using namespace std::chrono;
  // The int cast truncates a fractional day number. With the 1899-12-30 epoch, 2 gives 1900-01-01.
  const sys_days epoch = year_month_day{year{1899}, December, day{30}};
  const year_month_day date{epoch + std::chrono::days{static_cast<int>(days)}};
  return Date(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
              static_cast<int>(static_cast<unsigned>(date.day())));
}

// Turns the stored ANSI bytes back into UTF-8 text, as the JSON day file carries it.
std::string Text(const std::string& ansi) { return rt::ToUtf8(Codec().Decode(ansi)); }

// A short string's promise: at most 255 bytes, no control character, and
// the code page gives the same bytes back.
void CheckText(const std::string& ansi, const char* field) {
  const rt::String text = Codec().Decode(ansi);
  // The lambda supplies the field name only when the check fails.
  Check(ansi.size() <= 255, "an accepted text is longer than a short string", [&] { return field; });
  for (char16_t c : text)
    Check(c >= 0x20 && c != 0x7F, "an accepted text holds a control character", [&] { return field; });
  // Decoding and encoding again must give the very bytes that were accepted; otherwise writing the
  // day back could change the text.
  Check(Codec().Encode(text) == ansi, "an accepted text does not survive the code page", [&] { return field; });
}

// Formats the amount and parses the text again. On a mismatch the message shows the text, the
// amount and the parser's own problem.
void CheckAmount(std::int64_t amount) {
  const std::string text = rt::host::FormatAmount(amount);
  std::string problem;
  const auto back = rt::host::ParseDecimalAmount(text, &problem);
  Check(back && *back == amount, "FormatAmount is not read back exactly",
        [&] { return text + " (" + std::to_string(amount) + "): " + problem; });
}

// Rebuilds a day file from a parsed day. The business date comes from year, month and day, amounts
// from FormatAmount, texts from ANSI to UTF-8, and invoice dates from their day numbers. The
// invoices key is written only when the day has invoices, so an absent list stays absent when read
// again.
json Written(const DayInput& day) {
  json root;
  root["businessDate"] = Date(day.year, day.month, day.day);
  root["controlTotal"] = rt::host::FormatAmount(day.controlTotal);
  root["departmentMode"] = day.departmentMode;
  // The folder is written as the path itself, not its ANSI text, so the parser has to derive
  // exportFolderAnsi again.
  root["exportFolder"] = rt::ToUtf8(day.exportFolder.u16string());
  json postings = json::array();
  for (const DayPosting& p : day.postings) {
    postings.push_back({{"exportAccountNumber", Text(p.exportAccountNumber)},
                        {"exportDepartmentNumber", Text(p.exportDepartmentNumber)},
                        {"exportProjectCode", p.exportProjectCode},
                        {"accountText", Text(p.accountText)},
                        {"amount", rt::host::FormatAmount(p.amount)}});
  }
  root["postings"] = postings;
  if (day.invoices) {
    json invoices = json::array();
    for (const DayInvoice& v : *day.invoices) {
      invoices.push_back({{"billNumber", v.billNumber},
                          {"headerNumber", v.headerNumber},
                          {"bookingNumber", v.bookingNumber},
                          {"skipKey", v.skipKey},
                          {"paymentDays", v.paymentDays},
                          {"invoiceDate", DateOfDays(v.invoiceDate)},
                          {"namePart1", Text(v.namePart1)},
                          {"namePart2", Text(v.namePart2)},
                          {"addressLine", Text(v.addressLine)},
                          {"postalCode", Text(v.postalCode)},
                          {"city", Text(v.city)},
                          {"customerText", Text(v.customerText)},
                          {"customerNumberText", Text(v.customerNumberText)},
                          {"identityNumber", Text(v.identityNumber)},
                          {"codeSelector", v.codeSelector}});
    }
    root["invoices"] = invoices;
  }
  return root;
}

// Checks the promises an accepted day keeps. base appears only in the failure message for a folder
// that is not absolute.
void CheckDay(const DayInput& day, const fs::path& base) {
  Check(day.year >= 1900 && day.year <= 9999, "an accepted business date lies outside 1900..9999");
  Check(std::chrono::year_month_day{std::chrono::year{day.year}, std::chrono::month{static_cast<unsigned>(day.month)},
                                    std::chrono::day{static_cast<unsigned>(day.day)}}
            .ok(),
        "an accepted business date is not a calendar day");
  // The stored day number must be the one DaysSince1899 gives for the date's own year, month and
  // day.
  Check(day.businessDate == rt::host::DaysSince1899(day.year, day.month, day.day),
        "the business date's day number is not its date's");
  Check(day.exportFolder.is_absolute(), "the export folder is not absolute",
        [&] { return day.exportFolder.string() + " (base " + base.string() + ")"; });
  Check(Codec().Decode(day.exportFolderAnsi) == day.exportFolder.u16string(),
        "the export folder's ANSI text is not the folder");
  CheckText(day.exportFolderAnsi, "exportFolder");
  CheckAmount(day.controlTotal);
  for (const DayPosting& p : day.postings) {
    CheckText(p.exportAccountNumber, "exportAccountNumber");
    CheckText(p.exportDepartmentNumber, "exportDepartmentNumber");
    CheckText(p.accountText, "accountText");
    CheckAmount(p.amount);
  }
  if (!day.invoices) return;
  for (const DayInvoice& v : *day.invoices) {
    // Invoice dates are day numbers, so the 1900 bound is the day number of 1900-01-01.
    Check(v.invoiceDate >= rt::host::DaysSince1899(1900, 1, 1), "an accepted invoice date lies before 1900");
    // The due date is the invoice day number plus the payment days. It must fall between the day
    // numbers of 1900-01-01 and 9999-12-31.
    const double due = v.invoiceDate + v.paymentDays;
    Check(due >= rt::host::DaysSince1899(1900, 1, 1) && due <= rt::host::DaysSince1899(9999, 12, 31),
          "an accepted due date lies outside 1900..9999");
    for (const std::string* text : {&v.namePart1, &v.namePart2, &v.addressLine, &v.postalCode, &v.city, &v.customerText,
                                    &v.customerNumberText, &v.identityNumber}) {
      CheckText(*text, "invoice text");
    }
  }
}

// A refusal must carry at least one problem, and each problem must begin with the source name and
// ": ".
void CheckRefusal(const rt::host::DayInputError& e, const std::string& source) {
  Check(!e.Problems().empty(), "a day file is refused without a problem");
  for (const std::string& problem : e.Problems()) {
    Check(problem.starts_with(source + ": "), "a problem does not name the file",
          [&] { return rt::fuzz::Shown(problem); });
  }
}

}  // namespace

// Writes the input to day.json, parses the same bytes from memory and loads the file, then
// requires both paths to agree. An accepted day is then checked and written back as a day file to
// be read again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const fs::path base = TheFolder().path;
  const fs::path file = base / "day.json";
  {
    // trunc keeps a longer earlier input from lingering in the file. The inner block closes the
    // stream so the file is complete before LoadDayInput reads it.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) rt::fuzz::Fail("cannot write the day file");
  }

  std::optional<DayInput> parsed;
  std::vector<std::string> problems;
  try {
    // The file's own path is passed as the source, so the parser's problem texts can equal those
    // the file reader reports.
    parsed = rt::host::ParseDayInput(bytes, file.string(), base, Codec());
  } catch (const rt::host::DayInputError& e) {
    CheckRefusal(e, file.string());
    // The problems are kept to compare with the reader's refusal below.
    problems = e.Problems();
  }
  try {
    const DayInput loaded = rt::host::LoadDayInput(file, Codec());
    // If the parser refused the bytes but the reader accepted the file, parsed is empty and this
    // check fails.
    Check(parsed.has_value() && SameDay(*parsed, loaded), "the day read from its file differs from its bytes parsed");
  } catch (const rt::host::DayInputError& e) {
    // A reader refusal is right only if the parser refused too, with the same problems in the same
    // order.
    Check(!parsed && e.Problems() == problems, "the file reader finds other problems than the parser");
  }
  if (!parsed) return 0;

  CheckDay(*parsed, base);
  // The day is rebuilt as JSON and dumped with an indent of 2, giving the text that is parsed
  // again.
  const std::string again = Written(*parsed).dump(2);
  try {
    // A different source name is harmless here: only acceptance and equality with the first parse
    // are checked.
    const DayInput reread = rt::host::ParseDayInput(again, "again.json", base, Codec());
    Check(SameDay(*parsed, reread), "the day written back reads as another day",
          [&] { return rt::fuzz::Shown(again, 4000); });
  } catch (const rt::host::DayInputError& e) {
    // Any refusal of the written-back day fails the run, showing the error and the rebuilt text,
    // each cut to 4000 characters.
    rt::fuzz::Fail("the day written back is refused",
                   rt::fuzz::Shown(e.what(), 4000) + "\n" + rt::fuzz::Shown(again, 4000));
  }
  return 0;
}
