#pragma once
// The parts of an owner-drawn combo box that the record classes fill and
// paint, without a window behind them: the items (a text and an object
// each) and the canvas an item is drawn on. A screen hands its own canvas
// in; tests record what is drawn.

#include <cstdint>
#include <vector>

#include "framework/queries/component.h"
#include "framework/util/color_cl.h"
#include "platform/text.h"

namespace rt::framework {

// Where and how an item is drawn.
class TCanvas {
 public:
  virtual ~TCanvas() = default;
  virtual void FillRect(const TRect& ARect, TColor AColor) = 0;
  virtual void SetFontColor(TColor AColor) = 0;
  virtual void SetFontSize(int ASize) = 0;
  // Not TextOut: the Windows headers make that name a macro.
  virtual void TextAt(int X, int Y, StringView AText) = 0;
};

// The item's state as the platform reports it (selected, focused, ...);
// the project list draws every state alike.
using TOwnerDrawState = std::uint32_t;

class TComboBox : public TComponent {
 public:
  struct TItem {
    String Text;
    TComponent* Object = nullptr;  // not owned by the item
  };

  explicit TComboBox(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  String ClassName() const override { return u"TComboBox"; }

  // Empties the list; the item objects the box owns go with their items.
  void Clear();
  void AddItem(StringView AText, TComponent* AObject);
  int Count() const { return static_cast<int>(items_.size()); }
  // Fails with std::out_of_range beyond the list.
  const TItem& Items(int AIndex) const { return items_.at(static_cast<std::size_t>(AIndex)); }

  // The canvas items are drawn on; none until the screen sets one.
  TCanvas* Canvas() const { return canvas_; }
  void SetCanvas(TCanvas* ACanvas) { canvas_ = ACanvas; }

 private:
  std::vector<TItem> items_;
  TCanvas* canvas_ = nullptr;
};

}  // namespace rt::framework
