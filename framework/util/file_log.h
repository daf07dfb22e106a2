#pragma once
// The framework log's client side. Framework code builds a message and hands
// it to the one shared logger, if a host installed one; this library installs
// none, so by default nothing is built and nothing is written. The export
// module's daily log (tools/log_file.h) is a separate facility.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "framework/util/tagged_value.h"
#include "platform/text.h"

namespace rt::framework {

enum class TLogEntryType : std::uint8_t { letNone = 0, letInfo = 1, letDebug = 2, letWarning = 3, letError = 4 };
enum class TParamPrintStyle : std::uint8_t { ppsBasic = 0, ppsBasic2 = 1, ppsExtended = 2 };

using TParamNameArray = std::vector<String>;
using TConstArray = std::vector<TTaggedValue>;

// The message kinds the client hands over with Deliver.
inline constexpr int kLogKindStringList = 1024;
inline constexpr int kLogKindParameterList = 1025;

// Texts the writer renders with; the client does not use them.
StringView LogEntryTypeTag(TLogEntryType type);  // "Info.: ", "Warn.:" (no blank), ...
StringView LogBooleanText(bool value);           // "False", "True"
StringView LogValueKindName(TVarKind kind);      // "vtInteger" ... "vtUnicodeString"

// Detail texts for TLoggableObject::LogDetails.
String LogComponentDetail(StringView componentName);              // " (Name)"
String LogCaptionDetail(StringView textOrCaption);                // " (\"Text\")"
String LogListDetail(std::int64_t capacity, std::int64_t count);  // " (capacity=4, count=2)"

class TLogMessage {
 public:
  virtual ~TLogMessage() = default;

  TLogEntryType EntryType = TLogEntryType::letNone;
  // Left for the writer to fill in.
  std::int32_t UserNumber = 0;
  String GUID;
  String MethodName;
};

class TParameterList : public TLogMessage {
 public:
  String Text;
  TParamPrintStyle Style = TParamPrintStyle::ppsBasic;
  TParamNameArray ParamNameArray;
  // Owned copies; pointers and objects are already turned into short strings.
  TConstArray ConstArray;
};

class TStringListLog : public TLogMessage {
 public:
  std::vector<String> StringList;
};

// The logger's writer part: the current user number under its own lock.
class TFileLogWriter {
 public:
  void SetUserNumber(std::int32_t userNumber);
  std::int32_t UserNumber() const;

 private:
  mutable std::mutex lock_;
  std::int32_t userNumber_ = 0;
};

// The logger as the client sees it. The receiving side derives from it and
// implements Deliver. Like the rest of the framework it is used from one
// thread; only the writer's user number is locked.
class TFileLog {
 public:
  virtual ~TFileLog();
  TFileLog(const TFileLog&) = delete;
  TFileLog& operator=(const TFileLog&) = delete;

  virtual String ClassName() const { return u"TFileLog"; }

  // The method path: quoted names separated by semicolons, innermost last.
  String MethodPath() const;
  // methodName is "Class.Method".
  void EnterMethod(StringView methodName);
  // Removes the innermost entry only, also when the same name was entered
  // more than once; nothing happens on an empty path.
  void LeaveMethod();
  // The innermost name without quotes, or "N/A".
  String CurrentMethod() const;

  // names: comma or semicolon separated, one per value, not trimmed. A count
  // mismatch throws EMorvaneException and delivers nothing.
  void Add(TLogEntryType entryType, StringView text, StringView names, const TConstArray& values,
           TParamPrintStyle style);
  void AddInMethod(TLogEntryType entryType, StringView methodName, TParamPrintStyle style, const TConstArray& values,
                   StringView names, StringView text);
  // One line per line break (CR, LF or CR LF).
  void AddText(TLogEntryType entryType, StringView text);
  void AddTextInMethod(TLogEntryType entryType, StringView methodName, StringView text);
  void AddStrings(TLogEntryType entryType, const std::vector<String>& lines);

  // Stored in the writer part when there is one.
  void SetUserNumber(std::int32_t userNumber);
  TFileLogWriter* Writer() const { return writer_.get(); }

 protected:
  explicit TFileLog(std::unique_ptr<TFileLogWriter> writer = nullptr);

  // Hands a finished message over; the logger owns it from here.
  virtual void Deliver(TLogEntryType entryType, int kind, std::unique_ptr<TLogMessage> message) = 0;

 private:
  std::vector<String> methods_;
  std::unique_ptr<TFileLogWriter> writer_;
};

// The shared logger: none unless a host installs one. The host owns it and
// must uninstall it (nullptr) before freeing it.
TFileLog* SharedFileLog();
void InstallSharedFileLog(TFileLog* logger);

// Enters a method on the shared logger, if there is one, and leaves it again
// when the scope ends, also by an exception, provided that logger is still the
// installed one (a logger swapped out meanwhile is not touched).
class TFileLogMethodScope {
 public:
  explicit TFileLogMethodScope(StringView methodName);
  ~TFileLogMethodScope();
  TFileLogMethodScope(const TFileLogMethodScope&) = delete;
  TFileLogMethodScope& operator=(const TFileLogMethodScope&) = delete;

 private:
  TFileLog* logger_;
};

// Start-up and shut-down of the log unit: start-up sets the shared logger to
// none; shut-down does nothing, since a host's logger is the host's.
class TFileLogUnitController {
 public:
  static void Initialization();
  static void Finalization();
};

}  // namespace rt::framework
