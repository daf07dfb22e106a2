#pragma once
// The in-memory client dataset: rows held in memory with their field
// definitions, a cursor, the edit states of the current row, lookup fields,
// and a change log of inserted, modified and deleted rows with their
// original values. Changes stay pending until a resolver writes them (Apply)
// or they are cancelled; rows come from a provider when the dataset opens.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "db/value.h"
#include "framework/data/data_classes.h"
#include "framework/queries/component.h"
#include "framework/queries/data_set.h"
#include "platform/text.h"

namespace rt::framework {

class TClientDataSet;

// How a field takes part in the statements that write a row back.
enum class TProviderFlag : std::uint8_t { pfInUpdate, pfInWhere, pfInKey, pfHidden };
using TProviderFlags = EnumSet<TProviderFlag, 4>;

struct TFieldDef {
  String Name;
  TFieldType DataType = TFieldType::ftUnknown;
  std::int32_t Size = 0;
  bool Required = false;
  // What the row source says of the column's part in writing rows back; its
  // data field takes them at every open.
  TProviderFlags ProviderFlags{TProviderFlag::pfInUpdate, TProviderFlag::pfInWhere};
};

enum class TFieldKind : std::uint8_t { fkData, fkLookup };

// A field of the dataset: a data field reads its column of the current row;
// a lookup field reads ResultField of the row of LookupDataSet whose
// LookupKeyFields hold the values of this dataset's KeyFields.
struct TField {
  String FieldName;
  TFieldType DataType = TFieldType::ftUnknown;
  std::int32_t Size = 0;
  bool Required = false;
  bool Visible = true;
  TFieldKind FieldKind = TFieldKind::fkData;
  TProviderFlags ProviderFlags{TProviderFlag::pfInUpdate, TProviderFlag::pfInWhere};
  bool Currency = false;
  std::int32_t Precision = -1;
  // Lookup fields only.
  String KeyFields;
  TClientDataSet* LookupDataSet = nullptr;
  String LookupKeyFields;
  String LookupResultField;
};

// The dataset events, numbered as the client announces them to observers.
enum class TDataSetEvent : int {
  deAfterCancel = 1,
  deAfterClose = 2,
  deAfterDelete = 3,
  deAfterEdit = 4,
  deAfterInsert = 5,
  deAfterOpen = 6,
  deAfterPost = 7,
  deAfterRefresh = 8,
  deAfterScroll = 9,
  deBeforeCancel = 10,
  deBeforeClose = 11,
  deBeforeDelete = 12,
  deBeforeEdit = 13,
  deBeforeInsert = 14,
  deBeforeOpen = 15,
  deBeforePost = 16,
  deBeforeRefresh = 17,
  deBeforeScroll = 18,
  deCalcFields = 19,
  deNewRecord = 20,
};

enum class TUpdateKind : std::uint8_t { ukModify, ukInsert, ukDelete };

// What happens to a row whose write failed.
enum class TReconcileAction : std::uint8_t { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

// One pending change as the resolver sees it: the row's field names, its
// current values (none for a deleted row) and its values before the change
// (none for an inserted row).
struct TUpdateRow {
  TUpdateKind UpdateKind = TUpdateKind::ukModify;
  const std::vector<TField>* Fields = nullptr;
  const std::vector<db::Value>* NewValues = nullptr;
  const std::vector<db::Value>* OldValues = nullptr;
  // Gives an inserted row a value the database chose (an identity); it is
  // written into the row once the whole apply has succeeded.
  std::function<void(StringView AFieldName, db::Value AValue)> Refresh;
};

// Writes the pending changes: Begin before the first, then Row for each in
// the order they were made, then End(true) when all were written, or
// End(false) after the first failing row (the resolver then undoes what this
// apply wrote, so that nothing is half-applied).
class TResolver {
 public:
  virtual ~TResolver() = default;
  virtual void Begin() = 0;
  virtual void Row(const TUpdateRow& ARow) = 0;
  virtual void End(bool ASucceeded) = 0;
};

// Where rows come from when the dataset opens.
class TRowSource {
 public:
  virtual ~TRowSource() = default;
  // The field definitions and the rows, each row holding one value per definition.
  virtual void GetRows(std::vector<TFieldDef>& AFieldDefs, std::vector<std::vector<db::Value>>& ARows) = 0;
};

class TClientDataSet : public TComponent, public TDataSet, public TLookupDataSet {
 public:
  explicit TClientDataSet(TComponent* AOwner = nullptr);
  ~TClientDataSet() override;

