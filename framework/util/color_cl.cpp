/*
 * Maps booking-plan dots and reservation statuses to fixed colours, converts colours to and from
 * six-digit hexadecimal text, makes them darker or lighter, and centres bitmaps in rectangles.
 * Colours are split into three bytes by Byte and rebuilt by FromBytes, so every byte-wise
 * operation keeps red in the low byte. The window frame metrics are copied in by the unit
 * controller's Initialization and cleared by Finalization. FrameMetrics only returns that copy, so
 * it reads zeros before start-up and after shut-down.
 */
#include "framework/util/color_cl.h"

#include <algorithm>
#include <cmath>

#include "framework/util/morvane_exception.h"

namespace rt::framework {
namespace {

// Returned by value from FrameMetrics. It holds zeros until Initialization runs and again after
// Finalization.
platform::WindowFrameMetrics g_frameMetrics;

// Index 0 is red, 1 green and 2 blue; for example, index 1 of 0x40C0FF gives 0xC0.
unsigned Byte(TColor color, int index) { return (color >> (8 * index)) & 0xFFu; }

// Each argument must be at most 255, or it spills into the next byte; every caller in this file
// keeps them in that range.
TColor FromBytes(unsigned red, unsigned green, unsigned blue) { return red | (green << 8) | (blue << 16); }

// Nearest integer, ties to even, as the host platform rounds.
unsigned Scaled(unsigned value, unsigned percent) {
  // The product is at most 255 * 255, far below unsigned overflow. For example, 5 at 50 percent is
  // 2.5, which rounds to 2.
  return static_cast<unsigned>(std::nearbyint(static_cast<double>(value * percent) / 100.0));
}

// Gives -1 for anything that is not a hexadecimal digit in either case; HexToTColorConvertable
// rejects text on that value.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

// Several dots share a colour through grouped cases. A value outside the listed enumerators leaves
// the switch and gets black.
TColor TColorCL::ResCol(TDot dot) {
  switch (dot) {
    case TDot::dotFree: return 0x000000;
    case TDot::dotDeparture:
    case TDot::dotOutOfHouse: return 0x40C0FF;
    case TDot::dotTentative: return 0x008000;
    case TDot::dotWaitinglist:
    case TDot::dotDayroom: return 0x848284;
    case TDot::dotProvisional: return 0x40FF40;
    case TDot::dotConfirmed: return 0x00FFFF;
    case TDot::dotGuaranteed: return 0xC000C0;
    case TDot::dotInhouse: return 0x0000FF;
    case TDot::dotOutOfOrder: return 0xFFBB19;
    case TDot::dotLinkedHall: return 0x808080;
    case TDot::dotNotSalable: return 0x577AB9;
    case TDot::dotMarking:
    case TDot::dotMarkingOOO:
    case TDot::dotOutForService: return 0x800000;
  }
  return clBlack;
}

// Pairs with ResCol: black text on the first group of dots, white on the rest, and black for a
// value outside the enumeration.
TColor TColorCL::ResColFG(TDot dot) {
  switch (dot) {
    case TDot::dotFree:
    case TDot::dotDeparture:
    case TDot::dotOutOfHouse:
    case TDot::dotProvisional:
    case TDot::dotConfirmed:
    case TDot::dotOutOfOrder: return clBlack;
    case TDot::dotTentative:
    case TDot::dotWaitinglist:
    case TDot::dotDayroom:
    case TDot::dotGuaranteed:
    case TDot::dotInhouse:
    case TDot::dotLinkedHall:
    case TDot::dotNotSalable:
    case TDot::dotMarking:
    case TDot::dotMarkingOOO:
    case TDot::dotOutForService: return clWhite;
  }
  return clBlack;
}

// Each status has the same value as the matching dot in ResCol, and rsCancelled matches dotFree.
// rsNoShow has a value of its own.
TColor TColorCL::ReservationStatusToColor(TReservationStatus status) {
  switch (status) {
    case TReservationStatus::rsConfirmed: return 0x00FFFF;
    case TReservationStatus::rsProvisional: return 0x40FF40;
    case TReservationStatus::rsGuaranteed: return 0xC000C0;
    case TReservationStatus::rsWaitinglist: return 0x848284;
    case TReservationStatus::rsTentative: return 0x008000;
    case TReservationStatus::rsInhouse: return 0x0000FF;
    case TReservationStatus::rsOutOfHouse: return 0x40C0FF;
    case TReservationStatus::rsNoShow: return 0xFF0000;
    case TReservationStatus::rsCancelled: return 0x000000;
  }
  return clBlack;
}

// dotMarking and dotMarkingOOO share one name. dotFree, dotOutForService, dotNotSalable and
// unlisted values all give "dotUnknown!?".
String TColorCL::DotToString(TDot dot) {
  switch (dot) {
    case TDot::dotDeparture: return u"dotDeparture";
    case TDot::dotTentative: return u"dotTentative";
    case TDot::dotWaitinglist: return u"dotWaitinglist";
    case TDot::dotProvisional: return u"dotProvisional";
    case TDot::dotDayroom: return u"dotDayroom";
    case TDot::dotConfirmed: return u"dotConfirmed";
    case TDot::dotGuaranteed: return u"dotGuaranteed";
    case TDot::dotInhouse: return u"dotInhouse";
    case TDot::dotOutOfOrder: return u"dotOutOfOrder";
    case TDot::dotLinkedHall: return u"dotLinkedHall";
    case TDot::dotOutOfHouse: return u"dotOutOfHouse";
    case TDot::dotMarking:
    case TDot::dotMarkingOOO: return u"dotMarking/OOO";
    case TDot::dotFree:
    case TDot::dotOutForService:
    case TDot::dotNotSalable: break;
  }
  return u"dotUnknown!?";
}

TColor TColorCL::GetContrastingColor(TColor color) {
  // The byte sum ranges from 0 to 765. For example, 0x40C0FF sums to 64 + 192 + 255 = 511, so it
  // gets black.
  return Byte(color, 0) + Byte(color, 1) + Byte(color, 2) < 384 ? clWhite : clBlack;
}

TColor TColorCL::Darker(TColor color, std::uint8_t percent) {
  unsigned bytes[3];
  for (int i = 0; i < 3; ++i) {
    const unsigned b = Byte(color, i);
    const unsigned less = Scaled(b, percent);
    // The clamp keeps the unsigned subtraction from wrapping when percent exceeds 100. For
    // example, byte 192 darker by 25 gives less = 48 and a result of 144.
    bytes[i] = less >= b ? 0 : b - less;
  }
  return FromBytes(bytes[0], bytes[1], bytes[2]);
}

TColor TColorCL::Lighter(TColor color, std::uint8_t percent) {
  unsigned bytes[3];
  for (int i = 0; i < 3; ++i) {
    const unsigned b = Byte(color, i);
    // For example, byte 64 lighter by 50 adds 191 * 50 / 100 = 95.5, rounded to 96, giving 160.
    // The min caps the result when percent exceeds 100.
    bytes[i] = std::min(255u, b + Scaled(255 - b, percent));
  }
  return FromBytes(bytes[0], bytes[1], bytes[2]);
}

String TColorCL::TColorToHex(TColor color) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  String out;
  for (int i = 0; i < 3; ++i) {
    const unsigned b = Byte(color, i);
    // Red is written first, so the text reads RRGGBB although red is the number's low byte; for
    // example, 0x0000FF gives "FF0000".
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

bool TColorCL::HexToTColorConvertable(StringView text) {
  // Requires exactly six characters, each a digit of either case, so a sign, a prefix or a blank
  // fails.
  return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char16_t c) { return HexDigit(c) >= 0; });
}

TColor TColorCL::HexToTColor(StringView text) {
  if (!HexToTColorConvertable(text)) {
    throw EMorvaneException(u"TColorCL", u"HexToTColor", u"'%s' is not a colour of six hexadecimal digits",
                            {String(text)});
  }
  unsigned bytes[3];
  for (std::size_t i = 0; i < 3; ++i) {
    // Character pairs fill red, green and blue in turn, mirroring TColorToHex, so
    // HexToTColor(TColorToHex(c)) gives back any 24-bit c.
    bytes[i] = static_cast<unsigned>(HexDigit(text[2 * i]) * 16 + HexDigit(text[2 * i + 1]));
  }
  return FromBytes(bytes[0], bytes[1], bytes[2]);
}

TPoint TColorCL::CenterBitmap(TBitmapSize bitmap, const TRect& rect) {
  // Integer division truncates; for example, width 10 in a rectangle from 0 to 25 gives x = 7. A
  // coordinate below 0 becomes 0.
  const int x = rect.left + (rect.right - rect.left - bitmap.width) / 2;
  const int y = rect.top + (rect.bottom - rect.top - bitmap.height) / 2;
  return TPoint{std::max(0, x), std::max(0, y)};
}

platform::WindowFrameMetrics TColorCL::FrameMetrics() { return g_frameMetrics; }

// The metrics are read once here; later desktop changes are not seen until Initialization runs
// again.
void TColorCLUnitController::Initialization() { g_frameMetrics = platform::CurrentEnv().FrameMetrics(); }

void TColorCLUnitController::Finalization() { g_frameMetrics = {}; }

}  // namespace rt::framework
