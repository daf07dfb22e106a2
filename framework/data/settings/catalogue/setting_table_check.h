#pragma once
// The start-up check of the declaration table (its steps 1 to 3), on any
// table, so that a table with faults can be checked too.

#include <vector>

#include "framework/data/settings/catalogue/setting_declarations.h"
#include "framework/data/settings/catalogue/setting_key_index.h"
#include "platform/text.h"

namespace rt::framework {

// 1. A row whose SettingType is not its position:
//    "HotelSetupKL (<member of SettingType>) <> HotelSetupTL (<member of the position>)".
// 2. An empty SearchKey becomes the position's member name less "hs"; every
//    Loaded becomes -1.
// 3. Every pair of rows i before j that declare the same SettingType or whose
//    keys are equal once trimmed, ignoring letter case:
//    "HotelSetupKL.initialization: A setting is present twice!", two carriage
//    returns, key of i, " = ", key of j.
// Gives the problems in that order, pairs ordered by i, then j, as a walk
// over every pair would find them. `keys` is filled with every key, the
// first row of each.
std::vector<String> CompleteAndCheckSettingTable(std::vector<TSettingRecord>& rows, TSettingKeyIndex& keys);

// The two findings' texts.
String SettingPositionMismatchText(TSetting declared, TSetting position);
String SettingPresentTwiceText(StringView keyOfFirst, StringView keyOfSecond);

}  // namespace rt::framework
