// TExtQuery's client side: the client dataset and its provider, the
// fields the client is given from the table definition, and the relations
// to detail queries whose values follow the current row.

#include <cstdlib>

#include "db/error.h"
#include "framework/data/morvane_fx.h"
#include "framework/queries/client/basic_client.h"
#include "framework/queries/client/data_set_provider.h"
#include "framework/queries/ext_query.h"
#include "framework/queries/field_values.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/morvane_exception.h"
#include "framework/util/string_cl.h"
#include "framework/util/text_format.h"
#include "platform/env.h"

namespace rt::framework {

namespace {

// "Provider" and the first 32 bits of a fresh GUID in decimal.
String ProviderName(const TExtQuery& query) {
  // A GUID shorter than eight characters gives the query's own name followed by "Provider".
  // Otherwise the first eight characters are read as hexadecimal, so a GUID starting "0000001F"
  // gives "Provider31".
  const String guid = TString::GetGlobalUniqueIdentifier();
  if (guid.size() < 8) return query.Name() + u"Provider";
  // strtoul stops at the first character that is not a hex digit, and gives 0 when there is no
  // leading hex digit.
  const unsigned long part = std::strtoul(ToUtf8(guid.substr(0, 8)).c_str(), nullptr, 16);
  return u"Provider" + FromAscii(std::to_string(part));
}

// Whether the data type has a field class; which types take a size.
bool KnownFieldType(TFieldType type) {
  // Each listed type returns true and every other value returns false, which CreateClientField
  // turns into an EGeneralError.
  switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftBoolean:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftAutoInc:
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftWideString:
    case TFieldType::ftLargeint:
    case TFieldType::ftADT:
    case TFieldType::ftArray:
    case TFieldType::ftReference:
    case TFieldType::ftDataSet:
    case TFieldType::ftVariant:
    case TFieldType::ftInterface:
    case TFieldType::ftIDispatch:
    case TFieldType::ftGuid:
    case TFieldType::ftTimeStamp:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftByte: return true;
    default: return false;
  }
}

// The six listed types get Size 0 in CreateClientField. Every other type, ftString and ftSmallint
// included, carries the attribute's FieldSize.
bool TakesSize(TFieldType type) {
  switch (type) {
    case TFieldType::ftInteger:
    case TFieldType::ftBoolean:
    case TFieldType::ftFloat:
    case TFieldType::ftAutoInc:
    case TFieldType::ftTimeStamp:
    case TFieldType::ftByte: return false;
    default: return true;
  }
}

// The client dataset a lookup attribute reads from.
TClientDataSet* LookupClientOf(TLookupDataSet* basicTab) {
  // A TExtQuery gives its client, which Client() builds on first use. A plain client dataset is
  // used as it is. Anything else gives null, which makes CreateCustomFields build a detail query.
  if (auto* query = dynamic_cast<TExtQuery*>(basicTab)) return &query->Client();
  return dynamic_cast<TClientDataSet*>(basicTab);
}

}  // namespace

