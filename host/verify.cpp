#include "host/verify.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <utility>

#include "host/bookkeeping_run.h"
#include "host/day_input.h"
#include "platform/env.h"
#include "platform/text.h"

namespace rt::host {

namespace {

namespace fs = std::filesystem;
using rt::platform::AnsiCodec;

constexpr std::size_t kHeaderWidth = 9, kPostingWidth = 75;
constexpr StringView kStayText = u"Vistelse p\u00E5 patienthotellet i Tarnholme";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit); }

std::string Count(std::size_t n, const char* singular, const char* plural) {
  return std::to_string(n) + " " + (n == 1 ? singular : plural);
}

// Bytes as readable text: decoded from the code page, control characters
// (a stray CR above all) as \xNN so they stay visible.
std::string Readable(std::string_view bytes, const AnsiCodec& codec) {
  std::string text;
  std::size_t from = 0;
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

// YYYYMMDD naming a day of the Gregorian calendar.
bool IsCalendarDate(std::string_view text) {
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
  return year >= 1 && date.ok();
}

// A whole number in decimal, optionally negative, then blanks to the end.
bool IsNumberThenBlanks(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  if (end == std::string_view::npos) return false;
  text = text.substr(0, end + 1);
  if (text.front() == '-') text.remove_prefix(1);
  return AllDigits(text);
}

// The records of an invoice file, in the order a block holds them.
enum InvoiceRecord : int { kStart, kKp, kHp, kRu, kRp, kSlut, kUnknownRecord };

constexpr const char* kInvoiceRecordNames[] = {"START", "KP", "HP", "RU", "RP", "SLUT"};
constexpr std::size_t kInvoiceRecordWidths[] = {5, 201, 119, 52, 107, 4};

InvoiceRecord ClassifyInvoiceRecord(std::string_view bytes) {
  if (bytes.starts_with("START")) return kStart;
  if (bytes.starts_with("SLUT")) return kSlut;
  for (int kind : {kKp, kHp, kRu, kRp}) {
    if (bytes.starts_with(kInvoiceRecordNames[kind])) return static_cast<InvoiceRecord>(kind);
  }
  return kUnknownRecord;
}

// A record as it stands in the file: its line (from 1) and its bytes without
// the line end.
struct Record {
  std::size_t line = 0;
  std::string_view bytes;
};

class Verifier {
 public:
  Verifier(const std::string& source, std::int64_t controlTotal, const AnsiCodec& codec)
      : source_(source), controlTotal_(controlTotal), codec_(codec) {}

  VerifyReport Run(std::string_view bytes) {
    const std::vector<Record> records = SplitRecords(bytes);
    report_.records = records.size();
    if (records.empty()) {
      Problem(1, "the file holds no record");
    } else if (records.front().bytes.starts_with("A")) {
      report_.kind = ExportFileKind::kBookkeeping;
      CheckBookkeeping(records);
    } else if (records.front().bytes.starts_with("START")) {
      report_.kind = ExportFileKind::kInvoice;
      CheckInvoices(records);
    } else {
      Problem(records.front().line, "unknown kind of file: the first record " + ShownStart(records.front().bytes) +
                                        " is neither a bookkeeping header (\"A\" and a date) nor \"START\"");
    }
    // Line order, so the messages read along the file.
    std::stable_sort(problems_.begin(), problems_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& problem : problems_) report_.problems.push_back(std::move(problem.second));
    return std::move(report_);
  }

 private:
  void Problem(std::size_t line, const std::string& what) {
    problems_.emplace_back(line, source_ + ":" + std::to_string(line) + ": " + what);
  }

  void FieldProblem(const Record& record, std::string_view name, const std::string& what) {
    Problem(record.line, "field " + std::string(name) + ": " + what);
  }

  std::string Shown(std::string_view bytes) const { return "\"" + Readable(bytes, codec_) + "\""; }

  // The start of a record too odd to name its fields.
  std::string ShownStart(std::string_view bytes) const {
    constexpr std::size_t kMax = 20;
    return bytes.size() <= kMax ? Shown(bytes) : Shown(bytes.substr(0, kMax)) + "...";
  }

  static std::string Positions(std::size_t position, std::size_t width) {
    return width == 1 ? std::to_string(position)
                      : std::to_string(position) + "-" + std::to_string(position + width - 1);
  }

  // The field at `position` (counted from 1, as the layouts count), or
  // nothing when the record ends before it; the record's width problem
  // covers that case.
  static std::optional<std::string_view> Field(const Record& record, std::size_t position, std::size_t width) {
    if (record.bytes.size() < position - 1 + width) return std::nullopt;
    return record.bytes.substr(position - 1, width);
  }

  std::string Where(std::string_view value, std::size_t position, std::size_t width) const {
    return Shown(value) + " at " + Positions(position, width);
  }

  void ExpectWidth(const Record& record, const char* kind, std::size_t width) {
    if (record.bytes.size() == width) return;
    Problem(record.line, std::string(kind) + " record has " + Count(record.bytes.size(), "character", "characters") +
                             ", expected " + std::to_string(width));
  }

  void ExpectText(const Record& record, std::string_view name, std::size_t position, std::string_view expected) {
    const auto value = Field(record, position, expected.size());
    if (value && *value != expected) {
      FieldProblem(record, name, Where(*value, position, expected.size()) + ", expected " + Shown(expected));
    }
  }

  void ExpectBlanks(const Record& record, std::size_t position, std::size_t width) {
    const auto value = Field(record, position, width);
    if (value && value->find_first_not_of(' ') != std::string_view::npos) {
      FieldProblem(record, "blanks", Where(*value, position, width) + " should be blank");
    }
  }

  std::optional<std::string_view> ExpectDigits(const Record& record, std::string_view name, std::size_t position,
                                               std::size_t width) {
    const auto value = Field(record, position, width);
    if (!value) return std::nullopt;
    if (AllDigits(*value)) return value;
    FieldProblem(record, name, Where(*value, position, width) + " is not all digits");
    return std::nullopt;
  }

  std::optional<std::string_view> ExpectOneOf(const Record& record, std::string_view name, std::size_t position,
                                              std::size_t width, std::initializer_list<std::string_view> allowed) {
    const auto value = Field(record, position, width);
    if (!value) return std::nullopt;
    if (std::find(allowed.begin(), allowed.end(), *value) != allowed.end()) return value;
    std::string choices;
    for (const std::string_view choice : allowed) {
      if (!choices.empty()) choices += choice == *(allowed.end() - 1) ? " or " : ", ";
      choices += Shown(choice);
    }
    FieldProblem(record, name, Where(*value, position, width) + " is not " + choices);
    return std::nullopt;
  }

  std::optional<std::string_view> ExpectDate(const Record& record, std::string_view name, std::size_t position) {
    const auto value = Field(record, position, 8);
    if (!value) return std::nullopt;
    if (IsCalendarDate(*value)) return value;
    FieldProblem(record, name, Where(*value, position, 8) + " is not a calendar date YYYYMMDD");
    return std::nullopt;
  }

  void ExpectNumberThenBlanks(const Record& record, std::string_view name, std::size_t position, std::size_t width) {
    const auto value = Field(record, position, width);
    if (value && !IsNumberThenBlanks(*value)) {
      FieldProblem(record, name, Where(*value, position, width) + " is not a whole number followed by blanks");
    }
  }

  // Lines end with CR LF; anything else is reported and the line's bytes are
  // still checked as a record.
  std::vector<Record> SplitRecords(std::string_view bytes) {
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
      if (content.empty()) {
        Problem(line, "empty line");
        continue;
      }
      records.push_back({line, content});
    }
    return records;
  }

  // --- Bookkeeping files: daily, or a month's daily files one after another.

  void CheckBookkeeping(const std::vector<Record>& records) {
    for (const Record& record : records) {
      if (record.bytes.starts_with("A")) {
        CheckHeader(record);
      } else if (record.bytes.starts_with("21") || record.bytes.size() == kPostingWidth) {
        CheckPosting(record);
      } else {
        Problem(record.line, "unknown record " + ShownStart(record.bytes) +
                                 ": expected a header (\"A\" and a date) or a posting record "
                                 "(\"21\")");
      }
    }
    for (const BookkeepingDay& day : report_.days) {
      const std::string what = "day " + day.date + ": ";
      if (!day.hundredths) {
        Problem(day.headerLine, what + "the postings' sum leaves the range of 64-bit hundredths");
      } else if (*day.hundredths != controlTotal_) {
        Problem(day.headerLine, what + "the postings sum to " + FormatHundredths(*day.hundredths) +
                                    ", expected the control total " + FormatHundredths(controlTotal_));
      }
    }
  }

  void CheckHeader(const Record& record) {
    ExpectWidth(record, "header", kHeaderWidth);
    ExpectDate(record, "date", 2);
    BookkeepingDay day;
    day.headerLine = record.line;
    day.date = Readable(record.bytes.substr(1, 8), codec_);
    report_.days.push_back(std::move(day));
  }

  void CheckPosting(const Record& record) {
    ExpectWidth(record, "posting", kPostingWidth);
    ExpectText(record, "type", 1, "21");
    ExpectBlanks(record, 19, 9);
    const auto digits = ExpectDigits(record, "amount", 58, 15);
    const auto sign = ExpectOneOf(record, "sign", 73, 1, {"+", "-"});
    ExpectText(record, "HO", 74, "HO");

    // The first record is a header, so a posting always has its day.
    BookkeepingDay& day = report_.days.back();
    ++day.postings;
    if (!digits || !sign || !day.hundredths) return;
    std::int64_t amount = 0;
    for (char c : *digits) amount = amount * 10 + (c - '0');  // 15 digits always fit
    std::int64_t sum = 0;
    if (__builtin_add_overflow(*day.hundredths, (*sign == "-" ? -amount : amount), &sum)) {
      day.hundredths.reset();
    } else {
      day.hundredths = sum;
    }
  }

  // --- Invoice files: blocks of START, KP, HP, RU, RP..., SLUT.

  struct Block {
    std::size_t startLine = 0;
    InvoiceRecord last = kStart;
    std::optional<std::string> code;  // of the block's KP record, when valid
    std::size_t kpLine = 0;
  };

  static const char* Expected(InvoiceRecord last) {
    switch (last) {
      case kStart: return "KP";
      case kKp: return "HP";
      case kHp: return "RU";
      default: return "RP or SLUT";
    }
  }

  void CheckInvoices(const std::vector<Record>& records) {
    std::optional<Block> block;
    for (const Record& record : records) {
      const InvoiceRecord kind = ClassifyInvoiceRecord(record.bytes);
      if (kind == kUnknownRecord) {
        Problem(record.line, "unknown record " + ShownStart(record.bytes) + ": expected START, KP, HP, RU, RP or SLUT");
        continue;
      }
      ExpectWidth(record, kInvoiceRecordNames[kind], kInvoiceRecordWidths[kind]);

      if (kind == kStart) {
        if (block) {
          Problem(block->startLine, "invoice block has no SLUT (the next START, at line " +
                                        std::to_string(record.line) + ", comes first)");
        }
        block = Block{record.line, kStart, std::nullopt, 0};
        ++report_.invoiceBlocks;
        continue;
      }
      if (!block) {
        Problem(record.line,
                std::string(kInvoiceRecordNames[kind]) + " record outside an invoice block (no START before it)");
      } else {
        Sequence(*block, kind, record);
      }

      switch (kind) {
        case kKp: {
          const auto code = CheckKp(record);
          if (block && block->kpLine == 0) {
            block->kpLine = record.line;
            if (code) block->code = std::string(*code);
          }
          break;
        }
        case kHp: CheckHp(record); break;
        case kRu: CheckRu(record); break;
        case kRp:
          ++report_.itemRows;
          CheckRp(record, block ? &*block : nullptr);
          break;
        default: break;
      }
      if (kind == kSlut) block.reset();
    }
    if (block) Problem(block->startLine, "invoice block has no SLUT (the file ends first)");
  }

  // Each record must follow the one before it in the block's order. A record
  // that skips ahead is reported once and the block goes on from it, so one
  // missing record does not make every later record a problem as well.
  void Sequence(Block& block, InvoiceRecord kind, const Record& record) {
    const bool inItems = block.last == kRu || block.last == kRp;
    const bool fits = inItems ? (kind == kRp || kind == kSlut) : kind == block.last + 1;
    if (!fits) {
      Problem(record.line, std::string(kInvoiceRecordNames[kind]) + " record out of order: expected " +
                               Expected(block.last) + " (block from line " + std::to_string(block.startLine) + ")");
    }
    if (kind > block.last) block.last = kind;
  }

  std::optional<std::string_view> CheckKp(const Record& record) {
    ExpectBlanks(record, 50, 35);
    return ExpectOneOf(record, "code", 145, 3, {"600", "620"});
  }

  void CheckHp(const Record& record) {
    ExpectBlanks(record, 3, 2);
    ExpectDigits(record, "header number", 5, 8);
    ExpectText(record, "D", 25, "D");
    ExpectText(record, "zeros", 26, "00000000");
    // A due date before the invoice date is a negative number of payment
    // days, which the host may give.
    ExpectDate(record, "invoice date", 34);
    ExpectDate(record, "due date", 42);
    ExpectText(record, "bill number", 50, "Nota Nummer : ");
    ExpectNumberThenBlanks(record, "bill number", 64, 16);
    ExpectText(record, "booking number", 80, "Bokningsnummer : ");
    ExpectNumberThenBlanks(record, "booking number", 97, 13);
    ExpectBlanks(record, 110, 10);
  }

  void CheckRu(const Record& record) {
    // The text in the file's code page, blank-filled to 50.
    std::string text = codec_.Encode(kStayText);
    text.resize(50, ' ');
    ExpectText(record, "text", 3, text);
  }

  void CheckRp(const Record& record, const Block* block) {
    const auto code = ExpectOneOf(record, "code", 3, 3, {"600", "620"});
    if (code && block && block->code && *code != *block->code) {
      FieldProblem(record, "code",
                   Where(*code, 3, 3) + " differs from the block's KP code " + Shown(*block->code) + " (line " +
                       std::to_string(block->kpLine) + ")");
    }
    ExpectText(record, "constant", 6, "29999");
    ExpectText(record, "constant", 11, "1666");
    ExpectBlanks(record, 15, 16);
    ExpectOneOf(record, "VAT code", 76, 2, {"00", "01", "02", "03"});
    const auto sign = ExpectOneOf(record, "sign", 78, 1, {"0", "-"});
    ExpectDigits(record, "amount", 79, 14);
    const auto secondSign = ExpectOneOf(record, "second sign", 93, 1, {"0", "-"});
    if (sign && secondSign && *sign != *secondSign) {
      FieldProblem(record, "second sign",
                   Where(*secondSign, 93, 1) + " differs from the sign " + Shown(*sign) + " at 78");
    }
    // The pieces (94-107) are the database's text of the quantity and may
    // carry a minus sign or a decimal separator, so they are not checked.
  }

  const std::string& source_;
  const std::int64_t controlTotal_;
  const AnsiCodec& codec_;
  VerifyReport report_;
  std::vector<std::pair<std::size_t, std::string>> problems_;
};

