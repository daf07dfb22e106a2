/*
 * Constructors of the Countries record base: the public ones delegate with the name
 * TBaseCountriesFX, and the protected one binds the query to the Countries table.
 */
#include "framework/data/records/base_countries_fx.h"

namespace rt::framework {

TBaseCountriesFX::TBaseCountriesFX(TComponent* AOwner) : TBaseCountriesFX(AOwner, nullptr, u"TBaseCountriesFX") {}

TBaseCountriesFX::TBaseCountriesFX(TComponent* AOwner, TXState* AState)
    : TBaseCountriesFX(AOwner, AState, u"TBaseCountriesFX") {}

TBaseCountriesFX::TBaseCountriesFX(TComponent* AOwner, TXState* AState, StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::Countries) {}

}  // namespace rt::framework
