/*
 * Finds a call's parameter by name. A leading "@" is dropped only from the call's names, names
 * compare without regard to case, and the first match wins.
 */
#include "db/hotel/procedure_params.h"

#include "tools/ascii_case.h"

namespace rt::db::hotel {

Param* FindParam(std::vector<Param>& params, StringView name) {
  for (Param& param : params) {
    StringView given = param.name;
    if (!given.empty() && given.front() == u'@') given.remove_prefix(1);
    if (tools::SameText(given, name)) return &param;
  }
  return nullptr;
}

}  // namespace rt::db::hotel
