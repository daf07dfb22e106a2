#pragma once
// Connection descriptions: which server, database and login a session state
// uses. TDbUser is a list of connection parameters under the access layer's
// names; TDbUserSys is one read from the connection file "UserId.Sys";
// TDbUserCollection keeps them and knows the current one.
//
// Besides the keys of the hotel installation, the file's "Database" section
// may choose the access driver ("Driver": "sqlite" or "odbc", the default),
// the ODBC driver ("OdbcDriver") and the SQL dialect of an ODBC data source
// ("Dialect"); they become parameters of the same names. The login of a file
// without one comes from the environment (MORVANE_DB_USER,
// MORVANE_DB_PASSWORD), never from the code. See the README, "Connection file".

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/sessions/name_value_list.h"
#include "framework/sessions/section_file.h"
#include "platform/text.h"

namespace rt::framework {

class TDbUserCollection;

// Which part of the connection file describes the database.
enum class TPoolType : std::uint8_t {
  ptNormal = 0,
  ptInterface = 1,
  ptMorvaneOnline = 2,
  ptCustom = 3,
  ptNoHistory = 4,
};

// Parameter names of the access layer.
inline constexpr char16_t kParamHostName[] = u"HostName";
inline constexpr char16_t kParamDatabase[] = u"Database";
inline constexpr char16_t kParamUserName[] = u"User_Name";
inline constexpr char16_t kParamPassword[] = u"Password";
// Our own: the access driver, the ODBC driver's name, the SQL dialect.
inline constexpr char16_t kParamDriver[] = u"Driver";
inline constexpr char16_t kParamOdbcDriver[] = u"OdbcDriver";
inline constexpr char16_t kParamDialect[] = u"Dialect";

inline constexpr char16_t kDbUserFileName[] = u"UserId.Sys";
// Where the installation keeps the hotel system when the file is not beside
// the programs.
inline constexpr char16_t kMorvaneHomeVariable[] = u"MORVANE_HOME";
// The login of a connection file that names none.
inline constexpr char16_t kDefaultDbUserVariable[] = u"MORVANE_DB_USER";
inline constexpr char16_t kDefaultDbPasswordVariable[] = u"MORVANE_DB_PASSWORD";

class TDbUser {
 public:
  virtual ~TDbUser();
  TDbUser(const TDbUser&) = delete;
  TDbUser& operator=(const TDbUser&) = delete;

  // Adds a description with empty parameters to the collection and makes it
  // the current one. The collection owns it.
  static TDbUser& Create(TDbUserCollection& collection);

  virtual String ClassName() const { return u"TDbUser"; }

  TNameValueList& Params() { return params_; }
  const TNameValueList& Params() const { return params_; }
  // The connection file's sections; none for a description not read from a file.
  const TSectionFile* Sections() const { return sections_; }

  // "Database" and "HostName" with every "[" and "]" removed; empty when missing.
  String DatabaseName() const;
  String ServerName() const;

  TDbUserCollection& Collection() const { return *collection_; }
  // Position in the collection.
  int Index() const;

 protected:
  explicit TDbUser(TDbUserCollection& collection) : collection_(&collection) {}
  void SetSections(const TSectionFile* sections) { sections_ = sections; }

 private:
  TDbUserCollection* collection_;
  TNameValueList params_;
  const TSectionFile* sections_ = nullptr;
};

class TDbUserSys : public TDbUser {
 public:
  // Finds the connection file (the given name when not empty, else the first
  // "UserId.Sys" beside the host program, beside this library, in the host
  // program's parent folder, in MORVANE_HOME) and adds a description read from
  // it for the pool type. Gives none, adding nothing, when no file is found but
  // the collection already has a current description; without one that is an
  // error, and so is a file that names no server or database.
  static TDbUserSys* Create(TDbUserCollection& collection, const String& ADbUserFilePath, TPoolType APoolType);

  String ClassName() const override { return u"TDbUserSys"; }

  const TSectionFile& IniUserID() const { return *iniUserID_; }

  // The connection file's name, or empty when none is found (and the
  // collection holds a current description). Throws when none is found and
  // there is no current description.
  static String GetDbUserFilePath(const TDbUserCollection& collection, const String& ADbUserFilePath);

 private:
  explicit TDbUserSys(TDbUserCollection& collection) : TDbUser(collection) {}
  void Read(const String& fileName, TPoolType poolType);

  std::unique_ptr<TSectionFile> iniUserID_;
};

class TDbUserCollection {
 public:
  TDbUserCollection() = default;
  TDbUserCollection(const TDbUserCollection&) = delete;
  TDbUserCollection& operator=(const TDbUserCollection&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  TDbUser& Item(int index) const { return *items_.at(static_cast<std::size_t>(index)); }

  // Position of the current description; -1 while there is none.
  int Index() const { return index_; }
  void SetIndex(int index) { index_ = index; }
  // None while there is no current description.
  TDbUser* CurrentDbUser() const;

  // Makes the first description whose parameters hold every name of AParams
  // with an equal value the current one, adding a copy of AParams when none
  // does; gives its position.
  int Sync(const TNameValueList& AParams);

  // Removes a description; the current position follows the items.
  void Delete(int index);
  int IndexOf(const TDbUser& item) const;

 private:
  friend class TDbUser;
  friend class TDbUserSys;
  TDbUser& Adopt(std::unique_ptr<TDbUser> item);

  std::vector<std::unique_ptr<TDbUser>> items_;
  int index_ = -1;
};

}  // namespace rt::framework
