#pragma once
// Stored-procedure helpers: whether the database has a procedure, and
// whether a procedure has a parameter, asked of the server's catalogue.

#include "platform/text.h"

namespace rt::framework {

class TXState;

class TStoredProcCL {
 public:
  // On AState (the shared default state when none). An empty name is false
  // without asking.
  static bool StoredProcExists(TXState* AState, const String& AStoredProcName);
  // The parameter is named without its "@": "Id" finds @Id. Empty names are
  // false without asking.
  static bool CheckIfParameterExists(TXState* AState, const String& AStoredProcName, const String& AParameterName);
};

}  // namespace rt::framework
