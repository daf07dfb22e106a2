#pragma once
// What loading and unloading the library do for the export module.

namespace rt::exporting {

// Nothing observable: the running sum starts at zero.
void InitializeModule() noexcept;
// Waits 125 ms with window messages flowing, then closes files a host left open.
void FinalizeModule() noexcept;

}  // namespace rt::exporting
