/*
 * Defines every TTerminalsAccess getter and setter, each forwarding to the owning query by column
 * name.
 */
#include "framework/data/access/terminals_access.h"

namespace rt::framework {

RT_ACCESS_Terminals(RT_ACCESS_DEFINE, TTerminalsAccess, TTerminalsDef)

}  // namespace rt::framework
