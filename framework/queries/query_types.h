#pragma once
// The option types of the query objects.

#include <cstdint>

#include "framework/util/enum_set.h"

namespace rt::framework {

// The table hints a generated SELECT carries.
enum class TSQLTableHint : std::uint8_t {
  sthNone = 0,
  sthNoLock = 1,
  sthRowLock = 2,
  sthReadCommitted = 3,
  sthReadPast = 4,
};
using TSQLTableHintSet = EnumSet<TSQLTableHint, 5>;

// The statement ExecSQL generates from the table definition's values.
enum class TExecSQLMode : std::uint8_t { esqlNone, esqlInsert, esqlUpdate, esqlDelete, esqlValues };

// How a table-bound query turns its values into a WHERE clause.
enum class TSelectMode : std::uint8_t { smParam, smNone, smAuto, smCustom, smAllRelated, smNoIndex };
using TSelectModeSet = EnumSet<TSelectMode, 6>;

// A date and time as the database's time-stamp columns hold it; fractions
// are milliseconds. All zero is the blank time stamp.
struct TSQLTimeStamp {
  std::int16_t year = 0;
  std::uint16_t month = 0;
  std::uint16_t day = 0;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint32_t fractions = 0;

  bool operator==(const TSQLTimeStamp&) const = default;
};

}  // namespace rt::framework
