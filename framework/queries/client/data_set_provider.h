#pragma once
// The provider between a query and its client dataset: it hands the
// client the query's rows when the client opens, and writes the client's
// pending changes back as statements on the query's session state, all of
// one apply in one transaction (a savepoint inside the caller's), keyed by
// the key columns only.

#include <cstdint>

#include "framework/queries/client/client_data_set.h"
#include "framework/queries/component.h"
#include "framework/util/enum_set.h"

namespace rt::framework {

class TExtQuery;

enum class TProviderOption : std::uint8_t {
  poFetchDetailsOnDemand,
  poAutoRefresh,
  poPropogateChanges,
  poRetainServerOrder,
  poReadOnly,
};
using TProviderOptions = EnumSet<TProviderOption, 5>;

enum class TUpdateMode : std::uint8_t { upWhereAll, upWhereChanged, upWhereKeyOnly };

class TDataSetProvider : public TComponent, public TRowSource {
 public:
  // Owned by the query it serves.
  explicit TDataSetProvider(TExtQuery& AQuery);

  String ClassName() const override { return u"TDataSetProvider"; }

  TExtQuery& DataSet() const { return query_; }
  const TProviderOptions& Options() const { return options_; }
  void SetOptions(const TProviderOptions& AOptions) { options_ = AOptions; }
  TUpdateMode UpdateMode() const { return updateMode_; }
  void SetUpdateMode(TUpdateMode AMode) { updateMode_ = AMode; }

  // Opens the query when it is closed, takes its field definitions (type,
  // size and required flag from the table definition where it has the
  // column) and a copy of its rows, and closes it again when it was closed.
  void GetRows(std::vector<TFieldDef>& AFieldDefs, std::vector<std::vector<db::Value>>& ARows) override;

  // Writes the client's pending changes; the number of failed rows.
  int ApplyUpdates(TClientDataSet& AClient);

  // A column's part in writing rows back: an original column of the table
  // definition is written, a key column (or AddressTypeNumber) also keys
  // the row, an identity only keys it; anything else takes no part.
  static TProviderFlags FlagsFor(const TAttribute* AAttribute);

  // The statement texts the provider writes, for a table and the fields
  // that take part (exposed so the texts can be checked).
  static String InsertText(StringView ATable, const std::vector<String>& AFields);
  static String UpdateText(StringView ATable, const std::vector<String>& AFields, const std::vector<String>& AKeys,
                           const std::vector<bool>& AKeyIsNull);
  static String DeleteText(StringView ATable, const std::vector<String>& AKeys, const std::vector<bool>& AKeyIsNull);

 private:
  TExtQuery& query_;
  TProviderOptions options_;
  TUpdateMode updateMode_ = TUpdateMode::upWhereKeyOnly;
};

}  // namespace rt::framework
