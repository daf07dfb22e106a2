/*
 * An in-memory client dataset: rows held in a gap buffer, fields bound to value columns, a cursor
 * that raises scroll events, and a change log. SetActive or CreateDataSet fill the rows and call
 * BindColumns, which maps each field to an index in every row's values. Edit and Insert copy into
 * buffer_, and Post writes back, recording the status, the original values and a change sequence
 * number. Delete moves stored rows to deleted_. Apply replays the logged changes in sequence order
 * to a resolver and either merges the log or hands the first failure to the reconcile handler.
 */
#include "framework/queries/client/client_data_set.h"

#include <algorithm>

#include "db/error.h"
#include "framework/queries/field_values.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/util/text_case.h"
#include "tools/ascii_case.h"

namespace rt::framework {

namespace {

// A missing field raises db::DbError, while Fail raises EGeneralError, so callers see two
// exception types.
[[noreturn]] void FieldNotFound(StringView name) { throw db::DbError("Field '" + ToUtf8(name) + "' not found"); }

[[noreturn]] void Fail(StringView message) { throw EGeneralError(String(message)); }

}  // namespace

// --- Rows ---

void TClientDataSet::RowList::MoveGap(std::size_t at) {
  // slots_ holds rows before gapStart_, empty slots up to gapEnd_, then the remaining rows.
  // Example: gap [5,8) moved to 3 shifts rows 3 and 4 to slots 6 and 7, and the gap becomes [3,6).
  if (at < gapStart_) {
    std::move_backward(slots_.begin() + static_cast<std::ptrdiff_t>(at),
                       slots_.begin() + static_cast<std::ptrdiff_t>(gapStart_),
                       slots_.begin() + static_cast<std::ptrdiff_t>(gapEnd_));
    gapEnd_ -= gapStart_ - at;
    gapStart_ = at;
  } else if (at > gapStart_) {
    // Example: gap [3,6) moved to 5 gives count 2. Slots 6 and 7 move to 3 and 4, and the gap
    // becomes [5,8).
    const std::size_t count = at - gapStart_;
    std::move(slots_.begin() + static_cast<std::ptrdiff_t>(gapEnd_),
              slots_.begin() + static_cast<std::ptrdiff_t>(gapEnd_ + count),
              slots_.begin() + static_cast<std::ptrdiff_t>(gapStart_));
    gapStart_ += count;
    gapEnd_ += count;
  }
}

void TClientDataSet::RowList::insert(std::size_t at, Row row) {
  MoveGap(at);
  if (Gap() == 0) {
    // A new gap as large as the rows behind it, at least a few slots.
    const std::size_t grow = std::max<std::size_t>(16, slots_.size() / 2);
    std::vector<std::unique_ptr<Row>> gap(grow);
    slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(gapStart_), std::make_move_iterator(gap.begin()),
                  std::make_move_iterator(gap.end()));
    gapEnd_ = gapStart_ + grow;
  }
  // Rows live behind unique_ptr, so moving the gap moves pointers, not rows.
  slots_[gapStart_++] = std::make_unique<Row>(std::move(row));
}

TClientDataSet::Row TClientDataSet::RowList::take(std::size_t at) {
  MoveGap(at);
  // After MoveGap, logical row at sits at gapEnd_. Taking it widens the gap by one. at must be
  // below the row count, which is not checked.
  Row row = std::move(*slots_[gapEnd_]);
  slots_[gapEnd_].reset();
  ++gapEnd_;
  return row;
}

TClientDataSet::TClientDataSet(TComponent* AOwner) : TComponent(AOwner) {}

TClientDataSet::~TClientDataSet() = default;

// --- Definitions and fields ---

TField* TClientDataSet::FindField(StringView AName) {
  // Matched without regard to case; the first match wins.
  for (auto& field : fields_)
    if (tools::SameText(field.FieldName, AName)) return &field;
  return nullptr;
}

const TField* TClientDataSet::FindField(StringView AName) const {
  for (const auto& field : fields_)
    if (tools::SameText(field.FieldName, AName)) return &field;
  return nullptr;
}

TField& TClientDataSet::FieldByName(StringView AName) {
  if (TField* field = FindField(AName)) return *field;
  FieldNotFound(AName);
}