bool ReadWholeFile(const fs::path& file, std::string* bytes, std::string* why) {
  std::error_code error;
  if (fs::is_directory(file, error)) {
    *why = "is a folder";
    return false;
  }
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    *why = errno != 0 ? std::strerror(errno) : "read error";
    return false;
  }
  *bytes = std::move(text).str();
  return true;
}

constexpr int kNoProblem = 0, kSomeProblem = 1;

}  // namespace

VerifyReport VerifyExportFile(std::string_view bytes, const std::string& sourceName,
                              std::int64_t controlTotalHundredths, const AnsiCodec& codec) {
  return Verifier(sourceName, controlTotalHundredths, codec).Run(bytes);
}

std::string SummaryLine(const std::string& sourceName, const VerifyReport& report) {
  std::string line = sourceName + ": ";
  switch (report.kind) {
    case ExportFileKind::kBookkeeping:
      line += "bookkeeping, " + Count(report.records, "record", "records");
      for (const BookkeepingDay& day : report.days) {
        line += ", " + day.date + ": net " + (day.hundredths ? FormatHundredths(*day.hundredths) : "out of range") +
                " (" + Count(day.postings, "posting", "postings") + ")";
      }
      break;
    case ExportFileKind::kInvoice:
      line += "invoice, " + Count(report.records, "record", "records") + ", " +
              Count(report.invoiceBlocks, "block", "blocks") + ", " + Count(report.itemRows, "item row", "item rows");
      break;
    case ExportFileKind::kUnknown: line += "unknown kind, " + Count(report.records, "record", "records"); break;
  }
  line += report.problems.empty() ? ", no problems" : ", " + Count(report.problems.size(), "problem", "problems");
  return line;
}

