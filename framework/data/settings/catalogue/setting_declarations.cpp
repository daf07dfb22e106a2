#include "framework/data/settings/catalogue/setting_declarations.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>

#include "framework/data/settings/catalogue/setting_catalogue_check.h"
#include "framework/data/settings/catalogue/setting_key_index.h"
#include "framework/data/settings/catalogue/setting_names.h"
#include "framework/data/settings/catalogue/setting_table_check.h"
#include "framework/util/file_cl.h"
#include "framework/util/file_log.h"
#include "framework/util/string_cl.h"
#include "platform/env.h"
#include "tools/log_file.h"

namespace rt::framework {

namespace {

using enum TSettingKind;
using enum TTabPageName;

// Constant data: nothing of it is built at load.
constexpr TSettingDeclaration kDeclarations[] = {
#define RT_SETTING(member, key, kind, page, perHotel, defaultValue) {key, kind, page, perHotel, defaultValue},
#include "framework/data/settings/catalogue/setting_catalogue.inc"
#undef RT_SETTING
};
static_assert(std::size(kDeclarations) == kSettingCount);

// Each row's key: its own, or its member's name from the third character on.
constexpr std::array<StringView, kSettingCount> kKeys = [] {
  std::array<StringView, kSettingCount> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    keys[i] = kDeclarations[i].Key.empty() ? catalogue::kSettingNames[i].substr(2) : kDeclarations[i].Key;
  }
  return keys;
}();

// What the start-up check finds in the catalogue, found while compiling.
constexpr catalogue::TKeyFindings kCatalogueFindings = catalogue::FindKeysDeclaredTwice(kKeys);
static_assert(!kCatalogueFindings.overflow, "more keys declared twice than the findings hold");
static_assert(!kCatalogueFindings.beyondAscii, "a key beyond ASCII: compare it with the run-time check");

// The shell's number of the program-files folder.
constexpr int kCsidlProgramFiles = 0x0026;

struct TDeclarationTable {
  bool built = false;
  std::vector<TSettingRecord> rows;
  TSettingKeyIndex keys;
  std::vector<String> problems;
  std::unique_ptr<TSettingKeyIndex> names;  // made by the first lookup by name
};

// Behind a plain pointer: the unit list stops at unload after function-local
// statics made later than it are gone, and its Finalization frees the table.
TDeclarationTable* g_table = nullptr;

TDeclarationTable& Table() {
  if (g_table == nullptr) g_table = new TDeclarationTable();
  return *g_table;
}

String ProgramFilesFolder() { return TFileCL::SHSpecialFolder(kCsidlProgramFiles); }

String InFolder(const String& folder, StringView first, StringView second) {
  String path = folder;
  path += platform::kPathDelimiter;
  path += first;
  path += platform::kPathDelimiter;
  path += second;
  return path;
}

// The three defaults that depend on the machine or on the string helpers.
void MakeStartUpDefaults(std::vector<TSettingRecord>& rows) {
  auto row = [&rows](TSetting setting) -> TSettingRecord& { return rows[static_cast<std::size_t>(setting)]; };
  row(TSetting::hsCCITransactionTextSetup).Default = TString::ArrayToCSV(
      u" ", u"[", u"]",
      {u"CardTypeText", u"CardNo", u"ExpireDate", u"ResearchNo", u"AuthStatus", u"AuthCode", u"AccountCreditText"});
  const String programFiles = ProgramFilesFolder();
  row(TSetting::hsInterface_ISP_DB_LocalFolder).Default = InFolder(programFiles, u"FirstSpot", u"DataSource");
  row(TSetting::hsInterface_ISP_DB_PWD_EncryptorPath).Default = InFolder(programFiles, u"FirstSpot", u"Dispatcher");
}

std::vector<String> CatalogueProblems() {
  std::vector<String> problems;
  for (int k = 0; k < kCatalogueFindings.count; ++k) {
    const catalogue::TKeyPair pair = kCatalogueFindings.pairs[static_cast<std::size_t>(k)];
    problems.push_back(SettingPresentTwiceText(kKeys[static_cast<std::size_t>(pair.first)],
                                               kKeys[static_cast<std::size_t>(pair.second)]));
  }
  return problems;
}

void Build(TDeclarationTable& table) {
  std::vector<TSettingRecord> rows = DeclaredSettingRows();
  TSettingKeyIndex keys(rows.size());
  std::vector<String> problems = CompleteAndCheckSettingTable(rows, keys);
  MakeStartUpDefaults(rows);
  table.rows = std::move(rows);
  table.keys = std::move(keys);
  table.problems = std::move(problems);
  table.built = true;
}

TDeclarationTable& BuiltTable() {
  TDeclarationTable& table = Table();
  if (!table.built) Build(table);
  return table;
}

void Report(const std::vector<String>& problems) noexcept {
  for (const String& problem : problems) {
    if (TFileLog* log = SharedFileLog()) {
      try {
        log->AddText(TLogEntryType::letError, problem);
      } catch (...) {
        // A logger that fails must not stop the library from loading.
      }
    }
    try {
      tools::LogError(u"Error : " + problem);
    } catch (...) {
      // Out of memory for the line: the problem stays in the table's list.
    }
  }
}

}  // namespace

