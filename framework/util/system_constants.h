#pragma once
// The framework's text tables. Table order is part of the contract: callers
// index them by ordinal or by position.

#include <array>
#include <span>

#include "framework/util/system_types.h"
#include "platform/text.h"

namespace rt::framework {

StringView ProgramPartText(TProgramPart part);
// ".exe", ".plg", ... (a service is an ".exe").
StringView InstallPackageFileExtension(TInstallPackageFileAttr attr);

// Commands the other programs of the hotel system send to one another.
extern const std::array<StringView, 24> kCommandTexts;
// What is being done to a reservation ("checking in", ...).
extern const std::array<StringView, 11> kReservationActionTexts;
// The kinds of object ("Reservations", "Folios", ...).
extern const std::array<StringView, 7> kObjectKindTexts;
extern const std::array<StringView, 2> kDominoTexts;            // "Domino", ""
extern const std::array<StringView, 3> kAskAlwaysNeverTexts;    // "Ask", "Always", "Never"
extern const std::array<StringView, 3> kLinkKindTexts;          // "None", "Internal", "External"
extern const std::array<StringView, 9> kDocumentDeliveryTexts;  // "None", "Confirmation", ...

// Language-dependent texts; these are the texts of the built-in language.
extern const std::array<StringView, 2> kYesNoTexts;
extern const std::array<StringView, 5> kDocumentKindTexts;           // "Invoice", "Arrival", ...
extern const std::array<StringView, 5> kPostingKindTexts;            // "Payment", "Invoice", ...
extern const std::array<StringView, 5> kShortDocumentKindTexts;      // "Arr", "Dep", ...
extern const std::array<StringView, 2> kShortReservationFolioTexts;  // "Res", "F"

}  // namespace rt::framework
