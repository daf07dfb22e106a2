#pragma once
// Unit MailAddressesFX: the record class of the table MailAddresses, the
// customers' e-mail addresses by kind, at most one per customer and kind.
// Addresses from callers are bound as parameters.

#include <cstdint>

#include "framework/data/records/base_mail_addresses_fx.h"

namespace rt::framework {

// Unit CustomerTL's kinds of mail address; MailAddressType stores the ordinal.
enum class TMailAddressType : std::uint8_t {
  maDefaultMail,
  maPrivateMail,
  maInvoiceMail,
  maVoucherMail,
  maDirectMail,
  maConfirmationMail,
  maAutoMail1,
  maAutoMail2,
};

class TMailAddressesFX : public TBaseMailAddressesFX {
 public:
  explicit TMailAddressesFX(TComponent* AOwner);
  TMailAddressesFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TMailAddressesFX"; }

  // Stores aContents as the customer's address of that kind on aState:
  // changes a stored row, removes it for empty contents, adds one when the
  // customer has none; nothing when both are empty.
  static void Save(TXState& aState, int aCustomerNumber, TMailAddressType aMailAddressType, StringView aContents);
  // The customer's address of that kind, else its default address, else empty.
  static String GetMailAddress(int aCustomerNumber, TMailAddressType aMailAddressType);
  // Whether some customer has AEmailAddress as its default address.
  static bool CheckEmailAddressExists(StringView AEmailAddress);
  // The customer whose default address it is, or -1.
  static int GetCustomerNumberFromEmailAddress(StringView AEmailAddress);
};

}  // namespace rt::framework
