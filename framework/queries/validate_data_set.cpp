/*
 * Keeps validation errors as rows in a vector with a cursor index. Locate scans the rows in order
 * for the first match and moves the cursor only when it finds one. ErrorAdd, ErrorExist and
 * ErrorsExist build on Locate, and the field getters read the row under the cursor, giving empty
 * text or 0 once the cursor has run past the end.
 */
#include "framework/queries/validate_data_set.h"

#include <algorithm>

#include "framework/sessions/session_exceptions.h"

namespace rt::framework {

namespace {

// A text field keeps at most its width; an empty text is no value.
String Fit(const String& text, std::size_t size) { return text.substr(0, size); }

void Require(const String& value, StringView fieldName) {
  if (value.empty()) throw EGeneralError(u"Field '" + String(fieldName) + u"' must have a value");
}

}  // namespace

// A null AErrorCode skips the code test, so a row with that name and number matches whatever its
// code.
bool TValidateDataSet::Locate(const String& ADataSetName, int ARecordNo, const int* AErrorCode) {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const Row& row = rows_[i];
    if (row.dataSetName != ADataSetName || row.recNo != ARecordNo) continue;
    if (AErrorCode != nullptr && row.errorCode != *AErrorCode) continue;
    current_ = i;
    return true;
  }
  return false;
}

void TValidateDataSet::ErrorAdd(const String& ADataSetName, int ARecordNo, int AErrorCode, const String& AFields) {
  // A duplicate is not added again; the Locate inside ErrorExist has already made the existing row
  // current.
  if (ErrorExist(ADataSetName, ARecordNo, AErrorCode)) return;
  Row row{Fit(ADataSetName, kDataSetNameSize), ARecordNo, AErrorCode, Fit(AFields, kFieldsSize)};
  // Checked after cutting, so a row is only pushed once both texts are non-empty; a throw leaves
  // rows_ and the cursor as they were.
  Require(row.dataSetName, u"DataSetName");
  Require(row.fields, u"Fields");
  rows_.push_back(std::move(row));
  current_ = rows_.size() - 1;
}

bool TValidateDataSet::ErrorExist(const String& ADataSetName, int ARecordNo, int AErrorCode) {
  return Locate(ADataSetName, ARecordNo, &AErrorCode);
}

bool TValidateDataSet::ErrorsExist(const String& ADataSetName, int ARecordNo) {
  return Locate(ADataSetName, ARecordNo, nullptr);
}

int TValidateDataSet::ErrorDeleteAll(const String& ADataSetName, int ARecordNo) {
  // Compared as values, so a name holding an apostrophe is just a name.
  const auto matches = [&](const Row& row) { return row.dataSetName == ADataSetName && row.recNo == ARecordNo; };
  const auto count = std::count_if(rows_.begin(), rows_.end(), matches);
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(), matches), rows_.end());
  // Erasing shifts the rows, so the cursor goes back to the first row instead of pointing at a
  // different row than before.
  current_ = 0;
  return static_cast<int>(count);
}

String TValidateDataSet::DataSetName() const { return Current() ? Current()->dataSetName : String(); }
int TValidateDataSet::RecordNo() const { return Current() ? Current()->recNo : 0; }
int TValidateDataSet::ErrorCode() const { return Current() ? Current()->errorCode : 0; }
String TValidateDataSet::Fields() const { return Current() ? Current()->fields : String(); }

}  // namespace rt::framework
