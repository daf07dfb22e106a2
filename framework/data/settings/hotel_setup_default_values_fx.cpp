/*
 * Keeps the database table HotelSetup_DefaultValues equal to the declared settings' numbers, keys
 * and defaults. StoreDefaultValues takes the named transaction state and builds the expected rows
 * with DeclaredRows. It reads the stored rows in number order with StoredRows, and only when the
 * two lists differ does it delete every stored row and insert the declared ones. The state is
 * committed at the end, or dropped uncommitted with the failure raised again.
 */
#include "framework/data/settings/hotel_setup_default_values_fx.h"

#include <vector>

#include "framework/data/settings/catalogue/setting_declarations.h"
#include "framework/sessions/tx_state.h"

namespace rt::framework {

namespace {

struct TDefaultRow {
  int Number = 0;
  String SearchKey;
  String DefaultValue;
  bool operator==(const TDefaultRow&) const = default;
};

// The rows as stored, by number.
std::vector<TDefaultRow> StoredRows(TXState& AState) {
  // The read runs on the caller's state, so it sees the same transaction that the delete and
  // inserts later use.
  THotelSetup_DefaultValuesFX stored(nullptr, &AState);
  // Sort number 1 on Number gives the rows in number order, the same order DeclaredRows builds, so
  // equal contents compare equal.
  stored.TableDef()->GetItem(THotelSetup_DefaultValuesDef::Number).SortNumber = 1;
  stored.Open();
  std::vector<TDefaultRow> rows;
  for (stored.First(); !stored.Eof(); stored.Next())
    rows.push_back({stored.Properties->Number(), stored.Properties->SearchKey(), stored.Properties->DefaultValue()});
  return rows;
}

std::vector<TDefaultRow> DeclaredRows() {
  std::vector<TDefaultRow> rows;
  rows.reserve(kSettingCount - 1);
  // Starts at 1: member 0 is never stored. The key is the member name from its third character on,
  // e.g. hsCCITransactionTextSetup gives CCITransactionTextSetup. The default comes from
  // SettingRecord, so it already holds the start-up defaults made when the table was built.
  for (int number = 1; number < kSettingCount; ++number) {
    const auto setting = static_cast<TSetting>(number);
    rows.push_back({number, String(SettingName(setting).substr(2)), SettingRecord(setting).Default});
  }
  return rows;
}

}  // namespace

THotelSetup_DefaultValuesFX::THotelSetup_DefaultValuesFX(TComponent* AOwner)
    : THotelSetup_DefaultValuesFX(AOwner, nullptr) {}

THotelSetup_DefaultValuesFX::THotelSetup_DefaultValuesFX(TComponent* AOwner, TXState* AState)
    : TBaseHotelSetup_DefaultValuesFX(AOwner, AState, u"THotelSetup_DefaultValuesFX") {}

bool THotelSetup_DefaultValuesFX::StoreDefaultValues() {
  TXState& state = TXState::Get(kStateName, nullptr, true);
  bool written = false;
  try {
    // Compared row by row: one text of all rows joined would take a key
    // that ends where a default begins for another.
    const std::vector<TDefaultRow> declared = DeclaredRows();
    // The defaulted == compares the lists' sizes and then each row's number, key and default in
    // order, so a missing, extra or changed row all count as a difference.
    if (StoredRows(state) != declared) {
      TExtQuery clear(nullptr, &state);
      clear.SQL().Add(u"DELETE FROM " + MorvaneDef().HotelSetup_DefaultValues().TableName());
      clear.ExecSQL(false, true);
      THotelSetup_DefaultValuesFX rows(nullptr, &state);
      for (const TDefaultRow& row : declared) {
        rows.Insert();
        rows.Properties->SetNumber(row.Number);
        rows.Properties->SetSearchKey(row.SearchKey);
        rows.Properties->SetDefaultValue(row.DefaultValue);
        rows.ExecSQL(false, true);
      }
      written = true;
    }
  } catch (...) {
    // The step's own failure is the one to raise, not a failing roll-back.
    try {
      TXState::Drop(&state, false);
    } catch (...) {}
    throw;
  }
  // Reached also when nothing differed; true commits, so the delete and all inserts are kept
  // together or not at all.
  TXState::Drop(&state, true);
  return written;
}

}  // namespace rt::framework
