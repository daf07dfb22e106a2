/*
 * Draws numbers from the hotel database's counters through the procedure GetNextNumber, either as
 * a prepared SQL statement built by SelectNext or through a procedure object whose parameters
 * DeclareNextParams lays out. The class operations share one procedure object and one opened
 * counter list, both kept in this unit's globals from their first use until Finalization frees
 * them. GetNextAutoCreate runs IdentityExists, then CreateIdentity when the row is missing, then
 * GetNext, which hands on to NightAuditGetNextNumber on the caller's state. SelectIdentity builds
 * the three-part UNION that lists the counters for the series overview.
 */
#include "framework/data/identity/identity_fx.h"

#include "db/hotel/identity_procedures.h"
#include "framework/data/records/integer_list.h"
#include "framework/data/settings/hotel_setup_tx.h"
#include "framework/facades/central_office/central_office_smx.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/sessions/tx_state.h"
#include "platform/env.h"
#include "tools/date_helpers.h"
#include "tools/text_helpers.h"

namespace rt::framework {

namespace {

// Made by the first NightAuditGetNextNumber call and bound to each later call's state when that
// differs; it has no owner, so only Finalization frees it.
TExtStoredProc* gSharedNextSP = nullptr;
// The counter list SeriesCSV opens once and then rewinds on each call; only Finalization frees it.
TIdentityFX* gSharedIdentity = nullptr;

// An input parameter with an empty value; the callers set the value before each execution.
db::Param Input(StringView AName, db::FieldType AType) {
  return db::Param{String(AName), AType, db::ParamDirection::kInput, db::Value()};
}

// The procedure's parameters in the order of its declaration.
void DeclareNextParams(TExtStoredProc& AProc) {
  // The list is cleared first, so declaring twice still gives one set of six parameters, not
  // twelve; Identity is the only output and is read back after execution.
  std::vector<db::Param>& params = AProc.Params();
  params.clear();
  params.push_back(Input(u"TableName", db::FieldType::kText));
  params.push_back(Input(u"Increase", db::FieldType::kInteger));
  params.push_back(db::Param{u"Identity", db::FieldType::kInteger, db::ParamDirection::kOutput, db::Value()});
  params.push_back(Input(u"HotelCustomerNumber", db::FieldType::kInteger));
  params.push_back(Input(u"LoginPkDepartment", db::FieldType::kInteger));
  params.push_back(Input(u"AChangeDate", db::FieldType::kText));
}

// The environment's clock as a database date; CreateIdentity stamps the row with it, and
// NightAuditGetNextNumber passes it on as YYYYMMDD text.
db::TDateTime Now() { return tools::ToDateTime(platform::CurrentEnv().Now()); }

}  // namespace

// --- Construction ---

TIdentityFX::TIdentityFX(TComponent* AOwner) : TIdentityFX(AOwner, nullptr) {}

// The procedure object gets the query as its owner, so it goes with the query, and it starts on
// the query's state.
TIdentityFX::TIdentityFX(TComponent* AOwner, TXState* AState) : TBaseIdentityFieldsFX(AOwner, AState, kClassName) {
  FNextSP = new TExtStoredProc(this, kGetNextNumber, State(), false);
  DeclareNextParams(*FNextSP);
}

void TIdentityFX::SetState(TXState* Value) {
  TBaseIdentityFieldsFX::SetState(Value);
  // The null check covers a call that comes before the constructor has made the procedure object.
  if (FNextSP != nullptr) FNextSP->SetState(Value);
}

// --- Selections ---

void TIdentityFX::SelectNext(bool SepEcoDep, bool Domino) {
  // SepEcoDep wins over Domino: (true, any) gives 5, (false, true) gives 4, (false, false) gives
  // 3.
  FNextParamCount = SepEcoDep ? 5 : Domino ? 4 : 3;
  String call = u"EXEC dbo.GetNextNumber :TableName, :Increase, @Identity OUTPUT";
  // The count equals the named parameters the text binds: with 3 the hotel and department slots
  // get the literal -1, with 4 only the department does, and AChangeDate is always bound.
  switch (FNextParamCount) {
    case 3: call += u", -1, -1"; break;
    case 4: call += u", :HotelCustomerNumber, -1"; break;
    default: call += String(u", :HotelCustomerNumber") + u", :LoginPkDepartment"; break;
  }
  call += u", :AChangeDate";
  ClearSQL(false);
  // Three lines: @Identity declared, the call that fills it through OUTPUT, and a SELECT that
  // returns it as the result row; the class name in the leading comment marks the statement.
  SelectSQL().Assign({u"/*" + ClassName() + u".GetNextNumber*/DECLARE @Identity INT", call, u"SELECT @Identity"});
  SetGetMetadata(false);
  Prepare();
}

void TIdentityFX::SelectIdentity(const TIdentityTypeSet& /*AIdentityTypeSet*/) {
  // Every part selects the same five columns so the UNION lines up; LastName is NULL where
  // HotelCustomerNumber is -1.
  const auto columns = [](StringView ATable) -> std::vector<String> {
    const String table(ATable);
    return {table + u".DBTableName,", u"  " + table + u".IdentityField,",
            u"  CASE WHEN " + table + u".HotelCustomerNumber = -1 THEN NULL ELSE Customer.LastName END AS LastName,",
            u"  Customer.HotelNumber,", u"  " + table + u".HotelCustomerNumber"};
  };
  // Each part keeps only customers of type 7 whose hotel number, NULL counted as 0, is zero or
  // more.
  const String hotelRows[] = {u"  AND Customer.CustomerTypeNumber = 7", u"  AND ISNULL(Customer.HotelNumber, 0) >= 0"};
  std::vector<String> lines;
  // Appends one SELECT: the head goes before SELECT on the first column line, then FROM, the join
  // to Customer, the shared filters and the part's WHERE.
  const auto part = [&](StringView AHead, StringView ATable, StringView AJoin, StringView AWhere) {
    std::vector<String> select = columns(ATable);
    select.front() = String(AHead) + u"SELECT " + select.front();
    lines.insert(lines.end(), select.begin(), select.end());
    lines.push_back(u"FROM " + String(ATable) + u"  WITH (NOLOCK)");
    lines.push_back(u"INNER JOIN Customer  WITH (NOLOCK) ON " + String(AJoin));
    lines.insert(lines.end(), std::begin(hotelRows), std::end(hotelRows));
    lines.emplace_back(AWhere);
  };
  part(u"/*TIdentityFX.SelectIdentity*/", u"IdentityInvoice",
       u"Customer.CustomerNumber = IdentityInvoice.HotelCustomerNumber",
       u"WHERE ((DBTableName = 'BILLIDENTITY') OR (DBTableName = 'INVOICEIDENTITY'))");
  lines.emplace_back(u"UNION");
  // Cancellation and reservation counters join Customer by HotelNumber, while the invoice series
  // and gift certificates join by CustomerNumber.
  part(u"", u"IdentityFields", u"Customer.HotelNumber = IdentityFields.HotelCustomerNumber",
       u"WHERE ((DBTableName = 'CANCELLATIONIDENTITY') OR (DBTableName = 'RESERVATIONIDENTITY'))");
  lines.emplace_back(u"UNION");
  part(u"", u"IdentityFields", u"Customer.CustomerNumber = IdentityFields.HotelCustomerNumber",
       u"WHERE DBTableName = 'GIFTCERTIFICATEIDENTITY'");
  // Sorts the whole UNION, by series name and then by hotel customer.
  lines.emplace_back(u"ORDER BY DBTableName, HotelCustomerNumber");
  ClearSQL(false);
  SelectSQL().Assign(std::move(lines));
}

// --- Class operations ---

int TIdentityFX::NightAuditGetNextNumber(TXState* AState, TIdentityType TheTable, int Increase,
                                         int AHotelCustomerNumber) {
  if (gSharedNextSP == nullptr) {
    auto* made = new TExtStoredProc(nullptr, kGetNextNumber, AState, false);
    DeclareNextParams(*made);
    gSharedNextSP = made;
  } else if (AState != nullptr && gSharedNextSP->State() != AState) {
    // The state of an earlier call may be gone; the number belongs to this one.
    gSharedNextSP->SetState(AState);
  }
  TExtStoredProc& proc = *gSharedNextSP;
  // The counter is named by IdentityName, trimmed.
  proc.ParamByName(u"TableName").value = db::Value::Text(tools::Trim(IdentityName(TheTable)));
  proc.ParamByName(u"Increase").value = db::Value::Integer(Increase);
  proc.ParamByName(u"HotelCustomerNumber").value = db::Value::Integer(AHotelCustomerNumber);
  proc.ParamByName(u"AChangeDate").value = db::Value::Text(tools::FormatYYYYMMDD(Now()));
  // Identity is cleared before execution, so a run that sets no number reads NULL, not the
  // previous call's number, and the call returns 0.
  proc.ParamByName(u"Identity").value = db::Value();
  proc.ExecProc();
  const db::Value& identity = proc.ParamByName(u"Identity").value;
  return identity.IsNull() ? 0 : static_cast<int>(identity.AsInteger());
}

int TIdentityFX::GetNext(TIdentityType AIdentityType, int AIncrease, int AHotelCustomerNumber,
                         int /*ALoginPkDepartment*/, db::TDateTime /*AChangeDate*/, TXState* AState) {
  // A null state is refused here, while NightAuditGetNextNumber given null keeps the shared object
  // on the state it already has.
  if (AState == nullptr) {
    throw EGeneralError(
        u"class function TIdentityFX.GetNext: AState is not assigned. In Night Audit is has to be assigned to the "
        u"nightAudit state");
  }
  return NightAuditGetNextNumber(AState, AIdentityType, AIncrease, AHotelCustomerNumber);
}

bool TIdentityFX::IdentityExists(TIdentityType AIdentityType, int AHotelCustomerNumber) {
  // No owner and no state, so the read runs on the default state and the query is freed on return.
  TIdentityFX counter(nullptr);
  counter.Properties->SetDBTableName(IdentityName(AIdentityType));
  counter.Properties->SetHotelCustomerNumber(AHotelCustomerNumber);
  counter.Open();
  // A row is the counter, whatever its first column holds.
  return !counter.IsEmpty();
}

void TIdentityFX::CreateIdentity(TIdentityType AIdentityType, int AHotelCustomerNumber, int AStartFrom,
                                 TXState* AState) {
  // Without a state the reserved kCreateIdentityState is taken and dropped here; a caller's state
  // is never dropped, so committing stays with the caller.
  const bool own = AState == nullptr;
  TXState* state = own ? &TXState::Get(kCreateIdentityState, nullptr, false, true) : AState;
  try {
    TIdentityFX counter(nullptr, state);
    // Insert comes before the setters so the values go to the new row; a department of -1 stands
    // for none.
    counter.Insert();
    counter.Properties->SetDBTableName(IdentityName(AIdentityType));
    counter.Properties->SetHotelCustomerNumber(AHotelCustomerNumber);
    counter.Properties->SetIdentityField(AStartFrom);
    counter.Properties->SetFkDepartment(-1);
    counter.Properties->SetChangeDate(Now());
    counter.ExecSQL(false, true);
  } catch (...) {
    // On failure the state made here is dropped with false; an error from that drop is swallowed
    // so that throw rethrows the insert's own.
    if (own) {
      try {
        TXState::Drop(state, false);
      } catch (...) {
        // The insert's failure is the one the caller hears of.
        static_cast<void>(0);
      }
    }
    throw;
  }
  // The state made here is dropped with true only once the insert has gone through.
  if (own) TXState::Drop(state, true);
}

int TIdentityFX::GetNextAutoCreate(TIdentityType AIdentityType, int AHotelCustomerNumber, TXState* AState) {
  // The check and the creation run on the default and reserved states, not on AState, and the new
  // row is committed before the draw.
  if (!IdentityExists(AIdentityType, AHotelCustomerNumber))
    CreateIdentity(AIdentityType, AHotelCustomerNumber, 1, nullptr);
  return GetNext(AIdentityType, 1, AHotelCustomerNumber, -1, Now(), AState);
}

String TIdentityFX::SeriesCSV(TIdentityType /*AIdentityType*/) {
  // If Open throws, the instance is freed and the global stays null, so the next call tries again;
  // once opened, the rows are reused without reopening.
  if (gSharedIdentity == nullptr) {
    auto* made = new TIdentityFX(nullptr);
    try {
      made->Open();
    } catch (...) {
      delete made;
      throw;
    }
    gSharedIdentity = made;
  }
  TIdentityFX& counters = *gSharedIdentity;
  // Rewound before the setting checks, so even an early empty return leaves the cursor on the
  // first row.
  counters.First();
  if (TCentralOfficeSMX::CentralBookingType() == TCentralOfficeType::cotMPMS ||
      !THotelSetupTX::SettingBool(TSetting::hsSeparateEconomyByStaffDep))
    return {};
  String result;
  for (; !counters.Eof(); counters.Next()) {
    // Only BILLIDENTITY rows with a department above 0 count; for example, departments 3, 0 and 5
    // give "3,5".
    if (counters.Properties->DBTableName() != u"BILLIDENTITY") continue;
    const int department = counters.Properties->FkDepartment();
    if (department <= 0) continue;
    if (!result.empty()) result += u',';
    result += IntegerText(department);
  }
  return result;
}

// --- The unit ---

void TIdentityFXUnitController::Initialization() {
  // Both globals start empty and are made on first use.
  gSharedNextSP = nullptr;
  gSharedIdentity = nullptr;
  db::hotel::RegisterIdentityProcedures();
}

void TIdentityFXUnitController::Finalization() {
  // The global is cleared before the object is torn down, so no pointer to a freed object is left
  // behind.
  if (TExtStoredProc* proc = gSharedNextSP) {
    gSharedNextSP = nullptr;
    proc->Unprepare();
    proc->Close();
    delete proc;
  }
  delete gSharedIdentity;
  gSharedIdentity = nullptr;
}

}  // namespace rt::framework
