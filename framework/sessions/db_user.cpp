/*
 * Locates and reads the connection file into a parameter list, and keeps such descriptions in a
 * collection with a current position. TDbUserSys::Create finds the file through GetDbUserFilePath,
 * adds a description that Adopt makes current, then Read fills its parameters from the file's keys
 * for the pool type; if Read throws, the item is removed and the earlier position restored. Sync
 * picks an existing description by its parameters or adds one.
 */
#include "framework/sessions/db_user.h"

#include <utility>

#include "framework/sessions/session_exceptions.h"
#include "framework/util/file_log.h"
#include "framework/util/morvane_exception.h"
#include "framework/util/string_cl.h"
#include "framework/util/text_case.h"
#include "framework/util/win32_cl.h"
#include "platform/env.h"
#include "platform/secrets.h"

namespace rt::framework {
namespace {

bool IsDelimiter(char16_t c) {
#if defined(_WIN32)
  return c == u'\\' || c == u'/' || c == u':';
#else
  return c == u'/';
#endif
}

// The folder part of a file name, with its trailing delimiter.
String FolderOf(StringView fileName) {
  // Walks back to just after the last delimiter: "/opt/app/host" gives "/opt/app/", and a name
  // without any delimiter gives empty text.
  std::size_t end = fileName.size();
  while (end > 0 && !IsDelimiter(fileName[end - 1])) --end;
  return String(fileName.substr(0, end));
}

bool IsAbsolutePath(StringView path) {
  if (path.empty()) return false;
#if defined(_WIN32)
  if (path[0] == u'\\' || path[0] == u'/') return true;
  // A drive letter such as "C:" counts as absolute, even without a delimiter after it.
  return path.size() >= 2 && path[1] == u':';
#else
  return path[0] == u'/';
#endif
}

String EnvironmentText(StringView name) {
  return platform::CurrentEnv().EnvironmentVariable(String(name)).value_or(String());
}

// Section and keys that name the server and the database, by pool type;
// empty keys are not read.
struct ServerKeys {
  StringView serverSection, serverKey, databaseSection, databaseKey;
};

ServerKeys KeysFor(TPoolType type) {
  switch (type) {
    case TPoolType::ptNormal: return {u"Database", u"ServerName", u"Database", u"DatabaseName"};
    case TPoolType::ptInterface: return {u"Database", u"ServerName", u"Database", u"IntDatabaseName"};
    case TPoolType::ptMorvaneOnline: return {u"Online", u"ServerName", u"Online", u"DatabaseName"};
    case TPoolType::ptCustom:
    // These types give empty keys, so Read sets neither the server nor the database for them.
    case TPoolType::ptNoHistory: break;
  }
  return {};
}

}  // namespace

// --- TDbUser ---

TDbUser::~TDbUser() = default;

TDbUser& TDbUser::Create(TDbUserCollection& collection) {
  return collection.Adopt(std::unique_ptr<TDbUser>(new TDbUser(collection)));
}

String TDbUser::DatabaseName() const { return TString::StripBrackets(params_.Value(kParamDatabase)); }

String TDbUser::ServerName() const { return TString::StripBrackets(params_.Value(kParamHostName)); }

int TDbUser::Index() const { return collection_->IndexOf(*this); }

// --- TDbUserSys ---

String TDbUserSys::GetDbUserFilePath(const TDbUserCollection& collection, const String& ADbUserFilePath) {
  if (!ADbUserFilePath.empty()) return ADbUserFilePath;

  platform::Env& env = platform::CurrentEnv();
  const String hostFolder = FolderOf(env.MainModulePath());
  String parentStep = u"..";
  parentStep += platform::kPathDelimiter;
  String home = EnvironmentText(kMorvaneHomeVariable);
  home += platform::kPathDelimiter;

  // Tried in this order and the first that exists wins; when the variable is unset, the home
  // candidate is just a delimiter followed by the file name.
  const String candidates[] = {
      hostFolder + kDbUserFileName,
      FolderOf(TWin32CL::GetModuleName()) + kDbUserFileName,
      hostFolder + parentStep + kDbUserFileName,
      home + kDbUserFileName,
  };
  for (const String& candidate : candidates) {
    if (env.FileExists(candidate)) return candidate;
  }
  // Finding nothing is only an error while no description is current; otherwise empty text tells
  // Create to keep using the current one.
  if (collection.Index() == -1) {
    throw EGeneralError(
        u"TDbUserSys.Create.GetDbUserFilePath: UserID.sys file not found in folder, parent folder "
        u"or 'MORVANE_HOME' Env var!");
  }
  return {};
}

TDbUserSys* TDbUserSys::Create(TDbUserCollection& collection, const String& ADbUserFilePath, TPoolType APoolType) {
  const String fileName = GetDbUserFilePath(collection, ADbUserFilePath);
  if (fileName.empty()) return nullptr;

  if (TFileLog* log = SharedFileLog()) {
    log->Add(TLogEntryType::letInfo, u"TDbUserSys.Create.GetDbUserFilePath", u"DbUserFileName;PoolType",
             {TTaggedValue::UnicodeString(fileName), TTaggedValue::Integer(static_cast<std::int32_t>(APoolType))},
             TParamPrintStyle::ppsBasic2);
  }

  // Adopt makes the new item current, and deleting the current item sets the position to -1, so
  // the earlier position is saved here to restore on failure.
  const int previousIndex = collection.Index();
  TDbUserSys& item = static_cast<TDbUserSys&>(collection.Adopt(std::unique_ptr<TDbUser>(new TDbUserSys(collection))));
  try {
    item.Read(fileName, APoolType);
  } catch (...) {
    // A description without server or database must not remain, nor stay current.
    collection.Delete(item.Index());
    collection.SetIndex(previousIndex);
    throw;
  }
  collection.SetIndex(item.Index());
  return &item;
}

void TDbUserSys::Read(const String& fileName, TPoolType poolType) {
  // The description owns the section file; Sections points into it so that GetServiceParam on a
  // state can read further keys.
  iniUserID_ = std::make_unique<TSectionFile>(fileName);
  SetSections(iniUserID_.get());
  const TSectionFile& ini = *iniUserID_;
  TNameValueList& params = Params();

  const ServerKeys keys = KeysFor(poolType);
  // SetValue with the empty default removes the parameter, so a missing key leaves no HostName or
  // Database line and the check below sees empty text.
  if (!keys.serverKey.empty()) params.SetValue(kParamHostName, ini.ReadString(keys.serverSection, keys.serverKey, u""));
  if (!keys.databaseKey.empty()) {
    params.SetValue(kParamDatabase, ini.ReadString(keys.databaseSection, keys.databaseKey, u""));
  }

  const String serverName = params.Value(kParamHostName);
  const String databaseName = params.Value(kParamDatabase);
  if (serverName.empty() || databaseName.empty()) {
    throw EMorvaneException(
        ClassName(), u"Create", u"Required %s information is missing!\r(%s=%s; %s=%s)",
        {String(kDbUserFileName), String(kParamHostName), serverName, String(kParamDatabase), databaseName});
  }

  // The environment supplies the default used when the file does not give the key.
  params.SetValue(kParamUserName, ini.ReadString(u"Database", u"UserName", EnvironmentText(kDefaultDbUserVariable)));
  const String password = ini.ReadString(u"Database", u"PassWord", EnvironmentText(kDefaultDbPasswordVariable));
  // Known from here on: no message or log line the library writes later shows it.
  platform::RememberSecret(password);
  params.SetValue(kParamPassword, password);

  // Our own keys: which access driver, which ODBC driver, which dialect.
  for (StringView key : {StringView(kParamDriver), StringView(kParamOdbcDriver), StringView(kParamDialect)}) {
    // An absent key removes the parameter, so only the keys the file gives become parameters.
    params.SetValue(key, ini.ReadString(u"Database", key, u""));
  }
  // The embedded database is a file: a relative name is taken beside the
  // connection file, so the description does not depend on the current folder.
  if (AnsiSameText(params.Value(kParamDriver), u"sqlite") && !IsAbsolutePath(databaseName) &&
      databaseName.front() != u':' && !AnsiSameText(StringView(databaseName).substr(0, 5), u"file:")) {
    // The check above makes databaseName non-empty, so front() is valid; names starting with ':'
    // or "file:" are kept as given. For example "hotel.db" with the file "/srv/m/UserId.Sys"
    // becomes "/srv/m/hotel.db".
    params.SetValue(kParamDatabase, FolderOf(fileName) + databaseName);
  }
}

// --- TDbUserCollection ---

TDbUser& TDbUserCollection::Adopt(std::unique_ptr<TDbUser> item) {
  items_.push_back(std::move(item));
  index_ = static_cast<int>(items_.size()) - 1;
  return *items_.back();
}

TDbUser* TDbUserCollection::CurrentDbUser() const {
  if (index_ < 0 || index_ >= Count()) return nullptr;
  return items_[static_cast<std::size_t>(index_)].get();
}

int TDbUserCollection::IndexOf(const TDbUser& item) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == &item) return static_cast<int>(i);
  }
  return -1;
}

void TDbUserCollection::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  // Deleting the current item leaves none current; deleting an earlier one shifts the position
  // down so it still names the same item.
  if (index_ == index) {
    index_ = -1;
  } else if (index_ > index) {
    --index_;
  }
}

int TDbUserCollection::Sync(const TNameValueList& AParams) {
  for (int i = 0; i < Count(); ++i) {
    const TNameValueList& params = Item(i).Params();
    bool matches = true;
    // AParams need only be a subset: the name lookup ignores case, values must match exactly, and
    // an empty AParams matches the first item.
    for (std::size_t p = 0; p < AParams.Count() && matches; ++p) {
      const String name = AParams.Name(p);
      const int at = params.IndexOfName(name);
      matches = at >= 0 && params.ValueFromIndex(static_cast<std::size_t>(at)) == AParams.ValueFromIndex(p);
    }
    if (matches) {
      index_ = i;
      return i;
    }
  }
  // With no match, Create appends a new item and makes it current, then it gets a copy of AParams.
  TDbUser& added = TDbUser::Create(*this);
  added.Params() = AParams;
  return added.Index();
}

}  // namespace rt::framework
