/*
 * Allocates an ODBC handle of a type under its parent, leaving no handle and throwing DbError when
 * allocation fails.
 */
#include "db/odbc/odbc_handle.h"

#include <string>

#include "db/error.h"

namespace rt::db::odbc {

Handle::Handle(SQLSMALLINT type, SQLHANDLE parent, const char* what) : type_(type) {
  if (!Succeeded(Odbc().SQLAllocHandle(type, parent, &handle_))) {
    handle_ = kNoHandle;
    throw DbError(std::string("Cannot allocate an ODBC ") + what + " handle");
  }
}

}  // namespace rt::db::odbc
