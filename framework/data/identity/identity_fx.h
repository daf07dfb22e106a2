#pragma once
// Unit IdentityFX: the framework's access to the hotel database's counters
// (IdentityFields, the bill and invoice series also in IdentityInvoice). A
// number is drawn through the database's procedure GetNextNumber, which
// increments a counter and gives the new number; this unit builds the call,
// creates missing counters and lists the bill series per department.

#include "framework/data/records/base_identity_fields_fx.h"
#include "framework/queries/ext_stored_proc.h"
#include "framework/util/identity_type.h"

namespace rt::framework {

class TIdentityFX : public TBaseIdentityFieldsFX {
 public:
  static constexpr const char16_t* kClassName = u"TIdentityFX";
  static constexpr const char16_t* kGetNextNumber = u"GetNextNumber";
  // The reserved state CreateIdentity takes when given none.
  static constexpr const char16_t* kCreateIdentityState = u"TIdentityFX.CreateIdentity Stateless";

  explicit TIdentityFX(TComponent* AOwner);
  TIdentityFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return kClassName; }

  // The stored procedure follows the query's state.
  void SetState(TXState* Value) override;

  // The procedure object for GetNextNumber, owned by the query.
  TExtStoredProc& NextSP() { return *FNextSP; }
  // 3, 4 or 5: the arguments the statement of SelectNext passes on.
  int NextParamCount() const { return FNextParamCount; }

  // --- Selections ---
  // Prepares the statement that draws a number through SQL: with
  // SepEcoDep the hotel and the department are passed (5), else with Domino
  // the hotel (4), else neither (3). Metadata retrieval is off.
  void SelectNext(bool SepEcoDep, bool Domino);
  // The counters of the series overview: the bill and invoice series of
  // IdentityInvoice, the cancellation and reservation series and the gift
  // certificates of IdentityFields, with their hotel's name and number. The
  // set does not change the statement.
  void SelectIdentity(const TIdentityTypeSet& AIdentityTypeSet);

  // --- Class operations ---
  // The next number of a counter, through the unit's shared procedure
  // object. That object is made on the first call's state; a later call on
  // another state binds it to that one, so a number is always drawn on (and
  // inside the transaction of) the state given.
  static int NightAuditGetNextNumber(TXState* AState, TIdentityType TheTable, int Increase, int AHotelCustomerNumber);
  // As NightAuditGetNextNumber; the state is required. The department and
  // the date are not passed on.
  static int GetNext(TIdentityType AIdentityType, int AIncrease, int AHotelCustomerNumber, int ALoginPkDepartment,
                     db::TDateTime AChangeDate, TXState* AState);
  // Whether the counter of that hotel customer has a row (read on the
  // default state).
  static bool IdentityExists(TIdentityType AIdentityType, int AHotelCustomerNumber);
  // Inserts the counter row (no department, changed now) on AState, else on
  // the reserved state kCreateIdentityState, which is dropped at the end
  // (committed when the row went in).
  static void CreateIdentity(TIdentityType AIdentityType, int AHotelCustomerNumber, int AStartFrom, TXState* AState);
  // Creates the counter, starting at 1, when it is missing, then draws the
  // next number of it (step 1) on AState.
  static int GetNextAutoCreate(TIdentityType AIdentityType, int AHotelCustomerNumber, TXState* AState);
  // The departments that have a bill series of their own, comma-separated
  // in row order, when the economy is separated by staff department and the
  // database serves one hotel; else empty. The counter rows are read once
  // (the unit's shared instance). The argument does not change the result.
  static String SeriesCSV(TIdentityType AIdentityType);

 private:
  TExtStoredProc* FNextSP = nullptr;  // owned as a component of the query
  int FNextParamCount = 3;
};

// Unit IdentityFX's start and end: the shared procedure object and the
// shared counter list are none at start (the embedded database's counter
// procedure is registered then too); the end unprepares, closes and frees
// the procedure object and frees the list.
class TIdentityFXUnitController {
 public:
  static void Initialization();
  static void Finalization();
};

}  // namespace rt::framework
