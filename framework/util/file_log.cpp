/*
 * Builds log messages from text, named parameter values or lines, masks passwords in them and
 * hands each one to the writer through Deliver. A stack of entered method names feeds the error
 * texts and the quoted method path. Values are copied when logged: pointers and objects become
 * descriptive short strings at once, and text values are masked, or blanked whole when their
 * parameter name marks a password. The ...InMethod calls and TFileLogMethodScope push a method
 * name and pop it again on exit. A process-wide logger pointer is set by InstallSharedFileLog and
 * cleared by the unit's Initialization.
 */
#include "framework/util/file_log.h"

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "framework/util/morvane_exception.h"
#include "platform/secrets.h"

namespace rt::framework {
namespace {

// Never deleted here; only InstallSharedFileLog and Initialization change it.
TFileLog* g_sharedFileLog = nullptr;

String Decimal(std::int64_t value) { return FromAscii(std::to_string(value)); }

// The text before the first `token`; `text` loses it and the token. Without
// a token the whole text is taken. Nothing is trimmed.
String ResolveNextToken(String& text, char16_t token) {
  const std::size_t at = text.find(token);
  // Without the token the whole text is returned and text is left empty, so a loop over it always
  // ends.
  if (at == String::npos) return std::exchange(text, String());
  String head = text.substr(0, at);
  // "a;b" returns "a" and leaves "b"; ";b" returns an empty first name.
  text.erase(0, at + 1);
  return head;
}

TParamNameArray SplitNames(StringView names) {
  String rest(names);
  for (char16_t& c : rest) {
    // Commas and semicolons both separate names; "id, name" gives "id" and " name", the blank
    // kept. An empty list gives no names, and a trailing separator adds no empty name.
    if (c == u',') c = u';';
  }
  TParamNameArray result;
  while (!rest.empty()) result.push_back(ResolveNextToken(rest, u';'));
  return result;
}

constexpr StringView kHidden = u"$_H_";

String DescribePointer(const void* pointer) {
  String text(kHidden);
  text += u"Pointer = ";
  text += u" ^(";
  if (pointer == nullptr) {
    text += u"NIL";
  } else {
    // As many digits as an address has: 8 on 32-bit builds, 16 on 64-bit.
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    const auto address = reinterpret_cast<std::uintptr_t>(pointer);
    // One hex digit per four bits from the top: 16 digits on 64-bit builds, so 0x1A2B is written
    // "0000000000001A2B".
    for (int shift = static_cast<int>(sizeof(address) * 8) - 4; shift >= 0; shift -= 4) {
      text += kDigits[(address >> shift) & 0xF];
    }
  }
  text += u')';
  return text;
}

String DescribeObject(const TLoggableObject* object) {
  String text(kHidden);
  text += u"TObject = ";
  if (object == nullptr) return text + u" ^(NIL)";
  // Any exception from ClassName or LogDetails is caught, so describing an object never makes the
  // log call throw.
  try {
    String described = text + object->ClassName();
    described += object->LogDetails();
    return described;
  } catch (...) {
    // The object could not describe itself; the caller's log call must not fail for it.
    return text + u" !_DANGLING_POINTER_!";
  }
}

// The owned copy a message keeps of one value. Pointers and objects are
// described now, while they are valid, and stored as short strings.
TTaggedValue CopyForLog(const TTaggedValue& value) {
  switch (value.Kind()) {
    // Values of every other kind are returned unchanged.
    case TVarKind::vtPointer: return TTaggedValue::ShortString(DescribePointer(value.Get<TVarKind::vtPointer>()));
    case TVarKind::vtObject: return TTaggedValue::ShortString(DescribeObject(value.Get<TVarKind::vtObject>()));
    default: return value;
  }
}

// A value of a kind that carries text, masked as every message the library
// writes is; under a password's name, masked whole.
TTaggedValue MaskedForLog(const TTaggedValue& value, bool secretName) {
  const auto mask = [secretName](const String& text) {
    // A secret name replaces the whole text with kSecretMask; otherwise only the known secrets
    // inside it are masked.
    return secretName ? String(platform::kSecretMask) : platform::MaskKnownSecrets(text);
  };
  switch (value.Kind()) {
    // Each text kind keeps its kind; the short strings made by CopyForLog for pointers and objects
    // are masked here too.
    case TVarKind::vtString: return TTaggedValue::ShortString(mask(value.Get<TVarKind::vtString>()));
    case TVarKind::vtPWideChar: return TTaggedValue::PWideChar(mask(value.Get<TVarKind::vtPWideChar>()));
    case TVarKind::vtWideString: return TTaggedValue::WideString(mask(value.Get<TVarKind::vtWideString>()));
    case TVarKind::vtUnicodeString: return TTaggedValue::UnicodeString(mask(value.Get<TVarKind::vtUnicodeString>()));
    default: return value;
  }
}

std::vector<String> SplitLines(StringView text) {
  std::vector<String> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    lines.emplace_back(text.substr(pos, end - pos));
    // "\r\n" counts as one break, a lone "\r" or "\n" as one each; "a\r\nb\n" gives "a" and "b"
    // with no empty last line, while "a\n\nb" keeps the empty middle line.
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
    pos = end + 1;
  }
  return lines;
}

// Leaves the method entered by an ...InMethod call, also when it fails.
class LeaveOnExit {
 public:
  explicit LeaveOnExit(TFileLog& log) : log_(log) {}
  // Pops the stack in its destructor, so it also runs when the logging call throws.
  ~LeaveOnExit() { log_.LeaveMethod(); }
  LeaveOnExit(const LeaveOnExit&) = delete;
  LeaveOnExit& operator=(const LeaveOnExit&) = delete;

