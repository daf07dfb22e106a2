#pragma once
// Unit ProjectCodesFX: the record class of the table ProjectCodes, the
// project codes bookings can carry, and the owner-drawn combo box that
// offers them: each item shows its project's colour and name.

#include "framework/data/records/base_project_codes_fx.h"
#include "framework/data/records/lookups/combo_box.h"

namespace rt::framework {

// The item object of a project in the combo box.
class TProjectObject : public TComponent {
 public:
  explicit TProjectObject(TComponent* AOwner) : TComponent(AOwner) {}
  String ClassName() const override { return u"TProjectObject"; }

  int ProjectColor = 0;
  String ProjectName;
  int ProjectNumberPK = 0;
};

class TProjectCodesFX : public TBaseProjectCodesFX {
 public:
  // The first item of the combo box: a booking without a project.
  static constexpr const char16_t* kNoProject = u"No project";

  explicit TProjectCodesFX(TComponent* AOwner);
  TProjectCodesFX(TComponent* AOwner, TXState* AState);
  ~TProjectCodesFX() override;

  String ClassName() const override { return u"TProjectCodesFX"; }

  // Every project code (aDate does not narrow the list).
  void GetActiveProject(db::TDateTime aDate);

  // A new row of the client gets the next project-code number of all
  // hotels (drawn on this record's state), period 0 and the system date as
  // both dates.
  void ClientObserverUpdate(TakObserver& Sender, int Msg, void* Data) override;

  // Every project code, opened once on the default state and kept until the
  // unit ends; the caller must not free it.
  static TProjectCodesFX& Shared();
  // "No project" first, then per project code an item whose text is its
  // colour in decimal and whose object (owned by the box) is the project.
  static void SetupProjectCombo(TComboBox& aCombobox);
  // Paints item Index of Control on its canvas; nothing without a canvas.
  static void ProjectComboBoxDrawItem(TComboBox& Control, int Index, const TRect& Rect, TOwnerDrawState State,
                                      int FontSize);
};

class TProjectCodesFXUnitController {
 public:
  // No shared list yet.
  static void Initialization();
  // Frees the shared list.
  static void Finalization();
};

}  // namespace rt::framework
