/*
 * Holds the framework's display text tables, each positioned to match the ordinals of the values
 * that index them. The two lookup functions turn an enum value into its ordinal and read the table
 * with at(), so an ordinal outside the table throws std::out_of_range instead of reading past it.
 */
#include "framework/util/system_constants.h"

namespace rt::framework {
namespace {
// Entry i is the text of TProgramPart ordinal i. The size comes from kProgramPartCount, so a new
// enumerator needs its text added here at the same position.
constexpr std::array<StringView, kProgramPartCount> kProgramPartTexts = {
    u"Marketing",  u"Reception",  u"Cashier", u"Import",    u"Hotel Setup",     u"Management",
    u"All",        u"Component",  u"Reports", u"Interface", u"Selector",        u"WebUpdate",
    u"NightAudit", u"SQLMonitor", u"Unknown", u"PDA",       u"MorvaneNALoader",
};

// ipfaExe and ipfaService both map to ".exe", so the extension alone does not tell these two kinds
// apart.
constexpr std::array<StringView, kInstallPackageFileAttrCount> kExtensions = {
    u".exe", u".plg", u".exe", u".zip", u".dll", u".config", u".bat",
};
}  // namespace

StringView ProgramPartText(TProgramPart part) { return kProgramPartTexts.at(static_cast<std::size_t>(part)); }

StringView InstallPackageFileExtension(TInstallPackageFileAttr attr) {
  return kExtensions.at(static_cast<std::size_t>(attr));
}

// Positions 5 and 12 hold the same text, so that text matches more than one command position.
const std::array<StringView, 24> kCommandTexts = {
    u"Post Stay",
    u"Post Provision",
    u"Open Reservation",
    u"New Reservation",
    u"Refresh Tableplan",
    u"Open Folio",
    u"Open Rooms/Price report",
    u"Open Rooms report",
    u"Open Labels report",
    u"Open NameTags report",
    u"Open registration card report",
    u"Open Firm/day report",
    u"Open Folio",
    u"Open Arrival report",
    u"Open Inhouse report",
    u"Open Departure report",
    u"Open Group report",
    u"Open Booking status report",
    u"Open Occupancy report",
    u"Open Wareplan report",
    u"Open Hall report",
    u"Open Cleaning room report",
    u"Open Products report",
    u"Open Course report",
};

const std::array<StringView, 11> kReservationActionTexts = {
    u"checking in",
    u"checking out",
    u"changing it",
    u"changing the status",
    u"undoing check in",
    u"allocating room to it",
    u"deallocating room from it",
    u"creating it",
    u"changing it's folio",
    u"copying it",
    u"Cancelling it",
};

const std::array<StringView, 7> kObjectKindTexts = {
    u"Reservations", u"Folios", u"FollowUps", u"Products", u"Allotments", u"Customers", u"Attachments",
};

const std::array<StringView, 2> kDominoTexts = {u"Domino", u""};
const std::array<StringView, 3> kAskAlwaysNeverTexts = {u"Ask", u"Always", u"Never"};
const std::array<StringView, 3> kLinkKindTexts = {u"None", u"Internal", u"External"};
const std::array<StringView, 9> kDocumentDeliveryTexts = {
    u"None", u"Confirmation", u"File", u"Fax", u"Email", u"Printed", u"File-link", u"Signature", u"Mail Body",
};

const std::array<StringView, 2> kYesNoTexts = {u"Yes", u"No"};
const std::array<StringView, 5> kDocumentKindTexts = {u"Invoice", u"Arrival", u"Departure", u"Transaction",
                                                      u"Reservation"};
const std::array<StringView, 5> kPostingKindTexts = {u"Payment", u"Invoice", u"Reservation", u"Folio", u"Res"};
const std::array<StringView, 5> kShortDocumentKindTexts = {u"Arr", u"Dep", u"Tr", u"Inv", u"P"};
const std::array<StringView, 2> kShortReservationFolioTexts = {u"Res", u"F"};

}  // namespace rt::framework