 private:
  TFileLog& log_;
};

}  // namespace

StringView LogEntryTypeTag(TLogEntryType type) {
  static constexpr std::array<StringView, 5> kTags = {u"", u"Info.: ", u"Debug: ", u"Warn.:", u"Error: "};
  const auto index = static_cast<std::size_t>(type);
  // Values outside the table give an empty tag instead of an out-of-range read.
  return index < kTags.size() ? kTags[index] : StringView();
}

StringView LogBooleanText(bool value) { return value ? u"True" : u"False"; }

StringView LogValueKindName(TVarKind kind) {
  static constexpr std::array<StringView, 18> kNames = {
      u"vtInteger",  u"vtBoolean", u"vtChar",      u"vtExtended",   u"vtString",    u"vtPointer",
      u"vtPChar",    u"vtObject",  u"vtClass",     u"vtWideChar",   u"vtPWideChar", u"vtAnsiString",
      u"vtCurrency", u"vtVariant", u"vtInterface", u"vtWideString", u"vtInt64",     u"vtUnicodeString"};
  const auto index = static_cast<std::size_t>(kind);
  // Indexed by the enumeration's ordinal; kinds past the eighteen names give an empty view.
  return index < kNames.size() ? kNames[index] : StringView();
}

String LogComponentDetail(StringView componentName) {
  String text = u" (";
  text += componentName;
  return text + u')';
}

String LogCaptionDetail(StringView textOrCaption) {
  String text = u" (\"";
  text += textOrCaption;
  return text + u"\")";
}

String LogListDetail(std::int64_t capacity, std::int64_t count) {
  return u" (capacity=" + Decimal(capacity) + u", count=" + Decimal(count) + u')';
}

void TFileLogWriter::SetUserNumber(std::int32_t userNumber) {
  // The mutex keeps the setter and the getter exclusive of each other.
  const std::lock_guard<std::mutex> guard(lock_);
  userNumber_ = userNumber;
}

std::int32_t TFileLogWriter::UserNumber() const {
  const std::lock_guard<std::mutex> guard(lock_);
  return userNumber_;
}

TFileLog::TFileLog(std::unique_ptr<TFileLogWriter> writer) : writer_(std::move(writer)) {}

TFileLog::~TFileLog() = default;

String TFileLog::MethodPath() const {
  String path;
  // A stack of "Open" then "Read" becomes "\"Open\";\"Read\"".
  for (const String& name : methods_) {
    if (!path.empty()) path += u';';
    path += u'"';
    path += name;
    path += u'"';
  }
  return path;
}

void TFileLog::EnterMethod(StringView methodName) { methods_.emplace_back(methodName); }

