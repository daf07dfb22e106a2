#include "export/balancing_line.h"

#include <exception>
#include <memory>

#include "framework/queries/ext_query.h"
#include "framework/sessions/tx_state.h"
#include "tools/log_file.h"
#include "tools/text_helpers.h"

namespace rt::exporting::balancing {
namespace {

using framework::TExtQuery;
using framework::TXState;

// The account type of the accounts for decimal differences.
constexpr int kDifferenceAccountType = 7;

String Text(const TExtQuery& query, StringView field) {
  const db::Field column = query.FieldByName(field);
  return column.IsNull() ? String() : column.AsString();
}

void FillRecord(BookKeepingRecord& record, const TExtQuery& query, tools::Currency amount) {
  record.ClearAuxValue();
  record.SetAmount(amount);
  record.SetAccountNumber(Text(query, u"AccountNumber"));
  record.SetAccountText(Text(query, u"AccountText"));
  record.SetCode(Text(query, u"Code"));
  // Only a NULL export account falls back: an empty one is taken as it is.
  record.SetExportAccountNumber(query.FieldByName(u"ExportAccountNumber").IsNull()
                                    ? Text(query, u"AccountNumber")
                                    : Text(query, u"ExportAccountNumber"));
  std::int32_t projectCode = 0;
  try {
    const db::Field column = query.FieldByName(u"ExportProjectCodeNumber");
    if (!column.IsNull()) projectCode = static_cast<std::int32_t>(column.AsInteger());
  } catch (const std::exception&) {
    projectCode = 0;  // an unreadable project code posts without one
  }
  record.SetExportProjectCode(projectCode);
  const String department = Text(query, u"ExportDepartmentNumber");
  if (!department.empty()) {
    record.SetDepartmentNumber(department);
    record.SetExportDepartmentNumber(department);
    return;
  }
  record.SetDepartmentNumber(record.Code());
  switch (record.DepartmentMode()) {
    case 2: record.SetExportDepartmentNumber(u"110"); break;
    case 3: record.SetExportDepartmentNumber(Text(query, u"Code")); break;
    default: record.SetExportDepartmentNumber(u"1"); break;
  }
}

// The account query only reads: its transaction is rolled back and the
// reserved state handed back, so that every run in one load can have it. A
// drop that fails half-way (the liveness check failed, so the roll-back was
// skipped and the state, still in its transaction, was refused back) is
// tried once more; a reserved state kept would fail every later footer.
void Release(TXState& state) noexcept {
  for (int attempt = 1;; ++attempt) {
    try {
      TXState::Drop(&state, false);
      return;
    } catch (const std::exception& e) {
      if (attempt == 2) {
        tools::LogErrorWithReason(u"Error : Cannot release NightAuditConnection. - ", e.what());
        return;
      }
    } catch (...) {
      if (attempt == 2) {
        tools::LogErrorWithReason(u"Error : Cannot release NightAuditConnection. - ", "Unknown error");
        return;
      }
    }
  }
}

void ShowFillFailure(const char* reason) noexcept {
  try {
    tools::LogErrorAndShow(u"Error : Cannot Initiate Account Info from end module. - " + FromUtf8(reason));
  } catch (...) {
    tools::LogErrorWithReason(u"Error : Cannot Initiate Account Info from end module. - ", reason);
  }
}

}  // namespace

bool FillFromDifferenceAccount(BookKeepingRecord& record, tools::Currency amount) {
  TXState& state = TXState::Get(kStateName, nullptr, true, true);
  std::unique_ptr<TExtQuery> query;
  try {
    query = std::make_unique<TExtQuery>(nullptr, &state);
  } catch (...) {
    Release(state);
    throw;
  }

  bool filled = false;
  bool queried = false;
  bool haveRow = false;
  try {
    query->SQL().Clear();
    query->SQL().Add(u"SELECT * FROM Accounts ( NOLOCK ) WHERE AccountType = :atDiff");
    query->SQL().Add(tools::QuotesToApostrophes(u" AND MarkAsDeleted = \"0\""));
    query->ParamByName(u"atDiff").value = db::Value::Integer(kDifferenceAccountType);
    query->Open();
    haveRow = !query->Eof();
    queried = true;
  } catch (const std::exception& e) {
    tools::LogErrorWithReason(u"Error : Cannot initiate DiffAccountInfo. Reason - ", e.what());
  } catch (...) {
    tools::LogErrorWithReason(u"Error : Cannot initiate DiffAccountInfo. Reason - ", "Unknown error");
  }
  if (haveRow) {
    try {
      FillRecord(record, *query, amount);
      filled = true;
    } catch (const std::exception& e) {
      ShowFillFailure(e.what());
    } catch (...) {
      ShowFillFailure("Unknown error");
    }
  } else if (queried) {
    tools::LogError(u"Error : Cannot post decimal differences due to lack of an account of type \"atDiff\".");
  }
  query.reset();
  Release(state);
  return filled;
}

}  // namespace rt::exporting::balancing
