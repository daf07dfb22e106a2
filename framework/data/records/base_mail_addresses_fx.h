#pragma once
// Unit BaseMailAddressesFX: the base of the record class of the table MailAddresses,
// with its columns in Properties (TMailAddressesAccess).

#include "framework/data/access/mail_addresses_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBaseMailAddressesFX : public TBaseRecordFX<TMailAddressesAccess> {
 public:
  explicit TBaseMailAddressesFX(TComponent* AOwner);
  TBaseMailAddressesFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBaseMailAddressesFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBaseMailAddressesFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
