#pragma once
// Unit BaseCountriesFX: the base of the record class of the table Countries,
// with its columns in Properties (TCountriesAccess).

#include "framework/data/access/countries_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBaseCountriesFX : public TBaseRecordFX<TCountriesAccess> {
 public:
  explicit TBaseCountriesFX(TComponent* AOwner);
  TBaseCountriesFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBaseCountriesFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBaseCountriesFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