TField& TClientDataSet::AddField(TField AField) {
  // A duplicate name returns the existing field, even on an open dataset, and AField is dropped.
  if (TField* existing = FindField(AField.FieldName)) return *existing;
  if (active_) Fail(u"Cannot perform this operation on an open dataset");
  fields_.push_back(std::move(AField));
  return fields_.back();
}

void TClientDataSet::ClearFields() {
  if (active_) Fail(u"Cannot perform this operation on an open dataset");
  fields_.clear();
  // columns_ is indexed by field, so it is cleared with the fields.
  columns_.clear();
}

void TClientDataSet::BindColumns() {
  // Every field definition gets a data field unless a persistent one has its name.
  for (const auto& def : fieldDefs_) {
    if (FindField(def.Name) != nullptr) continue;
    TField field;
    field.FieldName = def.Name;
    field.DataType = def.DataType;
    field.Size = def.Size;
    field.Required = def.Required;
    fields_.push_back(std::move(field));
  }
  // columns_[f] is field f's index into Row::values. Lookup fields keep -1.
  columns_.assign(fields_.size(), -1);
  // Data fields without a definition get columns past the definitions. Example: 3 definitions and
  // fields A (definition 0), X (none) and lookup L give columns 0, 3 and -1, with width 4.
  int extra = static_cast<int>(fieldDefs_.size());
  for (std::size_t f = 0; f < fields_.size(); ++f) {
    if (fields_[f].FieldKind == TFieldKind::fkLookup) continue;
    int column = -1;
    for (std::size_t d = 0; d < fieldDefs_.size() && column < 0; ++d) {
      if (!tools::SameText(fieldDefs_[d].Name, fields_[f].FieldName)) continue;
      column = static_cast<int>(d);
      // Provider flags are copied only when a source supplies the definitions.
      if (source_ != nullptr) fields_[f].ProviderFlags = fieldDefs_[d].ProviderFlags;
    }
    // A persistent data field the rows do not hold starts out NULL.
    columns_[f] = column >= 0 ? column : extra++;
  }
  const auto width = static_cast<std::size_t>(extra);
  // Existing rows are resized to the new width, with new columns NULL.
  rows_.ForEach([width](Row& row) { row.values.resize(width); });
}

int TClientDataSet::ColumnOf(const TField& AField) const {
  const auto index = static_cast<std::size_t>(&AField - fields_.data());
  return index < columns_.size() ? columns_[index] : -1;
}

void TClientDataSet::CreateDataSet() {
  // Creating on an open dataset closes it first, with the close events.
  if (active_) Close();
  DoEvent(TDataSetEvent::deBeforeOpen);
  // Unlike opening, this never reads a source: it starts empty from the current definitions.
  rows_.clear();
  deleted_.clear();
  BindColumns();
  active_ = true;
  state_ = TDataSetState::dsBrowse;
  current_ = 0;
  bof_ = true;
  DoEvent(TDataSetEvent::deAfterOpen);
  Scrolled();
}

// --- Opening ---

void TClientDataSet::SetActive(bool Value) {
  if (Value == active_) return;
  if (!Value) {
    DoEvent(TDataSetEvent::deBeforeClose);
    // An unposted edit or insert is dropped, not posted.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) buffer_ = Row();
    active_ = false;
    state_ = TDataSetState::dsInactive;
    rows_.clear();
    deleted_.clear();
    columns_.clear();
    current_ = 0;
    // Field definitions come from the rows: the next open reads them anew.
    if (source_ != nullptr) fieldDefs_.clear();
    DoEvent(TDataSetEvent::deAfterClose);
    return;
  }
  DoEvent(TDataSetEvent::deBeforeOpen);
  std::vector<std::vector<db::Value>> values;
  if (source_ != nullptr) {
    // Definitions are read from the source again on each opening.
    fieldDefs_.clear();
    source_->GetRows(fieldDefs_, values);
  } else if (fieldDefs_.empty() && fields_.empty()) {
    Fail(u"Missing data provider or data packet");
  }
  rows_.clear();
  rows_.reserve(values.size());
  // Every fetched row starts unmodified with change sequence 0.
  for (auto& v : values) rows_.push_back(Row{std::move(v), {}, RowStatus::rsUnmodified, 0});
  deleted_.clear();
  BindColumns();
  active_ = true;
  state_ = TDataSetState::dsBrowse;
  current_ = 0;
  bof_ = true;
  DoEvent(TDataSetEvent::deAfterOpen);
  Scrolled();
}