std::optional<std::int64_t> ParseControlTotal(std::string_view text, std::string* problem) {
  const std::optional<std::int64_t> tenThousandths = ParseDecimalAmount(text, problem);
  if (!tenThousandths) return std::nullopt;
  // The files hold hundredths; a finer total could never match.
  if (*tenThousandths % 100 != 0) {
    if (problem) *problem = "has more than two decimals";
    return std::nullopt;
  }
  return *tenThousandths / 100;
}

int VerifyFiles(const std::vector<fs::path>& files, const std::string& controlTotal, std::ostream& out,
                std::ostream& err) {
  std::string why;
  const std::optional<std::int64_t> total = ParseControlTotal(controlTotal, &why);
  if (!total) {
    err << "nightaudit verify: --control-total: \"" << controlTotal << "\" " << why << "\n";
    return kBadUsage;
  }
  const AnsiCodec& codec = rt::platform::CurrentEnv().Ansi();
  bool unreadable = false, problems = false;
  for (const fs::path& file : files) {
    const std::string name = file.string();
    std::string bytes;
    if (!ReadWholeFile(file, &bytes, &why)) {
      err << name << ": cannot be read: " << why << "\n";
      unreadable = true;
      continue;
    }
    const VerifyReport report = VerifyExportFile(bytes, name, *total, codec);
    out << SummaryLine(name, report) << "\n";
    for (const std::string& problem : report.problems) out << problem << "\n";
    problems = problems || !report.problems.empty();
  }
  out.flush();
  return unreadable ? kBadUsage : problems ? kSomeProblem : kNoProblem;
}

}  // namespace rt::host
