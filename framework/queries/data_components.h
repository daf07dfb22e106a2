#pragma once
// Unit DataComponents, the query classes' unit: it gives the thread that
// starts the framework COM (apartment-threaded) and takes it back when the
// framework stops. Nothing on platforms without COM.

namespace rt::framework {

class TDataComponentsUnitController {
 public:
  static void Initialization();
  // Undoes the start's COM when it runs on the thread that started it and
  // COM may be called; otherwise the thread keeps COM until it ends.
  static void Finalization();
  // For a stop inside the system loader (a library's unload), where no COM
  // call is allowed: the next Finalization leaves COM alone.
  static void LeaveComToTheThread();
};

}  // namespace rt::framework
