#pragma once
// The pattern every record class's base follows (TBaseCashBoxFX and the
// others): a table-bound query that carries its table's definition and owns
// a typed access object over itself in its public field Properties.
//
// Construction binds the state (the given one, else the default state),
// gives the query its copy of the table's definition from MorvaneDef, then
// creates Properties. Destruction frees Properties first (a member goes
// before the query it reaches), then the query.

#include <memory>

#include "framework/data/morvane_fx.h"
#include "framework/queries/ext_query.h"

namespace rt::framework {

template <class AccessT>
class TBaseRecordFX : public TExtQuery {
 public:
  std::unique_ptr<AccessT> Properties;

 protected:
  // AClassName names the component (the constructor cannot ask the virtual
  // ClassName yet); generated statements name the class through ClassName.
  TBaseRecordFX(TComponent* AOwner, TXState* AState, StringView AClassName, TMorvaneTable ATable)
      : TExtQuery(AOwner, AState, AClassName) {
    SetTableDef(&MorvaneDef().Items(static_cast<int>(ATable)));
    Properties = std::make_unique<AccessT>(*this);
  }
};

}  // namespace rt::framework
