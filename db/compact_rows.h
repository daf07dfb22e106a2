#pragma once
// Rows a driver kept as it read them, each field converted to a Value only
// when it is first read. A query over a wide table (SELECT *) that reads a
// few columns of each row pays for those alone.

#include <cstddef>

#include "db/value.h"

namespace rt::db {

class CompactRows {
 public:
  virtual ~CompactRows() = default;
  virtual std::size_t RowCount() const = 0;
  // The field as Execute would have read it. The reference stays valid as
  // long as the rows do.
  virtual const Value& At(std::size_t row, std::size_t column) const = 0;
};

}  // namespace rt::db
