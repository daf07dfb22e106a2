/*
 * Serves the staff card links of PersonnelCardXTab. LinkSelect builds one join of staff, link,
 * card, card-type link and card type, and the card-text search, the staff-number opens and the
 * login lookup all reuse it. Both OpenByPrimaryKey overloads collect staff numbers and pass them
 * to OpenForUsers. The static helpers each work on their own temporary instance, so a caller's
 * open rows are never moved. Links are never removed: adding revives an old row or inserts one,
 * and deleting only sets LogNumberDelete.
 */
#include "framework/data/records/personnel_card_x_tab_fx.h"

#include "framework/data/morvane_fx.h"
#include "framework/data/records/integer_list.h"
#include "framework/queries/client/basic_client.h"
#include "framework/queries/table_bound/where_clause.h"

namespace rt::framework {

TPersonnelCardXTabFX::TPersonnelCardXTabFX(TComponent* AOwner) : TPersonnelCardXTabFX(AOwner, nullptr) {}

TPersonnelCardXTabFX::TPersonnelCardXTabFX(TComponent* AOwner, TXState* AState)
    : TBaseCardXTabFX(AOwner, AState, u"TPersonnelCardXTabFX") {
  SetTableDef(&MorvaneDef().PersonnelCardXTab());
}

// Only links whose LogNumberDelete is NULL and card types with Enabled=1 pass the joins. The same
// table hint follows every table, and the caller supplies everything up to FROM.
String TPersonnelCardXTabFX::LinkSelect(StringView AColumns) const {
  const String hint = table_bound::HintClause(TableHintSet());
  return u"/*" + ClassName() + u".OpenByPrimaryKey*/ " + String(AColumns) + u" FROM Personel P " + hint +
         u"INNER JOIN PersonnelCardXTab PCX " + hint +
         u" ON P.UserIDNumber=PCX.UserIDNumber AND PCX.LogNumberDelete IS NULL " + u"INNER JOIN Card " + hint +
         u" ON PCX.FK_Card=Card.PK_Card " + u"INNER JOIN CardTypeXTab CTX " + hint + u" ON Card.PK_Card=CTX.FK_Card " +
         u"INNER JOIN CardType CT " + hint + u" ON CTX.FK_CardType=CT.PK_CardType AND CT.Enabled=1";
}

void TPersonnelCardXTabFX::PrepareCardStringSelect() {
  TBaseCardXTabFX::PrepareCardStringSelect();
  SelectSQL().Add(LinkSelect(u"SELECT PCX.*,P.UserIDCode,P.Passwd,Card.CardString,CT.Type"));
}

void TPersonnelCardXTabFX::OpenForUsers(const std::vector<int>& AUserIDNumbers) {
  // The earlier statement text is dropped first, so a reopen starts from the link select alone and
  // conditions do not pile up.
  ClearSQL(false);
  SelectSQL().Add(LinkSelect(u"SELECT PCX.*,P.UserIDCode,P.Passwd,Card.CardString,CT.Type"));
  if (!AUserIDNumbers.empty()) {
    // The group opens with a condition that is false by itself, so each OR line adds exactly one
    // staff number. For example, {5,7} gives AND ((1=2) OR (P.UserIDNumber=5) OR
    // (P.UserIDNumber=7) ). An empty vector adds no condition at all, so every active link opens.
    WhereSQL().Add(u"AND ((1=2)");
    for (const int number : AUserIDNumbers)
      WhereSQL().Add(u"OR (P." + String(TPersonelDef::UserIDNumber) + u"=" + IntegerText(number) + u")");
    WhereSQL().Add(u")");
  }
  Client().Open();
}

void TPersonnelCardXTabFX::OpenByPrimaryKey(TClientDataSet& AClientDataset) {
  // Every number is read before the statement changes, so a bad one sends nothing.
  std::vector<int> numbers;
  if (AClientDataset.Active() && !AClientDataset.IsEmpty()) {
    // Only the first column of each row is read as the staff number. IntegerOf fails on a
    // non-integer before OpenForUsers changes any SQL.
    const String first = AClientDataset.FieldNames().at(0);
    for (int row = 0; row < AClientDataset.RecordCount(); ++row)
      numbers.push_back(
          IntegerOf(AClientDataset.RowValue(static_cast<std::size_t>(row), first), ClassName(), u"OpenByPrimaryKey"));
  }
  OpenForUsers(numbers);
}

void TPersonnelCardXTabFX::OpenByPrimaryKey(const TCardXTabPrimaryKeys& APrimaryKeys) {
  std::vector<int> numbers;
  // Only First of each key is used, so keys (5,a) and (7,b) open the links of staff 5 and 7.
  for (const TCardXTabPrimaryKey& key : APrimaryKeys) numbers.push_back(key.First);
  OpenForUsers(numbers);
}

bool TPersonnelCardXTabFX::FindByCardString(StringView CardString, int& APrimaryKey1, int& APrimaryKey2,
                                            TCardType& ACardType) {
  // The outputs are reset before the search, so a card with no link returns false with -1, -1 and
  // ctUnknown.
  APrimaryKey1 = -1;
  APrimaryKey2 = -1;
  ACardType = TCardType::ctUnknown;
  TPersonnelCardXTabFX links(nullptr);
  links.OpenByCardString(CardString);
  if (links.Client().IsEmpty()) return false;
  APrimaryKey1 = links.Properties().GetPrimaryKey(TPrimaryKey::pkFirst);
  // PrimaryKeySet is pksOne for this class, so this branch is not taken and APrimaryKey2 stays -1.
  if (links.PrimaryKeySet() == TCardXTabPrimaryKeySet::pksTwo)
    APrimaryKey2 = links.Properties().GetPrimaryKey(TPrimaryKey::pkSecond);
  ACardType = links.Properties().Type();
  return true;
}

void TPersonnelCardXTabFX::PersonnelCardAdd(TXState& AState, int AUserIDNumber, int FK_Card, int LogNumberAdd) {
  TPersonnelCardXTabFX links(nullptr, &AState);
  links.SetAsInteger(TPersonnelCardXTabDef::UserIDNumber, AUserIDNumber);
  links.Properties().SetFK_Card(FK_Card);
  TBasicClient& client = links.Client();
  client.Open();
  // A row already there for this staff member and card, active or marked, is taken up again. Its
  // create number is replaced and LogNumberDelete is set to NULL, so no second row is inserted.
  // Only the client's current row is edited.
  if (!client.IsEmpty()) {
    client.Edit();
    links.Properties().SetLogNumberCreate(LogNumberAdd);
    client.SetFieldValue(TPersonnelCardXTabDef::LogNumberDelete, db::Value());
    client.ExtApplyUpdates();
    return;
  }
  client.Close();
  links.Reset();
  const String table = links.TableDef()->TableName();
  const String user(TPersonnelCardXTabDef::UserIDNumber);
  const String card(TPersonnelCardXTabDef::FK_Card);
  const String create(TPersonnelCardXTabDef::LogNumberCreate);
  // The insert is a parameterised statement, and each of its three values is bound as an integer
  // by the lambda below.
  links.SQL().Add(u"/*" + links.ClassName() + u".PersonnelCardAdd*/ INSERT INTO " + table + u" (" + user + u"," + card +
                  u"," + create + u") VALUES (:" + user + u",:" + card + u",:" + create + u")");
  const auto bind = [&links](const String& name, int value) {
    db::Param& param = links.ParamByName(name);
    param.type = db::FieldType::kInteger;
    param.value = db::Value::Integer(value);
  };
  bind(user, AUserIDNumber);
  bind(card, FK_Card);
  bind(create, LogNumberAdd);
  links.ExecSQL(false, true);
}

void TPersonnelCardXTabFX::PersonnelCardDelete(TXState& AState, int AUserIDNumber, int FK_Card, int LogNumberDelete) {
  TPersonnelCardXTabFX links(nullptr, &AState);
  links.SetAsInteger(TPersonnelCardXTabDef::UserIDNumber, AUserIDNumber);
  links.Properties().SetFK_Card(FK_Card);
  TBasicClient& client = links.Client();
  client.Open();
  // Only the first row of the pair whose LogNumberDelete is NULL is marked. Rows already marked
  // keep their own delete number, and with no active row nothing is written.
  for (client.First(); !client.Eof(); client.Next()) {
    if (!client.FieldValue(TPersonnelCardXTabDef::LogNumberDelete).IsNull()) continue;
    client.Edit();
    links.Properties().SetLogNumberDelete(LogNumberDelete);
    client.ExtApplyUpdates();
    return;
  }
}

bool TPersonnelCardXTabFX::ActiveLinkValue(StringView AConditionColumn, int AValue, StringView AResultColumn,
                                           int& AResult) {
  TPersonnelCardXTabFX links(nullptr);
  links.SetAsInteger(AConditionColumn, AValue);
  TBasicClient& client = links.Client();
  client.Open();
  // Marked rows are skipped. AResult is written only for the first active row, so on false it
  // keeps whatever the caller had. For example, PersonnelCardAssigned(12, u) looks up FK_Card=12
  // and returns that row's UserIDNumber.
  for (client.First(); !client.Eof(); client.Next()) {
    if (!client.FieldValue(TPersonnelCardXTabDef::LogNumberDelete).IsNull()) continue;
    AResult = static_cast<int>(client.FieldValue(AResultColumn).AsInteger());
    return true;
  }
  return false;
}

bool TPersonnelCardXTabFX::PersonnelCardAssigned(int FK_Card, int& UserIDNumber) {
  return ActiveLinkValue(TPersonnelCardXTabDef::FK_Card, FK_Card, TPersonnelCardXTabDef::UserIDNumber, UserIDNumber);
}

bool TPersonnelCardXTabFX::PersonnelCardExists(int AUserIDNumber, int& FK_Card) {
  return ActiveLinkValue(TPersonnelCardXTabDef::UserIDNumber, AUserIDNumber, TPersonnelCardXTabDef::FK_Card, FK_Card);
}

bool TPersonnelCardXTabFX::GetUserInfoFromCard(int FK_Card, TCardType ACardType, String& AUserIDCode,
                                               String& APassword) {
  // The outputs are cleared first, so a miss returns them empty. The join keeps only active links
  // and enabled card types, the two WHERE lines fix the card and its kind, and the first row found
  // is read.
  AUserIDCode.clear();
  APassword.clear();
  TPersonnelCardXTabFX links(nullptr);
  links.SelectSQL().Add(links.LinkSelect(u"SELECT P.UserIDCode,P.Passwd"));
  links.WhereSQL().Add(u"AND PCX." + String(TPersonnelCardXTabDef::FK_Card) + u" = " + IntegerText(FK_Card));
  links.WhereSQL().Add(u"AND CT." + String(TCardTypeDef::Type_) + u" = " + IntegerText(static_cast<int>(ACardType)));
  links.Open();
  if (links.IsEmpty()) return false;
  links.First();
  AUserIDCode = links.FieldByName(TPersonelDef::UserIDCode).AsString();
  APassword = links.FieldByName(TPersonelDef::PASSWD).AsString();
  return true;
}

}  // namespace rt::framework
