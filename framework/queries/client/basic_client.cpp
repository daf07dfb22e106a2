/*
 * Keeps a client dataset tied to the query that owns it and writes its changes back under the
 * framework's error rules. Opening a TDataSetFieldClient that has a master first ties it to the
 * master client's dataset field named like its query. TBasicClient passes every dataset event to
 * its observer subject, and after a scroll it has the owning query synchronize first. ApplyUpdates
 * posts any open edit, then has the provider write the changes through ApplyOnce. The reconcile
 * handler set in the constructor keeps the failed row's message and takes the row back. On failure
 * the message gains the query's values and statements, and a lost connection is reconnected, with
 * a single retry when no transaction was open.
 */
#include "framework/queries/client/basic_client.h"

#include "framework/queries/client/data_set_provider.h"
#include "framework/queries/ext_query.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/morvane_exception.h"
#include "framework/util/text_format.h"

namespace rt::framework {

// --- TDataSetFieldClient ---

TExtQuery* TDataSetFieldClient::Query() const { return dynamic_cast<TExtQuery*>(Owner()); }

void TDataSetFieldClient::SetDataSetField(TClientDataSet* AMaster, StringView AFieldName) {
  // SetActive skips its attach step while this flag is raised.
  FSettingDataSetField = true;
  dataSetFieldOwner_ = AMaster;
  dataSetFieldName_ = String(AFieldName);
  FSettingDataSetField = false;
}

void TDataSetFieldClient::SetActive(bool Value) {
  // Only opening a closed client that has a master attaches it. Closing, and opening without a
  // master, go straight to the base.
  if (Value && !Active() && FMasterFX != nullptr && !FSettingDataSetField) {
    TExtQuery* query = Query();
    if (query == nullptr || query->Name().empty())
      throw EGeneralError(u"TDataSetFieldClient..SetActive: Client.Query doesn't have a component name.");
    TClientDataSet& master = FMasterFX->Client();
    // The field is matched to the query's component name without regard to case. For example, a
    // query named "Lines" needs a dataset-typed field "Lines" in the master client.
    const TField* field = master.FindField(query->Name());
    if (field == nullptr || field->DataType != TFieldType::ftDataSet)
      throw EGeneralError(u"TDataSetFieldClient..SetActive: Master Client doesn't have a TDataSetField.");
    SetDataSetField(&master, query->Name());
  }
  // The base opening runs only after the detail has been tied to the master's field.
  TClientDataSet::SetActive(Value);
}

// --- TBasicClient ---

TBasicClient::TBasicClient(TComponent* AOwner)
    : TDataSetFieldClient(AOwner), FEventSubject(std::make_unique<TakSubject>()) {
  // A row that fails to write is taken back and its message kept.
  SetOnReconcileError([this](TClientDataSet&, const std::exception& E, TUpdateKind) {
    // raCancel makes TClientDataSet::Apply put the failed row back to its stored values.
    // ApplyUpdates rethrows the kept message.
    FReconciledError = ExceptionText(E);
    return TReconcileAction::raCancel;
  });
}

TBasicClient::~TBasicClient() = default;

void TBasicClient::SetDataSetProvider(TDataSetProvider* AProvider) {
  // The pointer is kept here as well, for ApplyOnce and CreateFieldDefs.
  provider_ = AProvider;
  SetProvider(AProvider);
}

void TBasicClient::SetActive(bool Value) {
  TDataSetFieldClient::SetActive(Value);
  // Runs after every call, whether it opened, closed or changed nothing.
  if (FOnClientActive) FOnClientActive(*this);
}

void TBasicClient::DoEvent(TDataSetEvent AEvent) {
  if (AEvent == TDataSetEvent::deAfterScroll) {
    // The query synchronizes before any observer hears of the scroll.
    if (TExtQuery* query = Query()) query->SyncronizeAll(true);
  }
  // The message number is the enum's integer value.
  FEventSubject->Notify(static_cast<int>(AEvent), this);
}

void TBasicClient::NotifyFieldsCreated() { FEventSubject->Notify(kClientFieldsCreated, this); }

int TBasicClient::ApplyOnce() {
  // The result is the provider's count of failed rows; the code treats anything above 0 as a
  // failure.
  if (provider_ == nullptr) throw EGeneralError(ClassName() + u": Missing data provider");
  return provider_->ApplyUpdates(*this);
}

int TBasicClient::ApplyUpdates(int /*MaxErrors*/) {
  TExtQuery* query = Query();
  // A read-only state is refused before anything is posted.
  if (query != nullptr && IsReadOnlyState(query->State()))
    throw EGeneralError(query->ClassName() + u"(" + ClassName() + u").ApplyUpdates on ReadOnly state not permited!");
  // Posting first makes an open edit count in ChangeCount.
  if (Active()) Post();
  // With nothing to write, the provider is never called.
  if (!Active() || ChangeCount() == 0) return 0;
  // A failed row is taken back in the client: no retry can write it.
  bool rowTakenBack = false;
  try {
    // Cleared so that a kept message can only come from this attempt.
    FReconciledError.clear();
    const int failed = ApplyOnce();
    rowTakenBack = failed > 0;
    // This throw is caught by the handler below, so a reconciled failure gets the same enrichment
    // and the same reconnect handling.
    if (failed > 0 && FReRaiseReconcileError) throw EGeneralError(FReconciledError);
    return failed;
  } catch (const std::exception& E) {
    String message = ClassName() + u".ApplyUpdates: " + ExceptionText(E);
    // Without a query there is no state to inspect and no values to add.
    if (query == nullptr) throw EGeneralError(message);
    if (query->TableDef() != nullptr) message += u"\r" + query->TableDef()->GetAssignedFieldValues();
    TXState* state = query->State();
    if (state != nullptr && query->ReconnectEnabled()) {
      // While the connection is alive, the message only gains detail and nothing is retried.
      if (state->IsAlive()) {
        if (!IsReadOnlyState(state)) {
          String last;
          try {
            // Looked up by the session's SPID. If the lookup fails, the line is added with an
            // empty statement.
            last = GetLastSQL(state->SPID());
          } catch (const std::exception&) {
            // The last statement is a help for the reader, not worth a second failure.
          }
          message += u"\rLast SQL: " + last;
        }
        message += u"\rTExtQuery.SQL (may be incorrect SQL): " + query->SQLText();
      } else if (state->InTransaction()) {
        state->Reconnect();
        throw EBrokenConnectionException(ClassName(), u"ApplyUpdates",
                                         u"Broken connection (Command failed)\r" + message);
      } else {
        // A dead connection outside a transaction is reconnected, handed back to the query, and
        // the apply runs once more.
        state->Reconnect();
        query->SetState(state);
        FReconciledError.clear();
        const int failed = ApplyOnce();
        // Written after all: a failure reported now would have the caller write the rows twice.
        // Not so when the first attempt took a row back: its change is lost, and the caller must know.
        if (failed == 0 && !rowTakenBack) return 0;
        // The row's message is the database's text: it is no format pattern.
        if (failed > 0 && FReRaiseReconcileError)
          throw EGeneralError(FReconciledError + FormatText(u" (...After reconnect - Original Error: %s)", {message}));
      }
    }
    // Every other path ends here, including a retry that failed while re-raising is off.
    throw EGeneralError(message);
  }
}

// Errors propagate as exceptions; the result is true only when no row failed.
bool TBasicClient::ExtApplyUpdates() { return ApplyUpdates(-1) == 0; }

bool TBasicClient::ExtApplyUpdates(int& RecErrCount) {
  if (Active()) Post();
  // RecErrCount starts as the pending change count and is replaced only on failure. Example: 3
  // changes that all write leave it at 3, with a result of true.
  RecErrCount = Active() ? ChangeCount() : 0;
  if (RecErrCount == 0) return true;
  const int failed = ApplyUpdates(-1);
  if (failed > 0) RecErrCount = failed;
  return failed == 0;
}

bool TBasicClient::UpdatesPending() {
  if (!Active()) return false;
  // Posting has a side effect: it commits any open edit.
  Post();
  return ChangeCount() > 0;
}

bool TBasicClient::LocateByRecNo(int ARecNo, const String& AFunction) {
  String error;
  // The failure is kept instead of thrown, so the final message can carry it.
  if (RecNo() != ARecNo) {
    try {
      SetRecNo(ARecNo);
    } catch (const std::exception& e) {
      error = ExceptionText(e);
    }
  }
  // RecNo is 0 on a closed client or past the last row. So asking for 0 in that case succeeds and
  // returns !IsEmpty().
  if (RecNo() == ARecNo) return !IsEmpty();
  const String owner = Owner() != nullptr ? Owner()->ClassName() : String();
  throw EGeneralError(FormatText(
      u"%s.LocateByRecNo: %s: Unable to find %d RecId in %s dataset with %d records.\r(Filtered: %d Filter= \"%s\")\r\r%s",
      {ClassName(), AFunction, ARecNo, owner, RecordCount(), Filtered() ? 1 : 0, Filter(), error}));
}

void TBasicClient::DeleteAll() {
  // Scrolled stays silent while controls are disabled. EnableControls runs on both paths so the
  // count comes back down.
  DisableControls();
  try {
    if (Active()) {
      // Each Delete removes the row at the cursor, and the cursor stays on index 0 until the
      // client is empty.
      First();
      while (!IsEmpty()) Delete();
    }
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

String TBasicClient::GetValuesAsCSV(const String& AFieldName) {
  if (!Active()) return {};
  String text;
  for (int row = 0; row < RecordCount(); ++row) {
    // Values are neither quoted nor escaped. Rows 1 and 2 give "1,2".
    if (row > 0) text += u',';
    text += RowValue(static_cast<std::size_t>(row), AFieldName).AsString();
  }
  return text;
}

void TBasicClient::Assign(TClientDataSet& Source) {
  // ClearFields fails on an open dataset, so Close must come first.
  Close();
  ClearFields();
  // CreateDataSet builds a field for each copied definition, skipping names that already have a
  // field.
  FieldDefs() = Source.FieldDefs();
  CreateDataSet();
  if (!Source.Active()) return;
  const int position = Source.RecNo();
  // Names come from this client. Fields that Source lacks stay NULL in each appended row.
  const std::vector<String> names = FieldNames();
  for (std::size_t row = 0; row < static_cast<std::size_t>(Source.RecordCount()); ++row) {
    Append();
    for (const String& name : names)
      if (Source.HasField(name)) SetFieldValue(name, Source.RowValue(row, name));
    Post();
  }
  // Position 0 means Source had no current record and is skipped. Otherwise Source's record is set
  // again, which fires its scroll events.
  if (position > 0) Source.SetRecNo(position);
}

void TBasicClient::CreateFieldDefs(bool DoCreateSQL) {
  // Observers hear nothing while the SQL is created and the definitions are fetched. The subject
  // is re-enabled on both paths.
  FEventSubject->SetEnabled(false);
  try {
    TExtQuery* query = Query();
    if (DoCreateSQL && query != nullptr) query->CreateSQL();
    if (provider_ != nullptr && !Active()) {
      std::vector<std::vector<db::Value>> rows;
      // GetRows fills the field definitions; the fetched rows are dropped.
      provider_->GetRows(FieldDefs(), rows);
    }
  } catch (...) {
    FEventSubject->SetEnabled(true);
    throw;
  }
  FEventSubject->SetEnabled(true);
  // Fields are added only while closed, since AddField fails on an open dataset for a new name.
  // Existing names are kept as they are.
  if (!Active()) {
    for (const auto& def : FieldDefs()) {
      TField field;
      field.FieldName = def.Name;
      field.DataType = def.DataType;
      field.Size = def.Size;
      field.Required = def.Required;
      AddField(std::move(field));
    }
  }
  // Announced even when the client is open and no field was added.
  NotifyFieldsCreated();
}

}  // namespace rt::framework
