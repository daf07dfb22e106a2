#pragma once
// Unit OCR: the names of the payment reference layouts a hotel can choose for
// the references printed on its bills, by index as the hotel's setting
// stores it. Only the names live here; how a layout makes its reference is
// the bill printing's.

#include "platform/text.h"

namespace rt::framework {

inline constexpr int kOCRLayoutCount = 19;

// The display name of layout 0 to 18 ("<None>" for 0); empty for any other
// index.
StringView OCRLayoutName(int AIndex);

}  // namespace rt::framework