void TClientDataSet::RequireActive() const {
  if (!active_) Fail(u"Cannot perform this operation on a closed dataset");
}

void TClientDataSet::RequireBrowse() const {
  RequireActive();
  if (state_ != TDataSetState::dsBrowse) Fail(u"Dataset not in browse mode");
}

// --- The cursor ---

void TClientDataSet::Scrolled() {
  // Only the scroll events are muted while disabled_ is above 0; the other events always fire.
  if (disabled_ == 0) DoEvent(TDataSetEvent::deAfterScroll);
}

void TClientDataSet::EnableControls() {
  // An unmatched call leaves the count at 0.
  if (disabled_ > 0) --disabled_;
}

void TClientDataSet::First() {
  RequireActive();
  // Moving the cursor posts a pending edit first, as the other moves do.
  if (state_ != TDataSetState::dsBrowse) Post();
  if (disabled_ == 0) DoEvent(TDataSetEvent::deBeforeScroll);
  current_ = 0;
  bof_ = true;
  Scrolled();
}

void TClientDataSet::Next() {
  RequireActive();
  if (state_ != TDataSetState::dsBrowse) Post();
  // Next from the last row moves the cursor past the end (Eof) without an after-scroll event.
  if (current_ >= rows_.size()) return;
  if (disabled_ == 0) DoEvent(TDataSetEvent::deBeforeScroll);
  ++current_;
  bof_ = false;
  if (current_ < rows_.size()) Scrolled();
}

void TClientDataSet::Prior() {
  RequireActive();
  if (state_ != TDataSetState::dsBrowse) Post();
  // At the first row, Prior only sets bof_.
  if (current_ == 0) {
    bof_ = true;
    return;
  }
  if (disabled_ == 0) DoEvent(TDataSetEvent::deBeforeScroll);
  --current_;
  Scrolled();
}

void TClientDataSet::Last() {
  RequireActive();
  if (state_ != TDataSetState::dsBrowse) Post();
  if (disabled_ == 0) DoEvent(TDataSetEvent::deBeforeScroll);
  // An empty dataset leaves the cursor at 0 with bof_ true.
  current_ = rows_.empty() ? 0 : rows_.size() - 1;
  bof_ = rows_.empty();
  Scrolled();
}

bool TClientDataSet::Eof() const { return !active_ || current_ >= rows_.size(); }

int TClientDataSet::RecNo() const {
  if (!active_) return 0;
  // During an insert this reports the insert position, 1-based.
  if (state_ == TDataSetState::dsInsert) return static_cast<int>(insertAt_) + 1;
  return current_ < rows_.size() ? static_cast<int>(current_) + 1 : 0;
}

void TClientDataSet::SetRecNo(int ARecNo) {
  RequireActive();
  if (state_ != TDataSetState::dsBrowse) Post();
  // 1-based: with 5 rows, 1 to 5 are valid, and 6 throws with the cursor unchanged.
  if (ARecNo < 1 || static_cast<std::size_t>(ARecNo) > rows_.size()) throw db::DbError("Record not found");
  if (disabled_ == 0) DoEvent(TDataSetEvent::deBeforeScroll);
  current_ = static_cast<std::size_t>(ARecNo - 1);
  bof_ = false;
  Scrolled();
}

bool TClientDataSet::Locate(StringView AKeyFields, const std::vector<db::Value>& AValues) {
  RequireActive();
  if (state_ != TDataSetState::dsBrowse) Post();
  // Names are checked before the value count, so an unknown name fails even when the counts
  // differ.
  const std::vector<String> names = SplitFieldNames(AKeyFields);
  std::vector<const TField*> keys;
  for (const String& name : names) {
    const TField* field = FindField(name);
    if (field == nullptr) FieldNotFound(name);
    keys.push_back(field);
  }
  if (keys.size() != AValues.size()) return false;
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    bool match = true;
    for (std::size_t k = 0; match && k < keys.size(); ++k) {
      const int column = ColumnOf(*keys[k]);
      // A lookup key has column -1 and never matches.
      match = column >= 0 && SameFieldValue(rows_[r].values[static_cast<std::size_t>(column)], AValues[k]);
    }
    // The first match in storage order wins.
    if (match) {
      if (disabled_ == 0) DoEvent(TDataSetEvent::deBeforeScroll);
      current_ = r;
      bof_ = false;
      Scrolled();
      return true;
    }
  }
  return false;
}