  String ClassName() const override { return u"TClientDataSet"; }

  // --- Definitions and fields ---
  std::vector<TFieldDef>& FieldDefs() { return fieldDefs_; }
  const std::vector<TFieldDef>& FieldDefs() const { return fieldDefs_; }
  // The persistent fields; an open creates a data field for every field
  // definition that has none.
  std::vector<TField>& Fields() { return fields_; }
  const std::vector<TField>& Fields() const { return fields_; }
  // The field, or nullptr; without regard to case.
  TField* FindField(StringView AName);
  const TField* FindField(StringView AName) const;
  // Fails with "Field '<name>' not found".
  TField& FieldByName(StringView AName);
  // Adds a field unless one of that name exists; the one there or added.
  TField& AddField(TField AField);
  // Only while closed.
  void ClearFields();
  // Where a data field's value sits in a row's values (open dataset only).
  std::size_t ColumnIndexOf(const TField& AField) const { return static_cast<std::size_t>(ColumnOf(AField)); }
  // An empty dataset with the field definitions, without a row source.
  void CreateDataSet();

  // --- Opening ---
  void SetProvider(TRowSource* ASource) { source_ = ASource; }
  TRowSource* Provider() const { return source_; }
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  virtual void SetActive(bool Value);
  bool Active() const override { return active_; }
  TDataSetState DataSetState() const override { return state_; }

  // --- The cursor ---
  void First() override;
  void Next() override;
  void Prior();
  void Last();
  bool Eof() const override;
  bool Bof() const { return bof_; }
  bool IsEmpty() const override { return rows_.empty(); }
  int RecordCount() const override { return static_cast<int>(rows_.size()); }
  int RecNo() const override;
  void SetRecNo(int ARecNo) override;
  bool Locate(StringView AKeyFields, const std::vector<db::Value>& AValues) override;
  // The value of AResultField in the first row matching, NULL when none
  // matches; the cursor does not move.
  db::Value Lookup(StringView AKeyFields, const std::vector<db::Value>& AValues, StringView AResultField) const;
  // Puts the rows in the order of a field's values once (NULL first, numbers
  // by value, texts without regard to case; equal values keep their order)
  // and goes to the first row. Pending changes stay as they are; rows added
  // later go where they are put.
  void SortBy(StringView AFieldName);

  // The filter text the dataset was given and whether it is on; rows are
  // not filtered by this dataset (no caller filters client rows), the two
  // only travel in messages.
  const String& Filter() const { return filter_; }
  void SetFilter(String AFilter) { filter_ = std::move(AFilter); }
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool AFiltered) { filtered_ = AFiltered; }

  // --- Fields of the current row ---
  bool HasField(StringView AName) const override { return FindField(AName) != nullptr; }
  std::vector<String> FieldNames() const override;
  db::Value FieldValue(StringView AName) const override;
  void SetFieldValue(StringView AName, db::Value AValue) override;
  // A data field's value in row ARow (0-based), whatever the cursor.
  db::Value RowValue(std::size_t ARow, StringView AName) const;
  // The field's value before the pending change of the current row.
  db::Value OldValue(StringView AName) const;

  // --- Editing ---
  void Insert() override;
  void Append() override;
  void Edit() override;
  void Delete() override;
  void Post() override;
  void Cancel() override;

  // --- The change log ---
  // The rows with a pending change (inserted, modified or deleted).
  int ChangeCount() const;
  // Forgets every pending change, keeping the rows as they are now.
  void MergeChangeLog();
  // Takes back every pending change.
  void CancelUpdates();
  // Writes the pending changes through the resolver in the order they were
  // made and stops at the first row that fails: the reconcile handler then
  // says what becomes of that row, the rows written before it stay pending
  // (the resolver undid them) and the rest stay pending. Gives the number of
  // failed rows. Rows written with no failure leave the log.
  int Apply(TResolver& AResolver);

  // The handler of a row whose write failed; without one the row's change stays.
  using TReconcileErrorEvent =
      std::function<TReconcileAction(TClientDataSet& DataSet, const std::exception& E, TUpdateKind UpdateKind)>;
  void SetOnReconcileError(TReconcileErrorEvent AHandler) { onReconcileError_ = std::move(AHandler); }

