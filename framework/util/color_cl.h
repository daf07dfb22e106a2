#pragma once
// Colours of the booking plans. A colour is a 24-bit number with red in the
// low byte and blue in the high byte (0x0000FF is red, 0x800000 navy).

#include <cstdint>

#include "framework/util/base_cl.h"
#include "framework/util/system_types.h"
#include "platform/env.h"
#include "platform/text.h"

namespace rt::framework {

using TColor = std::uint32_t;

struct TPoint {
  int x = 0;
  int y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// A bitmap's size in pixels.
struct TBitmapSize {
  int width = 0;
  int height = 0;
};

class TColorCL : public TBaseCL {
 public:
  static constexpr TColor clBlack = 0x000000;
  static constexpr TColor clWhite = 0xFFFFFF;

  static TColor ResCol(TDot dot);    // a cell's background
  static TColor ResColFG(TDot dot);  // a cell's text
  static TColor ReservationStatusToColor(TReservationStatus status);
  static String DotToString(TDot dot);

  // White on dark colours (red + green + blue below 384), black on light ones.
  static TColor GetContrastingColor(TColor color);
  // Each byte less byte * percent / 100, rounded; not below 0.
  static TColor Darker(TColor color, std::uint8_t percent);
  // Each byte plus (255 - byte) * percent / 100, rounded; not above 255.
  static TColor Lighter(TColor color, std::uint8_t percent);

  // "RRGGBB" in upper-case hexadecimal.
  static String TColorToHex(TColor color);
  static bool HexToTColorConvertable(StringView text);
  // The colour of an "RRGGBB" text; throws EMorvaneException for any other text.
  static TColor HexToTColor(StringView text);

  // The top-left point that centres the bitmap in the rectangle, not below 0.
  static TPoint CenterBitmap(TBitmapSize bitmap, const TRect& rect);

  // The desktop's window frame and caption sizes, as read when the unit
  // started (all 0 before, and where there are no windows).
  static platform::WindowFrameMetrics FrameMetrics();
};

class TColorCLUnitController {
 public:
  static void Initialization();  // reads the system metrics
  static void Finalization();
};

}  // namespace rt::framework