db::Value TClientDataSet::Lookup(StringView AKeyFields, const std::vector<db::Value>& AValues,
                                 StringView AResultField) const {
  // Unlike Locate, a closed dataset or a count mismatch returns NULL and the cursor never moves.
  if (!active_) return {};
  const std::vector<String> names = SplitFieldNames(AKeyFields);
  if (names.size() != AValues.size()) return {};
  std::vector<int> keys;
  for (const String& name : names) {
    const TField* field = FindField(name);
    if (field == nullptr) FieldNotFound(name);
    keys.push_back(ColumnOf(*field));
  }
  const TField* result = FindField(AResultField);
  if (result == nullptr) FieldNotFound(AResultField);
  const int resultColumn = ColumnOf(*result);
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    const Row& row = rows_[r];
    bool match = true;
    for (std::size_t k = 0; match && k < keys.size(); ++k)
      match = keys[k] >= 0 && SameFieldValue(row.values[static_cast<std::size_t>(keys[k])], AValues[k]);
    // A lookup result field yields NULL.
    if (match) return resultColumn >= 0 ? row.values[static_cast<std::size_t>(resultColumn)] : db::Value();
  }
  return {};
}

namespace {

// NULL first, then numbers by value, then texts without regard to case.
int CompareForSort(const db::Value& a, const db::Value& b) {
  // NULL sorts first: a NULL against 5 gives 0 - 1 = -1, and two NULLs give 0.
  if (a.IsNull() || b.IsNull()) return (a.IsNull() ? 0 : 1) - (b.IsNull() ? 0 : 1);
  const db::FieldType ta = a.Type();
  const db::FieldType tb = b.Type();
  const auto numeric = [](db::FieldType t) {
    return t == db::FieldType::kInteger || t == db::FieldType::kFloat || t == db::FieldType::kCurrency ||
           t == db::FieldType::kBoolean || t == db::FieldType::kDateTime;
  };
  // Two numeric kinds compare as doubles. A number against a text compares both as upper-cased
  // text.
  if (numeric(ta) && numeric(tb)) {
    const double x = a.AsFloat();
    const double y = b.AsFloat();
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  return AnsiCompareStr(AnsiUpperCase(a.AsString()), AnsiUpperCase(b.AsString()));
}

}  // namespace

void TClientDataSet::SortBy(StringView AFieldName) {
  RequireActive();
  if (state_ != TDataSetState::dsBrowse) Post();
  const TField* field = FindField(AFieldName);
  if (field == nullptr) FieldNotFound(AFieldName);
  const int column = ColumnOf(*field);
  if (column < 0) Fail(u"Cannot sort by the lookup field '" + String(AFieldName) + u"'");
  const auto at = static_cast<std::size_t>(column);
  rows_.Sort([at](const Row& a, const Row& b) { return CompareForSort(a.values[at], b.values[at]) < 0; });
  // The cursor returns to the first row after sorting.
  First();
}

// --- Fields of the current row ---

std::vector<String> TClientDataSet::FieldNames() const {
  std::vector<String> names;
  names.reserve(fields_.size());
  for (const auto& field : fields_) names.push_back(field.FieldName);
  return names;
}

const std::vector<db::Value>* TClientDataSet::CurrentValues() const {
  if (!active_) return nullptr;
  // While editing, reads come from the buffer, so unposted values are visible.
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return &buffer_.values;
  return current_ < rows_.size() ? &rows_[current_].values : nullptr;
}

db::Value TClientDataSet::FieldValue(StringView AName) const {
  const TField* field = FindField(AName);
  if (field == nullptr) FieldNotFound(AName);
  const std::vector<db::Value>* values = CurrentValues();
  if (values == nullptr) return {};
  if (field->FieldKind == TFieldKind::fkLookup) {
    if (field->LookupDataSet == nullptr) return {};
    std::vector<db::Value> keys;
    // The key values come from this row's current fields, possibly from the edit buffer.
    for (const String& name : SplitFieldNames(field->KeyFields)) keys.push_back(FieldValue(name));
    return field->LookupDataSet->Lookup(field->LookupKeyFields, keys, field->LookupResultField);
  }
  return (*values)[static_cast<std::size_t>(ColumnOf(*field))];
}

void TClientDataSet::SetFieldValue(StringView AName, db::Value AValue) {
  TField* field = FindField(AName);
  if (field == nullptr) FieldNotFound(AName);
  RequireActive();
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) Fail(u"Dataset not in edit or insert mode");
  if (field->FieldKind == TFieldKind::fkLookup) Fail(u"Field '" + field->FieldName + u"' cannot be modified");
  // Only the buffer changes; the stored row is written at Post.
  buffer_.values[static_cast<std::size_t>(ColumnOf(*field))] = std::move(AValue);
}