TBasicClient& TExtQuery::Client() {
  if (FProvider == nullptr) {
    FProvider = new TDataSetProvider(*this);
    FProvider->SetName(ProviderName(*this));
    TProviderOptions options{TProviderOption::poFetchDetailsOnDemand, TProviderOption::poAutoRefresh,
                             TProviderOption::poPropogateChanges, TProviderOption::poRetainServerOrder};
    // poReadOnly is decided from GetMetadata only when the provider is built; WriteModeChanged
    // keeps it current afterwards.
    if (!GetMetadata()) options.Include(TProviderOption::poReadOnly);
    FProvider->SetOptions(options);
    FProvider->SetUpdateMode(TUpdateMode::upWhereKeyOnly);
  }
  if (FClient == nullptr) {
    // FClient is assigned before SetAutoSync runs, so Syncronize already uses the client rather
    // than the query itself as the master.
    FClient = new TBasicClient(this);
    FClient->SetDataSetProvider(FProvider);
    SetAutoSync(true);
    FAutoIncFieldName.clear();
    // Only the first ftAutoInc attribute in definition order is used. With none, no OnNewRecord
    // handler is installed, and FOnNewRecord is not called from here.
    if (FTableDef) {
      for (int i = 0; i < FTableDef->Count(); ++i) {
        if (FTableDef->Items(i).DataType != TFieldType::ftAutoInc) continue;
        FAutoIncFieldName = FTableDef->Items(i).FieldName;
        break;
      }
    }
    if (!FAutoIncFieldName.empty()) {
      // New rows get -1, -2, -3 ... until the database gives them their identity.
      FClient->SetOnNewRecord([this](TClientDataSet& dataSet) {
        dataSet.SetFieldValue(FAutoIncFieldName, db::Value::Integer(FId));
        --FId;
        // The user's handler runs after the key is set, so it already sees the negative value. FId
        // is shared by every new row of this query.
        if (FOnNewRecord) FOnNewRecord(*this);
      });
    }
    // The after-created hook runs before the observer is attached and before OnClientActive is
    // set.
    DoAfterClientCreated(*FClient);
    // The observer is created only when absent, so a later client reattaches the same one.
    if (!FClientObserver) {
      FClientObserver = std::make_unique<TakObserver>();
      FClientObserver->SetOnUpdate(
          [this](TakObserver& sender, int msg, void* data) { ClientObserverUpdate(sender, msg, data); });
    }
    FClient->EventSubject().Attach(FClientObserver.get());
    // The client's active state drives the query's own active state.
    FClient->SetOnClientActive([this](TBasicClient& client) { SetActiveExt(client.Active()); });
  }
  return *FClient;
}

void TExtQuery::WriteModeChanged() {
  // Before Client() has built a provider there is nothing to change. Only poReadOnly is toggled;
  // the other options are kept.
  if (FProvider == nullptr) return;
  TProviderOptions options = FProvider->Options();
  if (GetMetadata()) {
    options.Exclude(TProviderOption::poReadOnly);
  } else {
    options.Include(TProviderOption::poReadOnly);
  }
  FProvider->SetOptions(options);
}

// Without a client there are never pending updates.
bool TExtQuery::Modified() { return FClient != nullptr && FClient->UpdatesPending(); }

void TExtQuery::SetAutoSync(bool Value) {
  // The flag is stored first because SyncronizeAll ignores its argument and reads FAutoSync.
  FAutoSync = Value;
  SyncronizeAll(Value);
}

void TExtQuery::DoAfterClientCreated(TClientDataSet& ADataSet) {
  if (FAfterClientCreated) FAfterClientCreated(ADataSet);
}

void TExtQuery::ClientObserverUpdate(TakObserver&, int, void*) {}

void TExtQuery::OpenForProvider() { SetActive(true); }

void TExtQuery::CloseForProvider() { ActivateDataset(false); }

TLookupDataSet::FieldInfo TExtQuery::LookupFieldInfo(StringView fieldName) const {
  // Without a client, the columns of the query's own rows are searched. A column absent from the
  // table definition is reported as ftString with size 0. A name missing from the rows throws,
  // even if the definition has it.
  if (FClient != nullptr) return FClient->LookupFieldInfo(fieldName);
  const db::ResultSet& rows = Rows();
  for (std::size_t c = 0; c < rows.columns.size(); ++c) {
    if (!SameName(rows.columns[c], fieldName)) continue;
    const int index = FTableDef ? FTableDef->Exist(fieldName) : -1;
    if (index >= 0) return FieldInfo{FTableDef->Items(index).DataType, FTableDef->Items(index).FieldSize};
    return FieldInfo{TFieldType::ftString, 0};
  }
  throw db::DbError("Field '" + ToUtf8(fieldName) + "' not found");
}

// --- Fields of the client from the table definition ---