  // --- Events ---
  // Every dataset event, right after (or, for the "before" ones, right
  // before) the dataset's own handling.
  using TEventHandler = std::function<void(TClientDataSet& DataSet, TDataSetEvent Event)>;
  void SetOnEvent(TEventHandler AHandler) { onEvent_ = std::move(AHandler); }
  // The new-record handler: a new row's initial values.
  using TNewRecordEvent = std::function<void(TClientDataSet& DataSet)>;
  void SetOnNewRecord(TNewRecordEvent AHandler) { onNewRecord_ = std::move(AHandler); }
  // While controls are disabled no scroll events are sent.
  void DisableControls() { ++disabled_; }
  void EnableControls();
  bool ControlsDisabled() const { return disabled_ > 0; }

  // --- TLookupDataSet ---
  FieldInfo LookupFieldInfo(StringView fieldName) const override;

 protected:
  virtual void DoEvent(TDataSetEvent AEvent);

 private:
  enum class RowStatus : std::uint8_t { rsUnmodified, rsInserted, rsModified };
  struct Row {
    std::vector<db::Value> values;
    std::vector<db::Value> original;  // rsModified: the values before the first change
    RowStatus status = RowStatus::rsUnmodified;
    std::uint64_t changeSeq = 0;  // the order of the first change
  };
  // The rows in cursor order, each living apart, in a gap buffer: inserting
  // or deleting rows one after another at the same place (the way a user or
  // a program edits) moves nothing but the gap.
  class RowList {
   public:
    std::size_t size() const { return slots_.size() - Gap(); }
    bool empty() const { return size() == 0; }
    void clear() {
      slots_.clear();
      gapStart_ = gapEnd_ = 0;
    }
    void reserve(std::size_t n) { slots_.reserve(n); }
    Row& operator[](std::size_t i) { return *slots_[Slot(i)]; }
    const Row& operator[](std::size_t i) const { return *slots_[Slot(i)]; }
    const Row& front() const { return (*this)[0]; }
    void push_back(Row row) { insert(size(), std::move(row)); }
    void insert(std::size_t at, Row row);
    Row take(std::size_t at);
    template <class F>
    void ForEach(F f) {
      for (std::size_t i = 0; i < slots_.size(); ++i)
        if (i < gapStart_ || i >= gapEnd_) f(*slots_[i]);
    }
    // Orders the rows; the gap goes to the end first.
    template <class Less>
    void Sort(Less less) {
      MoveGap(size());
      std::stable_sort(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(gapStart_),
                       [&less](const std::unique_ptr<Row>& a, const std::unique_ptr<Row>& b) { return less(*a, *b); });
    }
    template <class F>
    void ForEach(F f) const {
      for (std::size_t i = 0; i < slots_.size(); ++i)
        if (i < gapStart_ || i >= gapEnd_) f(static_cast<const Row&>(*slots_[i]));
    }

   private:
    std::size_t Gap() const { return gapEnd_ - gapStart_; }
    std::size_t Slot(std::size_t i) const { return i < gapStart_ ? i : i + Gap(); }
    void MoveGap(std::size_t at);

    std::vector<std::unique_ptr<Row>> slots_;
    std::size_t gapStart_ = 0;
    std::size_t gapEnd_ = 0;
  };

  void RequireActive() const;
  void RequireBrowse() const;
  // The column of a data field, or -1 for a lookup field.
  int ColumnOf(const TField& AField) const;
  std::size_t ColumnCount() const { return columns_.size(); }
  void BindColumns();
  const std::vector<db::Value>* CurrentValues() const;
  void StartInsert(std::size_t position);
  void Scrolled();
  void CheckRequired(const std::vector<db::Value>& values) const;

  std::vector<TFieldDef> fieldDefs_;
  std::vector<TField> fields_;
  // Per field: its column in the rows, or -1 for a lookup field.
  std::vector<int> columns_;
  RowList rows_;
  std::vector<Row> deleted_;
  std::size_t current_ = 0;
  bool bof_ = true;
  bool active_ = false;
  TDataSetState state_ = TDataSetState::dsInactive;
  // The row being edited or inserted, and where an insert goes.
  Row buffer_;
  std::size_t insertAt_ = 0;
  std::uint64_t nextSeq_ = 1;
  int disabled_ = 0;
  String filter_;
  bool filtered_ = false;
  TRowSource* source_ = nullptr;
  TReconcileErrorEvent onReconcileError_;
  TEventHandler onEvent_;
  TNewRecordEvent onNewRecord_;
};

}  // namespace rt::framework