db::Value TClientDataSet::RowValue(std::size_t ARow, StringView AName) const {
  const TField* field = FindField(AName);
  if (field == nullptr) FieldNotFound(AName);
  // Non-data fields give NULL. Stored rows are read, so unposted edits are not seen.
  if (!active_ || ARow >= rows_.size() || field->FieldKind != TFieldKind::fkData) return {};
  return rows_[ARow].values[static_cast<std::size_t>(ColumnOf(*field))];
}

db::Value TClientDataSet::OldValue(StringView AName) const {
  const TField* field = FindField(AName);
  if (field == nullptr) FieldNotFound(AName);
  if (!active_ || current_ >= rows_.size() || field->FieldKind == TFieldKind::fkLookup) return {};
  const Row& row = rows_[current_];
  const auto column = static_cast<std::size_t>(ColumnOf(*field));
  // An inserted row has no old value, a modified row gives its original, and an unmodified row
  // gives its current value.
  if (row.status == RowStatus::rsInserted) return {};
  return row.status == RowStatus::rsModified ? row.original[column] : row.values[column];
}

// --- Editing ---

void TClientDataSet::StartInsert(std::size_t position) {
  RequireActive();
  if (state_ != TDataSetState::dsBrowse) Post();
  DoEvent(TDataSetEvent::deBeforeInsert);
  if (disabled_ == 0) DoEvent(TDataSetEvent::deBeforeScroll);
  insertAt_ = std::min(position, rows_.size());
  buffer_ = Row();
  // The buffer takes the first row's width, or ColumnCount, then grows until every bound column
  // index fits.
  buffer_.values.assign(rows_.empty() ? ColumnCount() : rows_.front().values.size(), db::Value());
  if (buffer_.values.size() < ColumnCount()) buffer_.values.resize(ColumnCount());
  for (int column : columns_)
    if (column >= 0 && static_cast<std::size_t>(column) >= buffer_.values.size())
      buffer_.values.resize(static_cast<std::size_t>(column) + 1);
  buffer_.status = RowStatus::rsInserted;
  state_ = TDataSetState::dsInsert;
  DoEvent(TDataSetEvent::deNewRecord);
  // The handler runs with the state already insert, so it can set field values.
  if (onNewRecord_) onNewRecord_(*this);
  DoEvent(TDataSetEvent::deAfterInsert);
  Scrolled();
}

// current_ may equal the row count; StartInsert clamps it so the row is appended.
void TClientDataSet::Insert() { StartInsert(current_); }

void TClientDataSet::Append() {
  RequireActive();
  StartInsert(rows_.size());
}

void TClientDataSet::Edit() {
  RequireActive();
  // Already editing or inserting: nothing changes.
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
  if (current_ >= rows_.size()) {
    // Editing an empty dataset starts a new row, as the platform's datasets do.
    Append();
    return;
  }
  DoEvent(TDataSetEvent::deBeforeEdit);
  // The buffer copies the whole row, including its status.
  buffer_ = rows_[current_];
  state_ = TDataSetState::dsEdit;
  DoEvent(TDataSetEvent::deAfterEdit);
}

void TClientDataSet::CheckRequired(const std::vector<db::Value>& values) const {
  for (std::size_t f = 0; f < fields_.size(); ++f) {
    const TField& field = fields_[f];
    // Only required data fields with a column are checked.
    if (!field.Required || field.FieldKind != TFieldKind::fkData || columns_[f] < 0) continue;
    // AutoInc fields may stay NULL here.
    if (field.DataType == TFieldType::ftAutoInc) continue;
    if (values[static_cast<std::size_t>(columns_[f])].IsNull())
      Fail(u"Field '" + field.FieldName + u"' must have a value");
  }
}

