#pragma once
// Unit PersonnelCardXTabFX: the record class of the table PersonnelCardXTab,
// which links a staff member's login card to the staff member. A link is
// active while its LogNumberDelete is NULL; links are never deleted, only
// marked.
//
// The card login reads a staff member's stored password through
// GetUserInfoFromCard. The password goes to its caller only: no statement,
// message or exception text of this class carries it.

#include "framework/data/records/base_card_xtab_fx.h"

namespace rt::framework {

class TPersonnelCardXTabFX : public TBaseCardXTabFX {
 public:
  explicit TPersonnelCardXTabFX(TComponent* AOwner);
  TPersonnelCardXTabFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TPersonnelCardXTabFX"; }

  TCardXTabPrimaryKeySet PrimaryKeySet() const override { return TCardXTabPrimaryKeySet::pksOne; }
  // The active links, with the staff member's login and the card's text and
  // kind, of the staff members whose numbers stand in the first column of
  // AClientDataset's rows; of everybody when it has none. A number that is
  // not an integer fails before anything is sent.
  void OpenByPrimaryKey(TClientDataSet& AClientDataset) override;
  // The same for the staff numbers in the keys' First values.
  void OpenByPrimaryKey(const TCardXTabPrimaryKeys& APrimaryKeys) override;

  // The link of the card with that text: APrimaryKey1 the link's first key
  // (FK_Card), APrimaryKey2 always -1 (one key is worth returning), and the
  // card's kind; false with -1, -1 and ctUnknown when there is none.
  static bool FindByCardString(StringView CardString, int& APrimaryKey1, int& APrimaryKey2, TCardType& ACardType);

  // Links the card to the staff member on AState, or takes up an earlier
  // link of the two again.
  static void PersonnelCardAdd(TXState& AState, int AUserIDNumber, int FK_Card, int LogNumberAdd);
  // Marks the active link of the two as deleted; nothing when there is none.
  static void PersonnelCardDelete(TXState& AState, int AUserIDNumber, int FK_Card, int LogNumberDelete);
  // The staff member whose active link has the card; UserIDNumber is not
  // written when there is none.
  static bool PersonnelCardAssigned(int FK_Card, int& UserIDNumber);
  // The card of the staff member's active link; FK_Card is not written when
  // there is none.
  static bool PersonnelCardExists(int AUserIDNumber, int& FK_Card);
  // The login and stored password of the staff member whose active link has
  // the card, when the card is of kind ACardType and its kind enabled; both
  // empty and false otherwise.
  static bool GetUserInfoFromCard(int FK_Card, TCardType ACardType, String& AUserIDCode, String& APassword);

 protected:
  // A card-text search joins Card through the links' select text.
  void PrepareCardStringSelect() override;

 private:
  // The select text of the links with staff and card, with that column list.
  String LinkSelect(StringView AColumns) const;
  void OpenForUsers(const std::vector<int>& AUserIDNumbers);
  // Opens the client on the links of the condition's column and value; the
  // first active one's value of AResultColumn.
  static bool ActiveLinkValue(StringView AConditionColumn, int AValue, StringView AResultColumn, int& AResult);
};

}  // namespace rt::framework
