/*
 * Constructors of the MailAddresses record base; the public forms pass this class's name and their
 * state, null if absent, to the protected one.
 */
#include "framework/data/records/base_mail_addresses_fx.h"

namespace rt::framework {

TBaseMailAddressesFX::TBaseMailAddressesFX(TComponent* AOwner)
    : TBaseMailAddressesFX(AOwner, nullptr, u"TBaseMailAddressesFX") {}

TBaseMailAddressesFX::TBaseMailAddressesFX(TComponent* AOwner, TXState* AState)
    : TBaseMailAddressesFX(AOwner, AState, u"TBaseMailAddressesFX") {}

// Picks the MailAddresses table definition.
TBaseMailAddressesFX::TBaseMailAddressesFX(TComponent* AOwner, TXState* AState, StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::MailAddresses) {}

}  // namespace rt::framework
