#include "framework/framework_units.h"

#include "db/drivers.h"
#include "framework/data/folio_kl.h"
#include "framework/data/identity/identity_fx.h"
#include "framework/data/morvane_fx.h"
#include "framework/data/records/cash_box_fx.h"
#include "framework/data/records/customer_fx.h"
#include "framework/data/records/departments/department_fx.h"
#include "framework/data/records/login_smx.h"
#include "framework/data/records/lookups/country_fx.h"
#include "framework/data/records/lookups/project_codes_fx.h"
#include "framework/data/records/personnel/personel_access_fx.h"
#include "framework/data/records/personnel/personnel_fx.h"
#include "framework/data/records/terminal_fx.h"
#include "framework/data/reports/cash_box_journal.h"
#include "framework/data/settings/catalogue/setting_declarations.h"
#include "framework/data/settings/hotel_setup_fx.h"
#include "framework/data/settings/hotel_setup_mx.h"
#include "framework/queries/data_components.h"
#include "framework/queries/schema/data_set_cl.h"
#include "framework/sessions/poolable.h"
#include "framework/util/broadcaster.h"
#include "framework/util/color_cl.h"
#include "framework/util/date_time_formats.h"
#include "framework/util/file_cl.h"
#include "framework/util/file_log.h"
#include "framework/util/notification.h"
#include "framework/util/translation_tl.h"

namespace rt::framework {

namespace {

// SystemKL's text tables are the built-in language's constants, and BaseX
// has nothing to set up: both keep their places in the order.
void Nothing() {}

// The session adapter's unit chooses the machine's SQL Server client driver.
void DbAdaptDBXStart() { db::ChooseSqlServerDriver(); }
void DbAdaptDBXStop() { db::ForgetSqlServerDriver(); }

// HotelSetupMX's unit carries the settings record class's unit variables
// too (the row lock's query and the remembered system date).
void HotelSetupMXStart() {
  THotelSetupFXUnitController::Initialization();
  THotelSetupMXUnitController::Initialization();
}
void HotelSetupMXStop() {
  THotelSetupMXUnitController::Finalization();
  THotelSetupFXUnitController::Finalization();
}

// The cash boxes' unit carries their journal report too (the database
// functions its statement calls, for the embedded database).
void CashBoxFXStart() {
  TCashBoxFXUnitController::Initialization();
  TCashBoxJournalUnitController::Initialization();
}
void CashBoxFXStop() {
  TCashBoxJournalUnitController::Finalization();
  TCashBoxFXUnitController::Finalization();
}

}  // namespace

TUnitStartup& FrameworkUnits() {
  // In start-up order; units join this list at their place as they are built.
  static TUnitStartup units = [] {
    // Storage the units' shut-down touches is made before the list, so it is
    // destroyed only after the list has stopped.
    TFileCL::ClearCaches();
    DateTimeFormats();
    TCashBoxFX::SetSystemDateTimeSource(nullptr);
    // The database layer's own state: pooled states close through it when
    // the Poolable unit stops.
    db::PrepareDatabaseLayer();
    return TUnitStartup({
        {u"FileCL", &TFileCL::ClearCaches, &TFileCL::ClearCaches},
        {u"DateTimeTL", &TDateTimeTLUnitController::Initialization, &TDateTimeTLUnitController::Finalization},
        {u"FileLog", &TFileLogUnitController::Initialization, &TFileLogUnitController::Finalization},
        {u"Poolable", &TPoolableUnitController::Initialization, &TPoolableUnitController::Finalization},
        {u"MorvaneBroadcaster", &TMorvaneBroadcasterUnitController::Initialization,
         &TMorvaneBroadcasterUnitController::Finalization},
        {u"SystemKL", &Nothing, &Nothing},
        {u"DbAdaptDBX", &DbAdaptDBXStart, &DbAdaptDBXStop},
        {u"MorvaneFX", &TMorvaneFXUnitController::Initialization, &TMorvaneFXUnitController::Finalization},
        {u"DataComponents", &TDataComponentsUnitController::Initialization,
         &TDataComponentsUnitController::Finalization},
        {u"TranslationTL", &TTranslationTLUnitController::Initialization, &TTranslationTLUnitController::Finalization},
        {u"FolioKL", &TFolioKLUnitController::Initialization, &TFolioKLUnitController::Finalization},
        {u"HotelSetupTL", &THotelSetupTLUnitController::Initialization, &THotelSetupTLUnitController::Finalization},
        // The settings' declaration table, checked; what it finds goes to the logs.
        {u"HotelSetupKL", &THotelSetupKLUnitController::Initialization, &THotelSetupKLUnitController::Finalization},
        {u"DataSetCL", &TDataSetCLUnitController::Initialization, &TDataSetCLUnitController::Finalization},
        {u"CustomerFX", &TCustomerFXUnitController::Initialization, &TCustomerFXUnitController::Finalization},
        {u"HotelSetupMX", &HotelSetupMXStart, &HotelSetupMXStop},
        {u"PersonnelFX", &TPersonnelFXUnitController::Initialization, &TPersonnelFXUnitController::Finalization},
        {u"PersonelAccessFX", &TPersonelAccessFXUnitController::Initialization,
         &TPersonelAccessFXUnitController::Finalization},
        {u"DepartmentFX", &TDepartmentFXUnitController::Initialization, &TDepartmentFXUnitController::Finalization},
        {u"CashBoxFX", &CashBoxFXStart, &CashBoxFXStop},
        // Its reconnect check is the first listener, and makes the broadcaster.
        {u"TerminalFX", &TTerminalFXUnitController::Initialization, &TTerminalFXUnitController::Finalization},
        {u"ColorCL", &TColorCLUnitController::Initialization, &TColorCLUnitController::Finalization},
        {u"IdentityFX", &TIdentityFXUnitController::Initialization, &TIdentityFXUnitController::Finalization},
        {u"ProjectCodesFX", &TProjectCodesFXUnitController::Initialization,
         &TProjectCodesFXUnitController::Finalization},
        {u"CountryFX", &TCountryFXUnitController::Initialization, &TCountryFXUnitController::Finalization},
        {u"NotificationSMX", &TNotificationSMXUnitController::Initialization,
         &TNotificationSMXUnitController::Finalization},
        {u"LoginSMX", &TLoginSMXUnitController::Initialization, &TLoginSMXUnitController::Finalization},
        {u"BaseX", &Nothing, &Nothing},
    });
  }();
  return units;
}

}  // namespace rt::framework
