/*
 * CurrentEnv gives the innermost ScopedEnv's environment, or else the system's; each ScopedEnv
 * restores its predecessor when destroyed.
 */
#include "platform/env.h"

namespace rt::platform {
namespace {
Env* g_override = nullptr;
}  // namespace

Env& CurrentEnv() { return g_override != nullptr ? *g_override : SystemEnv(); }

ScopedEnv::ScopedEnv(Env& env) : previous_(g_override) { g_override = &env; }
ScopedEnv::~ScopedEnv() { g_override = previous_; }

}  // namespace rt::platform
