/*
 * Expands the LogMorvane column list in define mode for TLogMorvaneAccess with TLogMorvaneDef.
 */
#include "framework/data/access/log_morvane_access.h"

namespace rt::framework {

RT_ACCESS_LogMorvane(RT_ACCESS_DEFINE, TLogMorvaneAccess, TLogMorvaneDef)

}  // namespace rt::framework
