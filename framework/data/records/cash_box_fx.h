#pragma once
// Unit CashBoxFX: the record class of the table CashBox, the cash desks. A
// cash box is never deleted, only marked (MarkAsDeleted); the one named
// "System" is the system's own and is kept out of the lists users choose
// from. Cash-box events are stored as numbers 0 to 10, with an abbreviation
// and a text each.

#include <functional>

#include "framework/data/records/base_cash_box_fx.h"
#include "framework/queries/client/basic_client.h"

namespace rt::framework {

class TCashBoxFX : public TBaseCashBoxFX {
 public:
  explicit TCashBoxFX(TComponent* AOwner);
  TCashBoxFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TCashBoxFX"; }

  // Marks the current row deleted (MarkAsDeleted := the system date and
  // time) on an open dataset that is not at its end; otherwise nothing. Rows
  // are never deleted.
  void Delete() override;

  // --- Select operations: they set the next open's statement parts ---
  // The cash boxes of the departments in the list (integers; an item that is
  // not one fails with EMorvaneException before anything is sent); all for
  // an empty list.
  void SelectForDepartment(StringView APK_DepartmentCSV);
  void SelectSelectable();
  void SelectForEditList();
  void ExcludeSystem();
  void SelectOnlyActive();

  // --- Class operations ---
  // Every cash box, opened once on the default state and kept until the unit
  // ends (see shared_record_list.h); the caller must not free it.
  static TCashBoxFX& Shared();
  // Counts one more opening of the cash box's tray on AState; false when
  // there is no such cash box or the change was not written.
  static bool LogOpenTray(TXState& AState, int ACashBoxId);
  // The key of the cash box named "System"; without one the conversion of
  // NULL fails with EVariantTypeCastError.
  static int GetSystemId();
  // One line "<abbreviation> - <text>" per event, 0 to 10, each ended by CR LF.
  static String GetCashBoxEventListAbbTextCR_FMT();
  // The abbreviation of the event number in AValue; AValue itself when it is
  // no number, below 0 or above the last event.
  static String GetCashBoxEventAbb(StringView AValue);

  // Where the system date and time come from for Delete. By default the
  // server's clock on the record's state; the hotel settings put their
  // system date here.
  using TSystemDateTimeSource = std::function<db::TDateTime(TCashBoxFX& ACashBox)>;
  static void SetSystemDateTimeSource(TSystemDateTimeSource ASource);
};

// The events by number: abbreviation and text.
inline constexpr int kCashBoxEventCount = 11;
extern const char16_t* const kCashBoxEventAbb[kCashBoxEventCount];
extern const char16_t* const kCashBoxEventText[kCashBoxEventCount];

class TCashBoxFXUnitController {
 public:
  // No shared list yet.
  static void Initialization();
  // Frees the shared list.
  static void Finalization();
};

}  // namespace rt::framework
