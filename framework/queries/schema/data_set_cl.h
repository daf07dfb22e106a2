#pragma once
// Unit DataSetCL: the dataset helpers' schema checks. Parts of the framework
// adapt to the installed database version by asking the server's catalogue
// whether an object or a table's column exists; the column check keeps a
// process-wide cache, since the record classes ask it again and again.

#include <memory>
#include <unordered_map>

#include "platform/text.h"
#include "tools/text_hash.h"

namespace rt::framework {

class TXState;

// The object kinds of the server's catalogue (sysobjects.xtype).
enum class TSQLObjectType {
  sotCHECKConstraint,
  sotDEFAULTConstraint,
  sotFOREIGNKEYConstraint,
  sotLog,
  sotStoredProcedure,
  sotPRIMARYKEYConstraint,
  sotReplicationFilterStoredProcedure,
  sotSystemTable,
  sotTrigger,
  sotUserTable,
  sotUNIQUEConstraint,
  sotView,
  sotExtendedStoredProcedure,
};

// The catalogue's code of a kind: "C", "D", "F", "L", "P", "PK", "RF", "S",
// "TR", "U", "UQ", "V", "X".
StringView SQLObjectTypeCode(TSQLObjectType AObjectType);

class TTDataSet {
 public:
  enum class TFieldExistsSQLState { fessNotInCache, fessAlive, fessDead };

  // The column checks' answers, by the upper-case key "FIELD;TABLE".
  class TFieldExistsSQLCache {
   public:
    TFieldExistsSQLCache() = default;
    static std::unique_ptr<TFieldExistsSQLCache> Create() { return std::make_unique<TFieldExistsSQLCache>(); }

    // Keeps the answer for the pair; the caller adds only after a miss.
    void AddField(const String& AFieldName, const String& ATableName, bool AExists);
    TFieldExistsSQLState Check(const String& AFieldName, const String& ATableName) const;
    int Count() const { return static_cast<int>(answers_.size()); }

   private:
    std::unordered_map<String, bool, tools::TextHash, std::equal_to<>> answers_;
  };

  // The process's cache; made again when missing (before the unit started or
  // after it stopped).
  static TFieldExistsSQLCache& FieldExistsSQLCache();

  // Whether the catalogue holds an object of that name and kind. Runs on
  // AState, the shared default state when none; an empty name is false
  // without asking.
  static bool SQLObjectExists(const String& AObjectName, TSQLObjectType AObjectType, TXState* AState = nullptr);
  // Whether the table (or view) has the column; asked once per pair in any
  // letter case, then answered from the cache. A check that fails raises and
  // caches nothing; empty names are false without asking.
  static bool CheckIfFieldExistsSQL(const String& AFieldName, const String& ATableName, TXState* AState = nullptr);
};

// Creates the column check cache when the unit starts, frees it when it stops.
class TDataSetCLUnitController {
 public:
  static void Initialization();
  static void Finalization();
};

}  // namespace rt::framework