void TClientDataSet::Post() {
  RequireActive();
  if (state_ == TDataSetState::dsBrowse) return;
  DoEvent(TDataSetEvent::deBeforePost);
  CheckRequired(buffer_.values);
  if (state_ == TDataSetState::dsInsert) {
    Row row = std::move(buffer_);
    row.status = RowStatus::rsInserted;
    // The sequence number orders the insert among the changes Apply replays.
    row.changeSeq = nextSeq_++;
    rows_.insert(insertAt_, std::move(row));
    current_ = insertAt_;
  } else {
    Row& row = rows_[current_];
    // Only the first edit of an unmodified row saves its original and takes a number. Later edits
    // keep both, and an inserted row stays inserted.
    if (row.status == RowStatus::rsUnmodified) {
      row.original = row.values;
      row.status = RowStatus::rsModified;
      row.changeSeq = nextSeq_++;
    }
    row.values = std::move(buffer_.values);
  }
  buffer_ = Row();
  state_ = TDataSetState::dsBrowse;
  bof_ = false;
  DoEvent(TDataSetEvent::deAfterPost);
}

void TClientDataSet::Cancel() {
  if (!active_ || state_ == TDataSetState::dsBrowse) return;
  DoEvent(TDataSetEvent::deBeforeCancel);
  buffer_ = Row();
  state_ = TDataSetState::dsBrowse;
  DoEvent(TDataSetEvent::deAfterCancel);
  Scrolled();
}