void TFileLog::LeaveMethod() {
  // Popping an empty stack does nothing, so an unmatched leave is ignored.
  if (!methods_.empty()) methods_.pop_back();
}

String TFileLog::CurrentMethod() const {
  String current;
  if (!methods_.empty()) {
    // Quotes are dropped from the innermost name; no method, or a name of quotes only, gives
    // "N/A".
    for (char16_t c : methods_.back()) {
      if (c != u'"') current += c;
    }
  }
  return current.empty() ? String(u"N/A") : current;
}

void TFileLog::Add(TLogEntryType entryType, StringView text, StringView names, const TConstArray& values,
                   TParamPrintStyle style) {
  auto message = std::make_unique<TParameterList>();
  message->EntryType = entryType;
  // The host's logger gets no password the process knows, nor any
  // password key's value, whichever text or value carried it.
  message->Text = platform::MaskKnownSecrets(text);
  message->Style = style;
  message->ParamNameArray = SplitNames(names);
  message->ConstArray.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    // A value is blanked whole only when it has a name and that name marks a password; values past
    // the last name are masked by content only.
    const bool secretName = i < message->ParamNameArray.size() && platform::IsSecretKeyName(message->ParamNameArray[i]);
    message->ConstArray.push_back(MaskedForLog(CopyForLog(values[i]), secretName));
  }

  const std::size_t nameCount = message->ParamNameArray.size();
  // The count is checked only after the message is built; on a mismatch it is discarded and
  // nothing reaches the writer. Names "a;b" with three values report Names=2,Params=3.
  if (nameCount != values.size()) {
    String reason = u"Number of elements mismatch in " + CurrentMethod();
    reason += u'.';
    reason += message->Text;
    reason += u"! (Names=" + Decimal(static_cast<std::int64_t>(nameCount)) + u",Params=" +
              Decimal(static_cast<std::int64_t>(values.size())) + u')';
    throw EMorvaneException(ClassName(), u"Add", reason);
  }
  // Ownership of the message passes to Deliver.
  Deliver(entryType, kLogKindParameterList, std::move(message));
}

void TFileLog::AddInMethod(TLogEntryType entryType, StringView methodName, TParamPrintStyle style,
                           const TConstArray& values, StringView names, StringView text) {
  EnterMethod(methodName);
  // Declared right after EnterMethod, so the name is popped however Add ends, including its
  // mismatch exception.
  const LeaveOnExit leave(*this);
  Add(entryType, text, names, values, style);
}

void TFileLog::AddText(TLogEntryType entryType, StringView text) { AddStrings(entryType, SplitLines(text)); }

void TFileLog::AddTextInMethod(TLogEntryType entryType, StringView methodName, StringView text) {
  EnterMethod(methodName);
  const LeaveOnExit leave(*this);
  AddText(entryType, text);
}

void TFileLog::AddStrings(TLogEntryType entryType, const std::vector<String>& lines) {
  auto message = std::make_unique<TStringListLog>();
  message->EntryType = entryType;
  message->StringList.reserve(lines.size());
  // Each line is masked on its own before it is stored.
  for (const String& line : lines) message->StringList.push_back(platform::MaskKnownSecrets(line));
  Deliver(entryType, kLogKindStringList, std::move(message));
}

void TFileLog::SetUserNumber(std::int32_t userNumber) {
  // Without a writer the number is dropped.
  if (writer_) writer_->SetUserNumber(userNumber);
}

TFileLog* SharedFileLog() { return g_sharedFileLog; }

void InstallSharedFileLog(TFileLog* logger) { g_sharedFileLog = logger; }

TFileLogMethodScope::TFileLogMethodScope(StringView methodName) : logger_(SharedFileLog()) {
  if (logger_ != nullptr) logger_->EnterMethod(methodName);
}

TFileLogMethodScope::~TFileLogMethodScope() {
  // Pops only if the shared logger is still the one entered into; if it was replaced or removed
  // meanwhile, nothing is popped.
  if (logger_ != nullptr && logger_ == SharedFileLog()) logger_->LeaveMethod();
}

// Clears the pointer without deleting any logger it held.
void TFileLogUnitController::Initialization() { g_sharedFileLog = nullptr; }

void TFileLogUnitController::Finalization() {}

}  // namespace rt::framework