void TExtQuery::CreateClientField(TBasicClient& AClient, const TAttribute& A) {
  if (!KnownFieldType(A.DataType))
    throw EGeneralError(u"DataComponents.CreateField: Unknown DataType (" +
                        FromAscii(std::to_string(static_cast<int>(A.DataType))) + u"!");
  // An autoinc attribute must declare size 2 or 4, or the call throws. The field itself then gets
  // Size 0 through TakesSize.
  if (A.DataType == TFieldType::ftAutoInc && A.FieldSize != 2 && A.FieldSize != 4)
    throw EGeneralError(u"DataComponents.CreateField: ftAutoInc. Unknown size (" +
                        FromAscii(std::to_string(A.FieldSize)) + u"!");
  TField field;
  field.FieldName = A.FieldName;
  field.DataType = A.DataType;
  field.Size = TakesSize(A.DataType) ? A.FieldSize : 0;
  field.Required = A.Required;
  field.Visible = true;
  // Currency and precision are copied only for special attributes. A negative precision leaves the
  // field's default in place.
  if (A.IsSpecial) {
    field.Currency = A.IsCurrency;
    if (A.Precision >= 0) field.Precision = A.Precision;
  }
  AClient.AddField(std::move(field));
}

void TExtQuery::CreateCustomFields(bool ClientOnly) {
  // The query's own fields are those of its rows; persistent fields live on the client.
  static_cast<void>(ClientOnly);
  // Without a definition, without smAuto, or before Client() has run, nothing happens.
  if (!FTableDef || !FSelectMode.Contains(TSelectMode::smAuto) || FClient == nullptr) return;
  TBasicClient& client = *FClient;
  // An active client, or one that already has fields, is left alone, so a second call adds no
  // duplicates.
  if (client.Active() || !client.Fields().empty()) return;
  // First pass: plain data fields. Attributes with a ResultField belong to the second pass. Under
  // smCustom every attribute is skipped, as are attributes with KeyNames.
  for (int i = 0; i < FTableDef->Count(); ++i) {
    const TAttribute& A = FTableDef->Items(i);
    if (!A.ResultField.empty()) continue;
    if (FSelectMode.Contains(TSelectMode::smCustom) || !A.KeyNames.empty()) continue;
    CreateClientField(client, A);
  }
  // Second pass: visible lookup attributes that are not yet fields of the client.
  for (int i = 0; i < FTableDef->Count(); ++i) {
    TAttribute& A = FTableDef->Items(i);
    if (A.ResultField.empty() || !A.Visible || client.FindField(A.FieldName) != nullptr) continue;
    TClientDataSet* lookup = A.BasicTab != nullptr ? LookupClientOf(A.BasicTab) : nullptr;
    if (lookup == nullptr) {
      const TTableDef* definition = MorvaneDefAvailable() ? MorvaneDef().GetTableByName(A.FTableName) : nullptr;
      if (definition == nullptr)
        throw EMorvaneException(ClassName(), u"CreateCustomFields", u"No table definition named '%s'", {A.FTableName});
      // The detail query shares this query's state and is stored in BasicTab, so later calls and
      // Relation reuse it instead of building another.
      auto* detail = new TExtQuery(this, State());
      detail->SetTableDef(definition);
      A.BasicTab = detail;
      lookup = &detail->Client();
    }
    // Lookups read the lookup rows: they must be there.
    if (!lookup->Active()) lookup->Open();
    TField field;
    field.FieldName = A.FieldName;
    field.FieldKind = TFieldKind::fkLookup;
    field.DataType = A.DataType;
    // A FieldSize of exactly -666 takes the size from the lookup dataset's info for the result
    // field. Any other value is used as given.
    field.Size = A.FieldSize == -666 ? lookup->LookupFieldInfo(A.ResultField).Size : A.FieldSize;
    field.KeyFields = A.KeyNames;
    field.LookupDataSet = lookup;
    field.LookupKeyFields = A.FKeyNames;
    field.LookupResultField = A.ResultField;
    field.ProviderFlags = TProviderFlags();
    client.AddField(std::move(field));
  }
  // Listeners are notified once, after both passes.
  client.NotifyFieldsCreated();
}