void TClientDataSet::Delete() {
  RequireActive();
  // Deleting an unposted insert just cancels it.
  if (state_ == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  if (state_ == TDataSetState::dsEdit) Cancel();
  if (current_ >= rows_.size()) Fail(u"Cannot perform this operation on an empty dataset");
  DoEvent(TDataSetEvent::deBeforeDelete);
  Row row = rows_.take(current_);
  // A posted insert disappears without a trace. Any other row is logged in deleted_.
  if (row.status != RowStatus::rsInserted) {
    // A deleted row keeps the values it had in the database.
    if (row.status == RowStatus::rsModified) row.values = std::move(row.original);
    row.original.clear();
    // A modified row keeps its earlier number. Example: edit A (1), insert B (2), delete A, and
    // A's delete replays before B's insert.
    if (row.changeSeq == 0) row.changeSeq = nextSeq_++;
    row.status = RowStatus::rsUnmodified;
    deleted_.push_back(std::move(row));
  }
  // The cursor stays at the same index, now the next row, or steps back when the last row went.
  if (current_ >= rows_.size() && current_ > 0) --current_;
  DoEvent(TDataSetEvent::deAfterDelete);
  Scrolled();
}

// --- The change log ---

int TClientDataSet::ChangeCount() const {
  // Each deleted row and each changed row counts once.
  int count = static_cast<int>(deleted_.size());
  rows_.ForEach([&count](const Row& row) {
    if (row.status != RowStatus::rsUnmodified) ++count;
  });
  return count;
}

void TClientDataSet::MergeChangeLog() {
  // Every row is accepted as the database's state; deleted rows are forgotten.
  rows_.ForEach([](Row& row) {
    row.status = RowStatus::rsUnmodified;
    row.original.clear();
    row.changeSeq = 0;
  });
  deleted_.clear();
}

void TClientDataSet::CancelUpdates() {
  if (!active_) return;
  // A pending edit is dropped first.
  Cancel();
  RowList kept;
  rows_.ForEach([&kept](Row& row) {
    // Inserted rows are dropped.
    if (row.status == RowStatus::rsInserted) return;
    if (row.status == RowStatus::rsModified) row.values = std::move(row.original);
    row.original.clear();
    row.status = RowStatus::rsUnmodified;
    row.changeSeq = 0;
    kept.push_back(std::move(row));
  });
  // Deleted rows come back after the kept rows, not at their old positions.
  for (auto& row : deleted_) {
    row.changeSeq = 0;
    kept.push_back(std::move(row));
  }
  deleted_.clear();
  rows_ = std::move(kept);
  // The cursor is clamped to the last row, or 0 when empty.
  if (current_ >= rows_.size()) current_ = rows_.empty() ? 0 : rows_.size() - 1;
}

int TClientDataSet::Apply(TResolver& AResolver) {
  RequireActive();
  if (state_ != TDataSetState::dsBrowse) Post();
  // The changes in the order they were made: (deleted?, index).
  std::vector<std::pair<std::uint64_t, std::pair<bool, std::size_t>>> order;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].status != RowStatus::rsUnmodified) order.push_back({rows_[i].changeSeq, {false, i}});
  for (std::size_t i = 0; i < deleted_.size(); ++i) order.push_back({deleted_[i].changeSeq, {true, i}});
  // With no changes the resolver is never begun.
  if (order.empty()) return 0;
  std::sort(order.begin(), order.end());

  struct Refreshed {
    std::size_t row;
    std::size_t column;
    db::Value value;
  };
  std::vector<Refreshed> refreshed;
  AResolver.Begin();
  for (const auto& [seq, where] : order) {
    const auto [isDeleted, index] = where;
    TUpdateRow update;
    update.Fields = &fields_;
    // The update points into rows_ or deleted_. Nothing in those containers changes until the
    // resolver returns.
    const Row& row = isDeleted ? deleted_[index] : rows_[index];
    if (isDeleted) {
      update.UpdateKind = TUpdateKind::ukDelete;
      update.OldValues = &row.values;
    } else if (row.status == RowStatus::rsInserted) {
      update.UpdateKind = TUpdateKind::ukInsert;
      update.NewValues = &row.values;
      // Values the resolver sends back are held aside. They are written only after End(true), so a
      // failure leaves every row unchanged.
      update.Refresh = [this, &refreshed, index = index](StringView name, db::Value value) {
        const TField* field = FindField(name);
        if (field == nullptr || field->FieldKind != TFieldKind::fkData) return;
        refreshed.push_back({index, static_cast<std::size_t>(ColumnOf(*field)), std::move(value)});
      };
    } else {
      update.UpdateKind = TUpdateKind::ukModify;
      update.NewValues = &row.values;
      update.OldValues = &row.original;
    }
    try {
      AResolver.Row(update);
    } catch (const std::exception& e) {
      // The resolver is ended before the handler runs, and the remaining changes are never sent.
      AResolver.End(false);
      const TReconcileAction action =
          onReconcileError_ ? onReconcileError_(*this, e, update.UpdateKind) : TReconcileAction::raSkip;
      if (action == TReconcileAction::raCancel) {
        // The failed row goes back to what the database holds.
        if (isDeleted) {
          Row restored = std::move(deleted_[index]);
          deleted_.erase(deleted_.begin() + static_cast<std::ptrdiff_t>(index));
          restored.changeSeq = 0;
          // The restored row is appended after the other rows.
          rows_.push_back(std::move(restored));
        } else if (rows_[index].status == RowStatus::rsInserted) {
          rows_.take(index);
          if (current_ >= rows_.size() && current_ > 0) --current_;
        } else {
          Row& changed = rows_[index];
          changed.values = std::move(changed.original);
          changed.original.clear();
          changed.status = RowStatus::rsUnmodified;
          changed.changeSeq = 0;
        }
      }
      // The result is always 1. Every other change stays in the log.
      return 1;
    }
  }
  AResolver.End(true);
  for (auto& r : refreshed) rows_[r.row].values[r.column] = std::move(r.value);
  // Refreshed values are written before the log is merged.
  MergeChangeLog();
  return 0;
}

// --- Events ---

void TClientDataSet::DoEvent(TDataSetEvent AEvent) {
  if (onEvent_) onEvent_(*this, AEvent);
}

TLookupDataSet::FieldInfo TClientDataSet::LookupFieldInfo(StringView fieldName) const {
  // Definitions are searched first, then fields, so a field without a definition still answers.
  for (const auto& def : fieldDefs_)
    if (tools::SameText(def.Name, fieldName)) return FieldInfo{def.DataType, def.Size};
  if (const TField* field = FindField(fieldName)) return FieldInfo{field->DataType, field->Size};
  FieldNotFound(fieldName);
}

}  // namespace rt::framework
