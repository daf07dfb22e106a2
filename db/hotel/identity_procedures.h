#pragma once
// The hotel database's counter procedure, for the embedded database. On SQL
// Server it is the database's own; SQLite keeps no procedures, so this
// stand-in is registered with the driver's registry of procedures
// (process-wide, by name) and runs on the calling session, inside its
// transaction when it has one (a savepoint), else in one of its own.
//
//   GetNextNumber @TableName, @Increase, @Identity OUTPUT,
//                 @HotelCustomerNumber, @LoginPkDepartment, @AChangeDate
//
// Adds @Increase to the counter named @TableName and gives the new number in
// @Identity. The counter is a row of IdentityFields (DBTableName,
// HotelCustomerNumber, FkDepartment); the bill and invoice series
// ("BILLIDENTITY", "INVOICEIDENTITY") are drawn from IdentityInvoice when it
// holds their row. The hotel's own row is taken before the row shared by
// all hotels (-1), the department's before the one of no department (-1);
// NULL or a missing hotel or department is -1. @AChangeDate ("yyyymmdd")
// becomes the row's ChangeDate in IdentityFields.
//
// The increment is written before the number is read, so the session holds
// the database's write lock from the first step: two sessions drawing from
// one counter wait for each other (the session's lock time-out) and never
// get the same number. A counter that does not exist fails; the procedure
// creates none.

namespace rt::db::hotel {

inline constexpr const char16_t* kGetNextNumber = u"GetNextNumber";

// Registers the procedure (again: replaces it).
void RegisterIdentityProcedures();
// Takes it out of the registry.
void UnregisterIdentityProcedures();

}  // namespace rt::db::hotel
