#include "host/invoice_checks.h"

#include <initializer_list>
#include <optional>
#include <string>

#include "platform/text.h"

namespace rt::host::verify {

namespace {

constexpr StringView kStayText = u"Vistelse p\u00E5 patienthotellet i Tarnholme";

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

class InvoiceChecks : public RecordChecks {
 public:
  InvoiceChecks(const RecordChecks& checks, VerifyReport& report) : RecordChecks(checks), report_(report) {}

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

 private:
  VerifyReport& report_;
};

}  // namespace

void CheckInvoiceRecords(const std::vector<Record>& records, const RecordChecks& checks, VerifyReport& report) {
  InvoiceChecks(checks, report).CheckInvoices(records);
}

}  // namespace rt::host::verify
