#pragma once
// Unit BaseCardXTabFX: the base of the record classes of the card link
// tables (a card linked to a staff member, customer, folio or reservation).
// Unlike the other bases it has no table of its own: the record class sets
// its definition after this constructor, so Properties is made on its first
// read, when the definition's key columns are known.

#include <memory>
#include <vector>

#include "framework/data/access/card_xtab_access.h"
#include "framework/queries/ext_query.h"

namespace rt::framework {

class TClientDataSet;

// How many of a link's key columns are worth returning.
enum class TCardXTabPrimaryKeySet : int { pksOne, pksTwo };

// The key values of one link.
struct TCardXTabPrimaryKey {
  int First = 0;
  int Second = 0;
};
using TCardXTabPrimaryKeys = std::vector<TCardXTabPrimaryKey>;

class TBaseCardXTabFX : public TExtQuery {
 public:
  explicit TBaseCardXTabFX(TComponent* AOwner);
  TBaseCardXTabFX(TComponent* AOwner, TXState* AState);
  ~TBaseCardXTabFX() override;

  String ClassName() const override { return u"TBaseCardXTabFX"; }

  // Made over this query on the first read.
  TCardXTabAccess& Properties();

  virtual TCardXTabPrimaryKeySet PrimaryKeySet() const = 0;
  virtual void OpenByPrimaryKey(TClientDataSet& AClientDataset) = 0;
  virtual void OpenByPrimaryKey(const TCardXTabPrimaryKeys& APrimaryKeys) = 0;
  // The links of the card with this text: the select-text hook, a where line
  // on Card's CardString with the text as a parameter, then the client opened.
  virtual void OpenByCardString(StringView CardString);

 protected:
  TBaseCardXTabFX(TComponent* AOwner, TXState* AState, StringView AClassName);
  // Prepares the select text of a card-text search, which must join the
  // table Card; the base only clears the statement parts.
  virtual void PrepareCardStringSelect();

 private:
  std::unique_ptr<TCardXTabAccess> FProperties;
};

}  // namespace rt::framework
