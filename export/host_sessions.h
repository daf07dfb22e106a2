#pragma once
// The host's database sessions. A host hands the library its open session in
// the invoice record's 4-byte SessionState field. The library opens such
// sessions for the host and keeps a table of them, so that a reference is
// only ever turned back into a session when the library handed it out and it
// is still open: a zero, stale or foreign value is refused, never followed.

#include <cstdint>

#include "framework/sessions/tx_state.h"

namespace rt::exporting {

// Opens a session on the hotel database and gives its reference: on 32-bit
// builds the session object's address, on 64-bit builds a handle number.
std::uint32_t OpenHostSession();
// Rolls back what the session left open and returns it to the pool. Throws
// for a reference that is not open; the session is closed even when the
// roll-back fails.
void CloseHostSession(std::uint32_t reference);
// The open session of a reference; throws ExportError for any other value.
framework::TXState& ResolveHostSession(std::uint32_t reference);
// Creates the table of open sessions now, so that it outlives the unload.
void PrepareHostSessions() noexcept;
// Closes every session the host left open; the library's unload runs this.
void CloseAllHostSessions() noexcept;

}  // namespace rt::exporting
