/*
 * Keeps a list of client row indexes that pass an optional equality filter and walks it with its
 * own position. Reads go to the client by row index, and writes move the client's record number
 * briefly. SetFilter, SetFiltered, First and Last each rebuild the list from the client's current
 * rows, while Next only advances. FieldValue and SetFieldValue throw once the position is past the
 * end.
 */
#include "framework/data/records/departments/department_clone.h"

#include "framework/queries/client/client_data_set.h"
#include "framework/util/morvane_exception.h"

namespace rt::framework {

namespace {

// NULL matches only NULL; other values compare by their text, so an integer 3 matches a text "3".
bool SameValue(const db::Value& a, const db::Value& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return a.AsString() == b.AsString();
}

}  // namespace

void TDepartmentClone::SetFilter(StringView AField, const db::Value& AValue) {
  field_ = String(AField);
  value_ = AValue;
  // The text is only for display; Refresh compares with field_ and value_.
  filter_ = field_ + u" = " + (AValue.IsNull() ? String(u"NULL") : AValue.AsString());
  Refresh();
}

void TDepartmentClone::SetFiltered(bool AFiltered) {
  filtered_ = AFiltered;
  Refresh();
}

void TDepartmentClone::Refresh() {
  rows_.clear();
  position_ = 0;
  if (!client_.Active()) return;
  const std::size_t count = static_cast<std::size_t>(client_.RecordCount());
  // A row passes when filtering is off, when no field is set, or when its field matches the value.
  for (std::size_t row = 0; row < count; ++row)
    if (!filtered_ || field_.empty() || SameValue(client_.RowValue(row, field_), value_)) rows_.push_back(row);
}

void TDepartmentClone::First() {
  Refresh();
  position_ = 0;
}

void TDepartmentClone::Last() {
  Refresh();
  position_ = rows_.empty() ? 0 : rows_.size() - 1;
}

void TDepartmentClone::Next() {
  if (position_ < rows_.size()) ++position_;
}

db::Value TDepartmentClone::FieldValue(StringView AName) const {
  if (Eof()) throw EMorvaneException(u"TDepartmentClone", u"FieldValue", u"There is no current row");
  return client_.RowValue(rows_[position_], AName);
}

void TDepartmentClone::SetFieldValue(StringView AName, db::Value AValue) {
  if (Eof()) throw EMorvaneException(u"TDepartmentClone", u"SetFieldValue", u"There is no current row");
  const int kept = client_.RecNo();
  // RecNo counts from 1 while rows_ holds 0-based indexes, so stored row 4 is record 5.
  client_.SetRecNo(static_cast<int>(rows_[position_]) + 1);
  client_.Edit();
  client_.SetFieldValue(AName, std::move(AValue));
  client_.Post();
  // A kept value of 0 or less means the client had no record number, so it stays on the edited
  // row.
  if (kept > 0) client_.SetRecNo(kept);
}

}  // namespace rt::framework
