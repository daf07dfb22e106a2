#include "export/host_sessions.h"

#include <cstdio>
#include <map>
#include <string>

#include "export/export_error.h"

namespace rt::exporting {
namespace {

// The name the host's sessions carry in the state collection.
constexpr char16_t kHostSessionName[] = u"NightAuditHostSession";

// Created with the library's lifetime object (PrepareHostSessions), so that
// it is destroyed only after the unload has closed what the host left open.
std::map<std::uint32_t, framework::TXState*>& OpenSessions() {
  static std::map<std::uint32_t, framework::TXState*> sessions;
  return sessions;
}

std::uint32_t NewReference(framework::TXState& state) {
  auto& sessions = OpenSessions();
  if constexpr (sizeof(void*) == 4) {
    // The address itself, as the host record's Reference field holds it.
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&state));
  } else {
    static std::uint32_t last = 0;
    do {
      ++last;
    } while (last == 0 || sessions.count(last) != 0);
    return last;
  }
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

std::uint32_t OpenHostSession() {
  framework::TXState& state = framework::TXState::Get(kHostSessionName);
  try {
    const std::uint32_t reference = NewReference(state);
    OpenSessions().emplace(reference, &state);
    return reference;
  } catch (...) {
    framework::TXState::Drop(&state, false);
    throw;
  }
}

framework::TXState& ResolveHostSession(std::uint32_t reference) {
  if (reference == 0) throw ExportError("The invoice record holds no session state");
  const auto& sessions = OpenSessions();
  const auto found = sessions.find(reference);
  if (found == sessions.end()) {
    throw ExportError("The session state " + Hex(reference) + " is not a session the library opened, or it is closed");
  }
  return *found->second;
}

void CloseHostSession(std::uint32_t reference) {
  framework::TXState& state = ResolveHostSession(reference);
  OpenSessions().erase(reference);
  framework::TXState::Drop(&state, false);
}

void PrepareHostSessions() noexcept { OpenSessions(); }

void CloseAllHostSessions() noexcept {
  auto& sessions = OpenSessions();
  while (!sessions.empty()) {
    framework::TXState* state = sessions.begin()->second;
    sessions.erase(sessions.begin());
    try {
      framework::TXState::Drop(state, false);
    } catch (...) {
      // The pool closes it at its own shut-down.
    }
  }
}

}  // namespace rt::exporting
