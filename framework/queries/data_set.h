#pragma once
// What a query and an in-memory client dataset have in common for the code
// that reads and writes rows through them: rows under a cursor, fields by
// name, and the edit states of the current row. A query is read-only: its
// edit operations fail.

#include <cstdint>
#include <vector>

#include "db/value.h"
#include "platform/text.h"

namespace rt::framework {

enum class TDataSetState : std::uint8_t { dsInactive, dsBrowse, dsEdit, dsInsert };

class TDataSet {
 public:
  virtual ~TDataSet() = default;

  virtual bool Active() const = 0;
  virtual TDataSetState DataSetState() const = 0;

  // --- The cursor ---
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool Eof() const = 0;
  virtual bool IsEmpty() const = 0;
  virtual int RecordCount() const = 0;
  // The current row's number, 1 for the first row; 0 without a current row.
  virtual int RecNo() const = 0;
  // Moves to row ARecNo (1-based); fails for a number outside the rows.
  virtual void SetRecNo(int ARecNo) = 0;
  // Moves to the first row whose fields (names separated by ";") hold the
  // values, compared as text without regard to case; whether one was found.
  virtual bool Locate(StringView AKeyFields, const std::vector<db::Value>& AValues) = 0;

  // --- Fields of the current row ---
  // Without regard to case.
  virtual bool HasField(StringView AName) const = 0;
  // The field names in column order.
  virtual std::vector<String> FieldNames() const = 0;
  // NULL without a current row; fails with "Field '<name>' not found" for
  // an unknown name.
  virtual db::Value FieldValue(StringView AName) const = 0;
  // Only in the edit and insert states.
  virtual void SetFieldValue(StringView AName, db::Value AValue) = 0;

  // --- Editing ---
  virtual void Insert() = 0;
  virtual void Append() = 0;
  virtual void Edit() = 0;
  virtual void Delete() = 0;
  virtual void Post() = 0;
  virtual void Cancel() = 0;
};

}  // namespace rt::framework