const TSettingDeclaration& SettingDeclaration(TSetting setting) {
  const auto index = static_cast<std::size_t>(setting);
  if (index >= std::size(kDeclarations)) throw std::out_of_range("TSetting out of range");
  return kDeclarations[index];
}

std::vector<TSettingRecord> DeclaredSettingRows() {
  std::vector<TSettingRecord> rows(std::size(kDeclarations));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TSettingDeclaration& declaration = kDeclarations[i];
    TSettingRecord& row = rows[i];
    row.Tab = declaration.Tab;
    row.SearchKey.assign(declaration.Key);
    row.Default.assign(declaration.Default);
    row.SettingType = static_cast<TSetting>(i);
    row.Kind = declaration.Kind;
    row.PH = declaration.PH;
  }
  return rows;
}

TSettingRecord& SettingRecord(TSetting setting) {
  TDeclarationTable& table = BuiltTable();
  const auto index = static_cast<std::size_t>(setting);
  if (index >= table.rows.size()) throw std::out_of_range("TSetting out of range");
  return table.rows[index];
}

std::optional<TSetting> SettingByKey(StringView key) {
  const std::optional<int> found = BuiltTable().keys.Find(key);
  if (!found) return std::nullopt;
  return static_cast<TSetting>(*found);
}

std::optional<TSetting> SettingByName(StringView memberName) {
  TDeclarationTable& table = Table();
  if (!table.names) {
    auto names = std::make_unique<TSettingKeyIndex>(kSettingCount);
    for (int i = 0; i < kSettingCount; ++i) names->FindOrAdd(SettingName(static_cast<TSetting>(i)), i);
    table.names = std::move(names);
  }
  const std::optional<int> found = table.names->Find(memberName);
  if (!found) return std::nullopt;
  return static_cast<TSetting>(*found);
}

const std::vector<String>& SettingDeclarationProblems() {
  static const std::vector<String>* const none = new std::vector<String>();
  return g_table != nullptr ? g_table->problems : *none;
}

void THotelSetupTLUnitController::Initialization() {}

void THotelSetupTLUnitController::Finalization() noexcept {}

void THotelSetupKLUnitController::Initialization() {
  // Nothing cached at load: a table an early lookup built is made afresh on
  // first use (building it here would cost the load more than it may).
  delete g_table;
  g_table = nullptr;
  TDeclarationTable& table = Table();
  table.problems = CatalogueProblems();
  Report(table.problems);
}

void THotelSetupKLUnitController::Finalization() noexcept {
  delete g_table;
  g_table = nullptr;
}

}  // namespace rt::framework
