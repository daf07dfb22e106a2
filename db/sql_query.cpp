/*
 * Implements the query dataset over a Connection. SQL lines make one text, whose named parameters
 * are scanned through a shared, bounded cache and matched to Param values. Open runs the text and
 * keeps every row in memory, and navigation and field access read that row set by index. Changing
 * the text or the connection closes the query first. Field lookups by name are remembered for each
 * open, and ExecSQL runs the text for its row count without keeping rows.
 */
#include "db/sql_query.h"

#include <functional>
#include <mutex>
#include <unordered_map>

#include "db/dialect/tokenizer.h"
#include "db/error.h"
#include "tools/ascii_case.h"
#include "tools/text_hash.h"

namespace rt::db {
namespace {

// Field names a query remembers between the rows.
constexpr std::size_t kKeptLookups = 16;

}  // namespace

const Value& Field::AsValue() const {
  // A field with no current row reads as this shared null value.
  static const Value kNull;
  return value_ != nullptr ? *value_ : kNull;
}

namespace {

std::vector<String> ScanParamNames(StringView sql) {
  std::vector<String> names;
  for (const auto& token : dialect::Tokenize(sql)) {
    if (token.kind != dialect::TokenKind::kParam) continue;
    const StringView name = dialect::ParamName(token);
    bool seen = false;
    // Duplicates are found case-insensitively, and the first spelling is kept.
    for (const auto& known : names) seen = seen || tools::SameText(known, name);
    if (!seen) names.emplace_back(name);
  }
  return names;
}

// The names of texts already scanned: a query's text is set line by line,
// and the same statements are set again and again (one per invoice).
constinit bool g_paramNamesCacheGone = false;

class ParamNamesCache {
 public:
  ParamNamesCache() = default;
  // Texts set while the process or the library is torn down are scanned
  // without it.
  ~ParamNamesCache() { g_paramNamesCacheGone = true; }
  ParamNamesCache(const ParamNamesCache&) = delete;
  ParamNamesCache& operator=(const ParamNamesCache&) = delete;

  // The scan runs outside the lock, so two threads may scan the same text, and emplace keeps the
  // entry that arrived first. Each caller gets its own copy of the names.
  std::vector<String> Of(StringView sql) {
    {
      std::lock_guard lock(mutex_);
      const auto found = names_.find(sql);
      if (found != names_.end()) return found->second;
    }
    std::vector<String> names = ScanParamNames(sql);
    std::lock_guard lock(mutex_);
    // At 512 texts the whole cache is emptied instead of entries being evicted one by one.
    if (names_.size() >= kCapacity) names_.clear();
    names_.emplace(String(sql), names);
    return names;
  }

