#pragma once
// The hotel database's customer maintenance procedures, for the embedded
// database. On SQL Server they are the database's own; SQLite keeps no
// procedures, so these stand-ins are registered with the driver's registry
// of procedures (process-wide, by name) and run their statements on the
// calling session, inside its transaction when it has one (a savepoint),
// else in one of their own. The catalogue lists their parameters, so the
// schema checks find them.
//
//   CopyAttachments @OldCustomerNumber, @NewCustomerNumber
//       every attachment of the old customer is copied (a new Attachment
//       row with the next free number, the same file group) and linked to
//       the new customer.
//   DeleteOldCustomers @DeletedFrom
//       deletes the customers marked as deleted that are no hotel and that
//       neither a transaction nor a room refers to, with their links, mail
//       addresses, attachment links, geographic areas, follow-ups and card
//       links. @DeletedFrom is the program part that asks.
//   DeleteInvalidCustomers
//       the same for customers without any name (first and last name blank).
//
// Both answer with one row: Deleted (the customers deleted),
// TotalRowsAffected (every row deleted, customers included) and TimeSpent
// (the time the deletion took, as a time of day). An input that is not a
// whole number fails as the server's conversion does.

namespace rt::db::hotel {

inline constexpr const char16_t* kCopyAttachments = u"CopyAttachments";
inline constexpr const char16_t* kDeleteOldCustomers = u"DeleteOldCustomers";
inline constexpr const char16_t* kDeleteInvalidCustomers = u"DeleteInvalidCustomers";

// Registers the three procedures (again: replaces them).
void RegisterCustomerProcedures();
// Takes them out of the registry.
void UnregisterCustomerProcedures();

}  // namespace rt::db::hotel
