#pragma once
// Unit BaseCustomerFX: the base of the record class of the table Customer,
// with its columns in Properties (TCustomerAccess).

#include "framework/data/access/customer_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBaseCustomerFX : public TBaseRecordFX<TCustomerAccess> {
 public:
  explicit TBaseCustomerFX(TComponent* AOwner);
  TBaseCustomerFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBaseCustomerFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBaseCustomerFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