 private:
  static constexpr std::size_t kCapacity = 512;
  std::mutex mutex_;
  std::unordered_map<String, std::vector<String>, tools::TextHash, std::equal_to<>> names_;
};

ParamNamesCache g_paramNamesCache;

}  // namespace

std::vector<String> ParamNamesOf(StringView sql) {
  // Every parameter starts with a colon.
  if (sql.find(u':') == StringView::npos) return {};
  // Once the cache's destructor has run, texts are scanned directly instead of going through a
  // destroyed object.
  return g_paramNamesCacheGone ? ScanParamNames(sql) : g_paramNamesCache.Of(sql);
}

void SqlQuery::SetConnection(Connection* connection) {
  if (connection == connection_) return;
  Close();
  Unprepare();
  connection_ = connection;
}

void SqlQuery::SetSql(std::vector<String> lines) {
  Close();
  Unprepare();
  sql_ = std::move(lines);
  // The parameters follow the text; values of names that stay are kept.
  std::vector<Param> old = std::move(params_);
  params_.clear();
  for (auto& name : ParamNamesOf(Text())) {
    Param param;
    param.name = name;
    for (auto& previous : old) {
      if (tools::SameText(previous.name, name)) {
        param = std::move(previous);
        param.name = name;
        break;
      }
    }
    params_.push_back(std::move(param));
  }
}

void SqlQuery::AddSql(StringView line) {
  // Rebuilds the whole text, so every added line closes the query and rescans the parameters.
  std::vector<String> lines = sql_;
  lines.emplace_back(line);
  SetSql(std::move(lines));
}

void SqlQuery::ClearSql() { SetSql({}); }

String SqlQuery::Text() const {
  String text;
  for (std::size_t i = 0; i < sql_.size(); ++i) {
    if (i > 0) text += u"\r\n";
    text += sql_[i];
  }
  return text;
}

Param* SqlQuery::FindParam(StringView name) {
  for (auto& param : params_)
    if (tools::SameText(param.name, name)) return &param;
  return nullptr;
}

Param& SqlQuery::ParamByName(StringView name) {
  if (Param* param = FindParam(name)) return *param;
  throw DbError("Parameter '" + ToUtf8(name) + "' not found");
}

void SqlQuery::Prepare() {
  RequireConnection();
  prepared_ = true;
}

void SqlQuery::Unprepare() { prepared_ = false; }

void SqlQuery::RequireConnection() const {
  if (connection_ == nullptr) throw DbError("Missing SQLConnection property");
  if (!connection_->Connected()) throw DbError("The database connection is not open");
}

void SqlQuery::Open() {
  if (active_) return;
  lookups_.clear();
  RequireConnection();
  // fetchWhole_ picks Execute over Query, and either result must carry a result set.
  StatementResult result = fetchWhole_ ? connection_->Execute(Text(), params_) : connection_->Query(Text(), params_);
  if (!result.hasRows) throw DbError("The statement returned no result set: " + ToUtf8(Text()));
  rows_ = std::move(result.rows);
  current_ = 0;
  active_ = true;
}

ResultSet SqlQuery::TakeRows() {
  ResultSet taken = std::move(rows_);
  rows_ = ResultSet();
  // The columns and types stay, so field names still resolve after the rows are taken.
  rows_.columns = taken.columns;
  rows_.types = taken.types;
  current_ = 0;
  lookups_.clear();
  return taken;
}

void SqlQuery::Close() {
  active_ = false;
  rows_ = ResultSet();
  current_ = 0;
  lookups_.clear();
}

void SqlQuery::First() {
  if (!active_) throw DbError("Cannot perform this operation on a closed dataset");
  current_ = 0;
}

void SqlQuery::Next() {
  if (!active_) throw DbError("Cannot perform this operation on a closed dataset");
  // Next stops at RowCount, the Eof position, instead of moving past it.
  if (current_ < rows_.RowCount()) ++current_;
}

void SqlQuery::MoveTo(std::size_t index) {
  if (!active_) throw DbError("Cannot perform this operation on a closed dataset");
  if (index >= rows_.RowCount()) throw DbError("Record not found");
  current_ = index;
}

bool SqlQuery::Eof() const { return !active_ || current_ >= rows_.RowCount(); }

Field SqlQuery::Fields(int index) const {
  if (!active_) throw DbError("Cannot perform this operation on a closed dataset");
  if (index < 0 || index >= FieldCount()) throw DbError("List index out of bounds (" + std::to_string(index) + ")");
  const auto i = static_cast<std::size_t>(index);
  // A column without a recorded type reports kUnknown, and at Eof the field has no value.
  const FieldType type = i < rows_.types.size() ? rows_.types[i] : FieldType::kUnknown;
  const Value* value = current_ < rows_.RowCount() ? &rows_.At(current_, i) : nullptr;
  return Field(rows_.columns[i], type, value);
}

bool SqlQuery::HasField(StringView name) const {
  for (const auto& column : rows_.columns)
    if (tools::SameText(column, name)) return true;
  return false;
}

Field SqlQuery::FieldByName(StringView name) const {
  if (active_) {
    // Kept names compare as written, so another casing of a name scans the columns again and takes
    // a slot of its own, up to 16.
    for (const auto& [asked, column] : lookups_)
      if (asked == name) return Fields(static_cast<int>(column));
    for (std::size_t i = 0; i < rows_.columns.size(); ++i) {
      if (!tools::SameText(rows_.columns[i], name)) continue;
      if (lookups_.size() < kKeptLookups) lookups_.emplace_back(name, i);
      return Fields(static_cast<int>(i));
    }
  }
  throw DbError("Field '" + ToUtf8(name) + "' not found");
}

std::int64_t SqlQuery::ExecSQL(bool /*direct*/) {
  RequireConnection();
  Close();
  const StatementResult result = connection_->Execute(Text(), params_);
  // A negative or zero count gives 0.
  return result.rowsAffected > 0 ? result.rowsAffected : 0;
}

}  // namespace rt::db