// --- Relations ---

TExtQuery* TExtQuery::Relation(StringView AFieldName) {
  // A missing table definition is only shown as a message, and the caller gets nullptr rather than
  // an exception.
  if (!FTableDef) {
    platform::CurrentEnv().ShowMessage(u"Relation: TableDef not assigned!");
    return nullptr;
  }
  TAttribute& A = FTableDef->GetItem(AFieldName);
  auto* detail = dynamic_cast<TExtQuery*>(A.BasicTab);
  if (detail == nullptr) {
    const TTableDef* definition = MorvaneDefAvailable() ? MorvaneDef().GetTableByName(A.FTableName) : nullptr;
    if (definition == nullptr)
      throw EMorvaneException(ClassName(), u"Relation", u"No table definition named '%s'", {A.FTableName});
    // Without a state, the detail query takes this query's connection.
    detail = new TExtQuery(this, State());
    if (State() == nullptr) detail->SetSQLConnection(SQLConnection());
    detail->SetTableDef(definition);
    A.BasicTab = detail;
    // BasicTab is set first because Syncronize reads the detail query from it.
    Syncronize(A);
  } else if (!A.Syncronized) {
    Syncronize(A);
  }
  return detail;
}

TExtQuery* TExtQuery::Relation(StringView AFieldName, TExtQuery* ABasicTab) {
  if (!FTableDef) return nullptr;
  TAttribute& A = FTableDef->GetItem(AFieldName);
  // ABasicTab is installed only when the attribute has no detail yet; otherwise the existing one
  // is kept and returned. Syncronize runs in either case. A BasicTab that is not a TExtQuery gives
  // nullptr.
  if (A.BasicTab == nullptr && ABasicTab != nullptr) {
    if (State() != nullptr) {
      ABasicTab->SetState(State());
    } else {
      ABasicTab->SetSQLConnection(SQLConnection());
    }
    A.BasicTab = ABasicTab;
  }
  Syncronize(A);
  return dynamic_cast<TExtQuery*>(A.BasicTab);
}

void TExtQuery::SyncronizeAll(bool /*AValue*/) {
  if (!FTableDef) return;
  for (int i = 0; i < FTableDef->Count(); ++i) {
    TAttribute& A = FTableDef->Items(i);
    // With AutoSync on, every attribute is synchronised now. With it off, each is only marked
    // stale, for Relation to synchronise on demand.
    if (FAutoSync) {
      Syncronize(A);
    } else {
      A.Syncronized = false;
    }
  }
}

