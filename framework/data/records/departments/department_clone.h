#pragma once
// A second cursor over a department list's client rows (TDepartmentFX.Clone):
// its own position and its own filter, "<field> = <value>", over the same
// rows. Moving it leaves the client's cursor where it was; a value written
// through it is an edit of that row on the client, posted at once.

#include <cstddef>
#include <vector>

#include "db/value.h"
#include "platform/text.h"

namespace rt::framework {

class TClientDataSet;

class TDepartmentClone {
 public:
  explicit TDepartmentClone(TClientDataSet& AClient) : client_(AClient) {}

  // The filter text ("HotelNumber = 3") and whether it is on; the rows seen
  // are those whose field equals the value (NULL equals NULL).
  const String& Filter() const { return filter_; }
  void SetFilter(StringView AField, const db::Value& AValue);
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool AFiltered);

  // The rows seen, in the client's order; the cursor goes to the first.
  int RecordCount() const { return static_cast<int>(rows_.size()); }
  void First();
  void Last();
  void Next();
  bool Eof() const { return position_ >= rows_.size(); }
  db::Value FieldValue(StringView AName) const;
  // Edits the current row on the client and posts it; the client's cursor
  // is back where it was.
  void SetFieldValue(StringView AName, db::Value AValue);

 private:
  void Refresh();

  TClientDataSet& client_;
  String filter_;
  String field_;
  db::Value value_;
  bool filtered_ = false;
  std::vector<std::size_t> rows_;
  std::size_t position_ = 0;
};

}  // namespace rt::framework
