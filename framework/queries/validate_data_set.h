#pragma once
// The validation errors of a data model's rows, kept in memory: one row per
// (data set name, record number, error code), with the fields at fault.

#include <vector>

#include "framework/queries/component.h"
#include "platform/text.h"

namespace rt::framework {

class TValidateDataSet : public TComponent {
 public:
  // The widths of the two text fields; longer texts are cut.
  static constexpr std::size_t kDataSetNameSize = 64;
  static constexpr std::size_t kFieldsSize = 255;

  explicit TValidateDataSet(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  String ClassName() const override { return u"TValidateDataSet"; }

  // Appends a row unless one with the same name, number and code exists; the
  // new row becomes the current one. Every field must have a value: an empty
  // name or field text fails with EGeneralError "Field '<name>' must have a
  // value" and adds nothing.
  void ErrorAdd(const String& ADataSetName, int ARecordNo, int AErrorCode, const String& AFields);
  // Whether a row with exactly these values exists; it becomes the current row.
  bool ErrorExist(const String& ADataSetName, int ARecordNo, int AErrorCode);
  // Whether any row of the name and number exists; the first becomes current.
  bool ErrorsExist(const String& ADataSetName, int ARecordNo);
  // Removes every row of the name and number; how many there were.
  int ErrorDeleteAll(const String& ADataSetName, int ARecordNo);

  // The rows and the current row.
  int RecordCount() const { return static_cast<int>(rows_.size()); }
  void First() { current_ = 0; }
  void Next() {
    if (current_ < rows_.size()) ++current_;
  }
  bool Eof() const { return current_ >= rows_.size(); }

  // The current row's fields; empty and 0 when there is none.
  String DataSetName() const;
  int RecordNo() const;
  int ErrorCode() const;
  String Fields() const;

 private:
  struct Row {
    String dataSetName;
    int recNo = 0;
    int errorCode = 0;
    String fields;
  };
  const Row* Current() const { return current_ < rows_.size() ? &rows_[current_] : nullptr; }
  // Moves to the first row that matches; whether there was one.
  bool Locate(const String& ADataSetName, int ARecordNo, const int* AErrorCode);

  std::vector<Row> rows_;
  std::size_t current_ = 0;
};

}  // namespace rt::framework