void TExtQuery::Syncronize(TAttribute& A) {
  auto* detail = dynamic_cast<TExtQuery*>(A.BasicTab);
  // Only invisible attributes whose detail query has a table definition count as relations.
  // Visible ones are lookups.
  if (A.Visible || detail == nullptr || !detail->FTableDef) return;
  TDataSet& master = FClient != nullptr ? static_cast<TDataSet&>(*FClient) : static_cast<TDataSet&>(*this);
  TBasicClient* detailClient = detail->FClient;
  // Pending detail edits are applied, with no errors allowed, before the detail is closed and its
  // key values change.
  if (detailClient != nullptr && detailClient->Active()) detailClient->ApplyUpdates(0);
  TDataSet& D = detailClient != nullptr ? static_cast<TDataSet&>(*detailClient) : static_cast<TDataSet&>(*detail);
  if (FClient != nullptr) FClient->DisableControls();
  if (detailClient != nullptr) detailClient->DisableControls();
  // Controls are re-enabled on both the normal path and the failure path.
  auto enable = [&] {
    if (FClient != nullptr) FClient->EnableControls();
    if (detailClient != nullptr) detailClient->EnableControls();
  };
  auto close = [&] {
    if (detailClient != nullptr) {
      detailClient->Close();
    } else {
      detail->Close();
    }
  };
  try {
    // An active master at Eof leaves the detail closed. FClosedBySync makes a later sync reopen
    // it.
    if (master.Active() && master.Eof()) {
      close();
      detail->FClosedBySync = true;
    } else {
      // The detail is reopened if it was open, or if an earlier sync closed it.
      bool reopen = false;
      if (D.Active()) {
        reopen = true;
        close();
      } else if (detail->FClosedBySync) {
        reopen = true;
        detail->FClosedBySync = false;
      }
      const std::vector<String> keys = SplitFieldNames(A.KeyNames);
      const std::vector<String> fKeys = SplitFieldNames(A.FKeyNames);
      TTableDef& detailDef = *detail->FTableDef;
      // Keys pair up by position, and extra names in the longer list are ignored. For example,
      // KeyNames "A;B" with FKeyNames "X" maps only A to X.
      for (std::size_t k = 0; k < keys.size() && k < fKeys.size(); ++k) {
        // With the master closed, the value comes from this query's own table definition instead
        // of a row.
        if (!master.Active()) {
          detailDef.SetValues(fKeys[k], FTableDef->GetValues(keys[k]));
        } else if (FSelectMode.Contains(TSelectMode::smAllRelated)) {
          std::vector<String> ids;
          // AutoSync is suspended while the rows are walked, and back on also after a failure.
          struct RestoreAutoSync {
            bool& flag;
            bool value;
            ~RestoreAutoSync() { flag = value; }
          } restore{FAutoSync, FAutoSync};
          try {
            FAutoSync = false;
            const int position = master.RecNo();
            // Every master row's key is collected, so the detail selects the rows for all of them.
            // Keys are read as integers.
            for (master.First(); !master.Eof(); master.Next())
              ids.push_back(FromAscii(std::to_string(master.FieldValue(keys[k]).AsInteger())));
            // The saved position is restored only when it was positive.
            if (position > 0) master.SetRecNo(position);
          } catch (const std::exception& e) {
            throw EGeneralError(FormatText(u"%s.Syncronize: Field definition not defined correctly!\r\r%s",
                                           {ClassName(), ExceptionText(e)}));
          }
          detailDef.GetItem(fKeys[k]).EnsureFieldValues() = std::move(ids);
        } else {
          // Otherwise only the current master row drives the detail. A NULL key adds smNone to the
          // detail's select mode, and a non-NULL key removes it and sets the value.
          const db::Value value = master.FieldValue(keys[k]);
          TSelectModeSet mode = detail->SelectMode();
          if (!value.IsNull()) {
            mode.Exclude(TSelectMode::smNone);
            detail->SetSelectMode(mode);
            detailDef.SetValues(fKeys[k], ValueToVariant(value));
          } else {
            mode.Include(TSelectMode::smNone);
            detail->SetSelectMode(mode);
          }
        }
      }
      detail->SetSqlChanged();
      if (reopen) {
        if (detailClient != nullptr) {
          detailClient->Open();
        } else {
          detail->Open();
        }
      }
    }
  } catch (...) {
    enable();
    throw;
  }
  enable();
  // With AutoSync on, the attribute stays marked unsynchronised, so Relation synchronises it again
  // on each call.
  A.Syncronized = !FAutoSync;
}

TExtQuery* TExtQuery::GetLookupDataset(StringView ATableName) {
  // Returns the first detail query, in definition order, whose table name matches by SameName;
  // otherwise nullptr.
  if (!FTableDef) return nullptr;
  for (int i = 0; i < FTableDef->Count(); ++i) {
    auto* basicTab = dynamic_cast<TExtQuery*>(FTableDef->Items(i).BasicTab);
    if (basicTab != nullptr && basicTab->TableDef() != nullptr &&
        SameName(basicTab->TableDef()->TableName(), ATableName))
      return basicTab;
  }
  return nullptr;
}

}  // namespace rt::framework
