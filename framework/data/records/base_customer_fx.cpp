/*
 * Constructors of the Customer record base: both public forms forward to the protected one with
 * this class's own name, and the owner-only form passes a null state.
 */
#include "framework/data/records/base_customer_fx.h"

namespace rt::framework {

TBaseCustomerFX::TBaseCustomerFX(TComponent* AOwner) : TBaseCustomerFX(AOwner, nullptr, u"TBaseCustomerFX") {}

TBaseCustomerFX::TBaseCustomerFX(TComponent* AOwner, TXState* AState)
    : TBaseCustomerFX(AOwner, AState, u"TBaseCustomerFX") {}

// Binds the query to the Customer entry of the table definitions.
TBaseCustomerFX::TBaseCustomerFX(TComponent* AOwner, TXState* AState, StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::Customer) {}

}  // namespace rt::framework
