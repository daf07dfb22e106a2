#pragma once
// Unit BaseIdentityFieldsFX: the base of the record class of the table IdentityFields,
// with its columns in Properties (TIdentityFieldsAccess).

#include "framework/data/access/identity_fields_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBaseIdentityFieldsFX : public TBaseRecordFX<TIdentityFieldsAccess> {
 public:
  explicit TBaseIdentityFieldsFX(TComponent* AOwner);
  TBaseIdentityFieldsFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBaseIdentityFieldsFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBaseIdentityFieldsFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
