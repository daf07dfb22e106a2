/*
 * Reads and writes customers' e-mail addresses through short-lived record instances, each opened
 * on the caller's state or on the default one. Save first reads the stored row and then chooses
 * between change, delete and insert. The lookups filter by customer, or by address and kind, and
 * then either walk the result or test it for rows.
 */
#include "framework/data/records/lookups/mail_addresses_fx.h"

#include <optional>

#include "framework/queries/client/basic_client.h"

namespace rt::framework {

namespace {

int Ordinal(TMailAddressType AType) { return static_cast<int>(AType); }

// The key conditions of one customer's address of one kind.
void SetKey(TMailAddressesFX& AQuery, int ACustomerNumber, TMailAddressType AType) {
  AQuery.Properties->SetCustomerNumber(ACustomerNumber);
  AQuery.Properties->SetMailAddressType(Ordinal(AType));
}

}  // namespace

TMailAddressesFX::TMailAddressesFX(TComponent* AOwner) : TMailAddressesFX(AOwner, nullptr) {}

TMailAddressesFX::TMailAddressesFX(TComponent* AOwner, TXState* AState)
    : TBaseMailAddressesFX(AOwner, AState, u"TMailAddressesFX") {}

void TMailAddressesFX::Save(TXState& aState, int aCustomerNumber, TMailAddressType aMailAddressType,
                            StringView aContents) {
  // Unset means there is no row. An empty string means a row exists but holds no address.
  std::optional<String> stored;
  {
    // The reading instance ends with this block, before the writing instance is made.
    TMailAddressesFX current(nullptr, &aState);
    SetKey(current, aCustomerNumber, aMailAddressType);
    TBasicClient& rows = current.Client();
    rows.Open();
    if (!rows.IsEmpty()) stored = rows.FieldValue(TMailAddressesDef::MailAddress).AsString();
  }
  TMailAddressesFX write(nullptr, &aState);
  if (stored && !stored->empty()) {
    SetKey(write, aCustomerNumber, aMailAddressType);
    if (aContents.empty()) {
      write.Delete();
    } else {
      write.Edit();
      write.Properties->SetMailAddress(aContents);
    }
  } else if (aContents.empty()) {
    return;
  } else if (stored) {
    // An empty row is filled in rather than joined by a second row of the
    // same kind.
    SetKey(write, aCustomerNumber, aMailAddressType);
    write.Edit();
    write.Properties->SetMailAddress(aContents);
  } else {
    // Insert comes before the key here, so the key values are written into the new row instead of
    // picking an existing one.
    write.Insert();
    SetKey(write, aCustomerNumber, aMailAddressType);
    write.Properties->SetMailAddress(aContents);
  }
  write.ExecSQL(false, true);
}

String TMailAddressesFX::GetMailAddress(int aCustomerNumber, TMailAddressType aMailAddressType) {
  TMailAddressesFX addresses(nullptr);
  addresses.Properties->SetCustomerNumber(aCustomerNumber);
  TBasicClient& rows = addresses.Client();
  rows.Open();
  String fallback;
  // The first row of the asked kind is returned at once. The first non-empty default-kind address
  // is kept only in case no such row follows. Example: with rows default "A" and invoice "B",
  // asking for invoice gives "B" and asking for voucher gives "A".
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const db::Value type = rows.FieldValue(TMailAddressesDef::MailAddressType);
    const db::Value address = rows.FieldValue(TMailAddressesDef::MailAddress);
    if (type.IsNull() || address.IsNull() || address.AsString().empty()) continue;
    if (type.AsInteger() == Ordinal(aMailAddressType)) return address.AsString();
    if (type.AsInteger() == Ordinal(TMailAddressType::maDefaultMail) && fallback.empty()) fallback = address.AsString();
  }
  return fallback;
}

bool TMailAddressesFX::CheckEmailAddressExists(StringView AEmailAddress) {
  TMailAddressesFX addresses(nullptr);
  // Only default-kind rows are matched, so an address stored only under another kind counts as
  // absent.
  addresses.Properties->SetMailAddress(AEmailAddress);
  addresses.Properties->SetMailAddressType(Ordinal(TMailAddressType::maDefaultMail));
  addresses.Open();
  return !addresses.IsEmpty();
}

int TMailAddressesFX::GetCustomerNumberFromEmailAddress(StringView AEmailAddress) {
  TMailAddressesFX addresses(nullptr);
  addresses.Properties->SetMailAddress(AEmailAddress);
  addresses.Properties->SetMailAddressType(Ordinal(TMailAddressType::maDefaultMail));
  addresses.Open();
  if (addresses.IsEmpty()) return -1;
  return addresses.Properties->CustomerNumber();
}

}  // namespace rt::framework
