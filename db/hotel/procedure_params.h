#pragma once
// The parameters a call hands the hotel database's stand-in procedures.

#include <vector>

#include "db/connection.h"
#include "platform/text.h"

namespace rt::db::hotel {

// A parameter by name, with or without its "@", without regard to case; none
// when the call has no such parameter.
Param* FindParam(std::vector<Param>& params, StringView name);

}  // namespace rt::db::hotel
