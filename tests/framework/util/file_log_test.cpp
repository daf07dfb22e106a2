/*
 * Tests the file logger by overriding its delivery step with CapturingLog, which records each
 * message that Add, AddText, AddStrings and the in-method variants hand over, along with the
 * method that was current at that moment. The tests cover the quoted method path kept by
 * EnterMethod and LeaveMethod, and the scope guard that enters and leaves a method on the shared
 * logger. They also check how name lists and text are split, that remembered secrets and password
 * values are masked before delivery, and how pointers and objects become text. The fixed names and
 * tags of value kinds and entry types are checked too.
 */
#include "framework/util/file_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/util/morvane_exception.h"
#include "platform/secrets.h"

namespace rt::framework {
namespace {

// Keeps every delivered message, with the method that was current then.
class CapturingLog : public TFileLog {
 public:
  // One recorded delivery; it owns the message, so clearing delivered destroys the message, which
  // the interface lifetime test relies on.
  struct Delivered {
    TLogEntryType entryType;
    int kind;
    String currentMethod;
    std::unique_ptr<TLogMessage> message;
  };

  // The writer defaults to null, so Writer() stays null unless a test passes one, as the user
  // number test does.
  explicit CapturingLog(std::unique_ptr<TFileLogWriter> writer = nullptr) : TFileLog(std::move(writer)) {}

  // at() throws on a bad index and the reference dynamic_cast throws std::bad_cast when the
  // message is another kind, so a wrong expectation fails at once instead of reading the wrong
  // type.
  const TParameterList& Parameters(std::size_t i) const {
    return dynamic_cast<const TParameterList&>(*delivered.at(i).message);
  }
  const TStringListLog& Lines(std::size_t i) const {
    return dynamic_cast<const TStringListLog&>(*delivered.at(i).message);
  }

  std::vector<Delivered> delivered;
  // When set, Deliver throws before recording anything, so the in-method test can check that the
  // method is still left after a failed delivery.
  bool failDelivery = false;

 protected:
  // CurrentMethod() is read at delivery time, which is how the tests see that in-method calls
  // deliver while their temporary method is entered.
  void Deliver(TLogEntryType entryType, int kind, std::unique_ptr<TLogMessage> message) override {
    if (failDelivery) throw std::runtime_error("writer is down");
    delivered.push_back({entryType, kind, CurrentMethod(), std::move(message)});
  }
};

class FileLogTest : public ::testing::Test {
 protected:
  // Resetting before and after the test keeps a shared logger that points at this fixture's log
  // from reaching the next test, where that log no longer exists.
  void SetUp() override { TFileLogUnitController::Initialization(); }
  void TearDown() override { TFileLogUnitController::Initialization(); }

  CapturingLog log;
};

// Initialization clears an installed logger and Finalization leaves none. A scope built while no
// logger is installed enters nothing, so on exit it must not leave the logger installed meanwhile.
TEST_F(FileLogTest, StartUpLeavesNoLoggerAndAMethodScopeThenTouchesNone) {
  InstallSharedFileLog(&log);
  TFileLogUnitController::Initialization();
  EXPECT_EQ(SharedFileLog(), nullptr);
  TFileLogUnitController::Finalization();
  EXPECT_EQ(SharedFileLog(), nullptr);

  log.EnterMethod(u"Host.Run");
  {
    const TFileLogMethodScope scope(u"TXState.Get");
    // A logger installed inside a scope that entered nothing is not left on its way out.
    InstallSharedFileLog(&log);
  }
  // Each entered name is quoted; if the scope had left the newly installed log, this path would be
  // empty.
  EXPECT_EQ(log.MethodPath(), u"\"Host.Run\"");
}

// The scope enters its method on the logger installed at construction and leaves it in its
// destructor, so unwinding from the throw still empties the path.
TEST_F(FileLogTest, MethodScopeEntersAndLeavesTheInstalledLoggerAlsoOnFailure) {
  InstallSharedFileLog(&log);
  try {
    const TFileLogMethodScope scope(u"TPool.Create");
    EXPECT_EQ(log.CurrentMethod(), u"TPool.Create");
    throw std::runtime_error("fails");
  } catch (const std::runtime_error&) {}
  EXPECT_EQ(log.MethodPath(), u"");

  // A logger swapped out during the scope is left alone.
  {
    const TFileLogMethodScope scope(u"TPool.Create");
    // With no logger installed at exit, the scope leaves nothing, so TPool.Create stays entered on
    // log.
    InstallSharedFileLog(nullptr);
  }
  EXPECT_EQ(log.MethodPath(), u"\"TPool.Create\"");
}

// Each case replays its steps on a fresh log. The path joins quoted names with semicolons, and the
// current method is the innermost name, or N/A when nothing is entered or that name is empty.
TEST_F(FileLogTest, MethodPathFollowsEnterAndLeave) {
  // nullopt: leave once.
  struct Case {
    std::vector<std::optional<String>> steps;
    String path;
    String current;
  };
  // An empty optional stands for one LeaveMethod call.
  const std::optional<String> leave;
  // A leave with nothing entered does nothing, so in the A, leave, leave, B case only B remains.
  // An empty name is still entered and quoted, but reads as N/A for the current method.
  const Case cases[] = {
      {{}, u"", u"N/A"},
      {{leave}, u"", u"N/A"},
      {{u"A", u"B"}, u"\"A\";\"B\"", u"B"},
      {{u"TLoginSMX.Login", u"TLoginSMX.CanLogin"},
       u"\"TLoginSMX.Login\";\"TLoginSMX.CanLogin\"",
       u"TLoginSMX.CanLogin"},
      {{u"A", u"B", u"C", leave}, u"\"A\";\"B\"", u"B"},
      {{u"A", leave}, u"", u"N/A"},
      {{u"A", leave, leave, u"B"}, u"\"B\"", u"B"},
      // A method entered again: only its innermost entry goes.
      {{u"A", u"B", u"A", leave}, u"\"A\";\"B\"", u"B"},
      {{u"A", u""}, u"\"A\";\"\"", u"N/A"},
      {{u"A", u"", leave}, u"\"A\"", u"A"},
  };
  for (const Case& c : cases) {
    // A new log per case, so no path carries over from the previous case.
    CapturingLog fresh;
    for (const auto& step : c.steps) {
      if (step) {
        fresh.EnterMethod(*step);
      } else {
        fresh.LeaveMethod();
      }
    }
    SCOPED_TRACE(ToUtf8(c.path));
    EXPECT_EQ(fresh.MethodPath(), c.path);
    EXPECT_EQ(fresh.CurrentMethod(), c.current);
  }
}

// Names split at both commas and semicolons, and spaces are kept: "StateNameOld, StateNameNew"
// gives " StateNameNew". A trailing separator adds no empty name, but a leading or doubled one
// does. The values are built to match the expected count, so no mismatch is thrown.
TEST_F(FileLogTest, AddSplitsTheNamesWithoutTrimmingAndDeliversAParameterList) {
  struct Case {
    String names;
    std::vector<String> expected;
  };
  const Case cases[] = {
      {u"", {}},
      {u"StateNameOld, StateNameNew", {u"StateNameOld", u" StateNameNew"}},
      {u"Parameter;Value", {u"Parameter", u"Value"}},
      {u"a;", {u"a"}},
      {u"a;;b", {u"a", u"", u"b"}},
      {u";b", {u"", u"b"}},
      {u"a,b;c", {u"a", u"b", u"c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.names));
    CapturingLog fresh;
    TConstArray values;
    // Value i is the integer i, so the check below also proves the values keep their order.
    for (std::size_t i = 0; i < c.expected.size(); ++i) values.push_back(TTaggedValue::Integer(static_cast<int>(i)));
    fresh.Add(TLogEntryType::letDebug, u"Pool started", c.names, values, TParamPrintStyle::ppsBasic2);

    // Exactly one delivery per Add, with the parameter list kind and the entry type passed both to
    // Deliver and inside the message.
    ASSERT_EQ(fresh.delivered.size(), 1u);
    EXPECT_EQ(fresh.delivered[0].kind, kLogKindParameterList);
    EXPECT_EQ(fresh.delivered[0].entryType, TLogEntryType::letDebug);
    const TParameterList& message = fresh.Parameters(0);
    EXPECT_EQ(message.EntryType, TLogEntryType::letDebug);
    EXPECT_EQ(message.Text, u"Pool started");
    EXPECT_EQ(message.Style, TParamPrintStyle::ppsBasic2);
    EXPECT_EQ(message.ParamNameArray, c.expected);
    ASSERT_EQ(message.ConstArray.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(message.ConstArray[i].Get<TVarKind::vtInteger>(), static_cast<int>(i));
    }
    // Left for the writer.
    EXPECT_EQ(message.UserNumber, 0);
    EXPECT_TRUE(message.GUID.empty());
    EXPECT_TRUE(message.MethodName.empty());
  }
}

// Two names against one value: Add throws before delivering anything. The message names the
// current method and the text, joined by a dot, with both counts, and the method path is
// unchanged.
TEST_F(FileLogTest, AMismatchOfNamesAndValuesThrowsAndDeliversNothing) {
  log.EnterMethod(u"TXState.Get");
  try {
    log.Add(TLogEntryType::letInfo, u"Reconnect", u"Parameter;Value", {TTaggedValue::Integer(7)},
            TParamPrintStyle::ppsBasic);
    FAIL() << "no exception";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(e.Message(), u"TFileLog.Add: Number of elements mismatch in TXState.Get.Reconnect! (Names=2,Params=1)");
  }
  EXPECT_TRUE(log.delivered.empty());
  EXPECT_EQ(log.MethodPath(), u"\"TXState.Get\"");
}

TEST_F(FileLogTest, TheMismatchTextTakesOutsideTextLiterally) {
  // Format directives in the caller's text and method name stay as they are.
  log.EnterMethod(u"T%s.%n");
  try {
    // An empty names string splits into zero names, so one value is enough to reach the mismatch
    // message.
    log.Add(TLogEntryType::letInfo, u"%s%d%n", u"", {TTaggedValue::Int64(1)}, TParamPrintStyle::ppsBasic);
    FAIL() << "no exception";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(e.Message(), u"TFileLog.Add: Number of elements mismatch in T%s.%n.%s%d%n! (Names=0,Params=1)");
  }
}

// AddInMethod and AddTextInMethod enter the given method, deliver inside it and then leave it. The
// path must come back to TLoginSMX.Login whether delivery worked, Add threw a mismatch, or Deliver
// itself threw.
TEST_F(FileLogTest, InMethodCallsDeliverInsideTheMethodAndAlwaysLeaveIt) {
  log.EnterMethod(u"TLoginSMX.Login");
  log.AddInMethod(TLogEntryType::letInfo, u"TLoginSMX.CanLogin", TParamPrintStyle::ppsBasic,
                  {TTaggedValue::UnicodeString(u"Anna")}, u"User", u"Checked");
  log.AddTextInMethod(TLogEntryType::letError, u"TLoginSMX.CanLogin", u"Denied");
  ASSERT_EQ(log.delivered.size(), 2u);
  EXPECT_EQ(log.delivered[0].currentMethod, u"TLoginSMX.CanLogin");
  EXPECT_EQ(log.delivered[1].currentMethod, u"TLoginSMX.CanLogin");
  EXPECT_EQ(log.MethodPath(), u"\"TLoginSMX.Login\"");

  // An empty value list does not match the given names, so this throws the mismatch; the method
  // entered for the call is still left.
  EXPECT_THROW(log.AddInMethod(TLogEntryType::letInfo, u"TLoginSMX.CanLogin", TParamPrintStyle::ppsBasic, {}, u"User",
                               u"Checked"),
               EMorvaneException);
  EXPECT_EQ(log.MethodPath(), u"\"TLoginSMX.Login\"");

  log.failDelivery = true;
  // The delivery failure passes through unchanged as std::runtime_error, not wrapped in
  // EMorvaneException.
  EXPECT_THROW(log.AddTextInMethod(TLogEntryType::letError, u"TLoginSMX.CanLogin", u"Denied"), std::runtime_error);
  EXPECT_EQ(log.MethodPath(), u"\"TLoginSMX.Login\"");
}

// "\r\n", a lone "\r" and a lone "\n" each end one line. A final break adds no empty line, so
// "\r\n" gives one empty line while "\n\r" gives two, and empty text gives no lines but still one
// delivery.
TEST_F(FileLogTest, AddTextSplitsAtEveryKindOfLineBreak) {
  struct Case {
    String text;
    std::vector<String> lines;
  };
  const Case cases[] = {
      {u"", {}},
      {u"one", {u"one"}},
      {u"one\r\ntwo", {u"one", u"two"}},
      {u"one\rtwo\nthree", {u"one", u"two", u"three"}},
      {u"one\r\n", {u"one"}},
      {u"one\n\ntwo", {u"one", u"", u"two"}},
      {u"\r\n", {u""}},
      {u"\n\r", {u"", u""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    CapturingLog fresh;
    fresh.AddText(TLogEntryType::letWarning, c.text);
    ASSERT_EQ(fresh.delivered.size(), 1u);
    EXPECT_EQ(fresh.delivered[0].kind, kLogKindStringList);
    EXPECT_EQ(fresh.Lines(0).EntryType, TLogEntryType::letWarning);
    EXPECT_EQ(fresh.Lines(0).StringList, c.lines);
  }
}

TEST_F(FileLogTest, AddStringsDeliversItsOwnCopyOfTheLines) {
  std::vector<String> lines{u"a", u"b"};
  // The message holds its own copy of the vector, so changing the caller's lines afterwards does
  // not reach it.
  log.AddStrings(TLogEntryType::letInfo, lines);
  lines[0] = u"changed";
  ASSERT_EQ(log.delivered.size(), 1u);
  EXPECT_EQ(log.Lines(0).StringList, (std::vector<String>{u"a", u"b"}));
}

// After RememberSecret, the secret is masked as ***** in the text, in string values of every width
// and in the text lines. It is also masked in its forms with the brace doubled, with or without
// surrounding braces. A PWD= value in a connection string and a Password= value up to the next
// semicolon are masked too. A value whose name marks a password is masked whole, while numbers are
// never touched.
TEST_F(FileLogTest, PasswordsReachTheLoggerMaskedInTextsValuesAndLines) {
  const String secret = u"F1leLog}Secret";
  platform::RememberSecret(secret);
  const String connection = u"UID=night;PWD={other};Database=Hotel";
  log.Add(TLogEntryType::letError, u"Login " + secret + u" refused", u"E;OldPassword;Pwd;ShortText;Wide;PWide;Count",
          {TTaggedValue::UnicodeString(u"Failed: " + connection), TTaggedValue::UnicodeString(u"plain"),
           TTaggedValue::Int64(7), TTaggedValue::ShortString(u"was {F1leLog}}Secret}"),
           TTaggedValue::WideString(u"was F1leLog}}Secret"), TTaggedValue::PWideChar(secret), TTaggedValue::Integer(3)},
          TParamPrintStyle::ppsBasic2);
  // The same masking applies line by line: "Password=x;y" keeps y because the masked value ends at
  // the semicolon.
  log.AddText(TLogEntryType::letError, u"first " + secret + u"\r\nsecond Password=x;y");

  ASSERT_EQ(log.delivered.size(), 2u);
  const TParameterList& message = log.Parameters(0);
  EXPECT_EQ(message.Text, u"Login ***** refused");
  const TConstArray& values = message.ConstArray;
  ASSERT_EQ(values.size(), 7u);
  EXPECT_EQ(values[0].Get<TVarKind::vtUnicodeString>(), u"Failed: UID=night;PWD=*****;Database=Hotel");
  EXPECT_EQ(values[1].Get<TVarKind::vtUnicodeString>(), u"*****");  // a password's name hides the whole value
  EXPECT_EQ(values[2].Get<TVarKind::vtInt64>(), 7);                 // a number is no text to mask
  EXPECT_EQ(values[3].Get<TVarKind::vtString>(), u"was *****");
  EXPECT_EQ(values[4].Get<TVarKind::vtWideString>(), u"was *****");
  EXPECT_EQ(values[5].Get<TVarKind::vtPWideChar>(), u"*****");
  EXPECT_EQ(values[6].Get<TVarKind::vtInteger>(), 3);
  EXPECT_EQ(log.Lines(1).StringList, (std::vector<String>{u"first *****", u"second Password=*****;y"}));
}

// A loggable object whose ClassName can throw, to test how a description is built for an object
// that fails when asked.
class Described : public TLoggableObject {
 public:
  Described(String className, String details, bool fails = false)
      : className_(std::move(className)), details_(std::move(details)), fails_(fails) {}
  String ClassName() const override {
    if (fails_) throw std::runtime_error("gone");
    return className_;
  }
  String LogDetails() const override { return details_; }

 private:
  String className_;
  String details_;
  bool fails_;
};

// Pointers and objects are not kept but turned into a string tagged $_H_Pointer or $_H_TObject.
// Null becomes ^(NIL), and an address becomes upper-case hex padded to pointer width. An object
// becomes its class name followed by its details, and one whose ClassName throws becomes
// !_DANGLING_POINTER_!. Every result is cut to 255 characters.
TEST_F(FileLogTest, PointersAndObjectsAreStoredAsDescriptions) {
  // Two hex digits per pointer byte: 16 on a 64-bit build, so eight zeros go before 1234ABCD, and
  // none on a 32-bit build.
  const String addressDigits = String(sizeof(void*) * 2 - 8, u'0') + u"1234ABCD";
  const Described edit(u"TEdit", LogComponentDetail(u"NameEdit") + LogCaptionDetail(u"Anna"));
  const Described list(u"TStringList", LogListDetail(4, 2));
  const Described broken(u"TEdit", u"", true);
  // A 300-character class name pushes the description past 255 characters, so the cut shows.
  const Described huge(String(300, u'X'), u"");

  struct Case {
    TTaggedValue value;
    String stored;
  };
  const Case cases[] = {
      {TTaggedValue::Pointer(nullptr), u"$_H_Pointer =  ^(NIL)"},
      {TTaggedValue::Pointer(reinterpret_cast<const void*>(std::uintptr_t{0x1234ABCD})),
       u"$_H_Pointer =  ^(" + addressDigits + u")"},
      {TTaggedValue::Object(nullptr), u"$_H_TObject =  ^(NIL)"},
      {TTaggedValue::Object(&edit), u"$_H_TObject = TEdit (NameEdit) (\"Anna\")"},
      {TTaggedValue::Object(&list), u"$_H_TObject = TStringList (capacity=4, count=2)"},
      {TTaggedValue::Object(&broken), u"$_H_TObject =  !_DANGLING_POINTER_!"},
      {TTaggedValue::Object(&huge), (u"$_H_TObject = " + String(300, u'X')).substr(0, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.stored));
    CapturingLog fresh;
    // One name V for one value, so no mismatch is thrown.
    fresh.Add(TLogEntryType::letDebug, u"", u"V", {c.value}, TParamPrintStyle::ppsBasic);
    const TTaggedValue& stored = fresh.Parameters(0).ConstArray.at(0);
    ASSERT_EQ(stored.Kind(), TVarKind::vtString);
    EXPECT_EQ(stored.Get<TVarKind::vtString>(), c.stored);
  }
}

// Values that need no description keep their kind. The interface is shared rather than copied, the
// short string is cut to 255 characters, and the ANSI string is copied. The message therefore
// outlives both the shared pointer's scope and the overwrite of the local string.
TEST_F(FileLogTest, OtherValuesAreKeptAsTheyAreAndOutliveTheCaller) {
  std::weak_ptr<void> watched;
  {
    auto shared = std::make_shared<int>(5);
    watched = shared;
    std::string ansi = "Göteborg";
    log.Add(TLogEntryType::letInfo, u"", u"I,S,A,C,X,B",
            {TTaggedValue::Interface(shared), TTaggedValue::ShortString(String(300, u's')),
             TTaggedValue::AnsiString(ansi), TTaggedValue::Currency(tools::Currency::FromCount(-12345)),
             TTaggedValue::Extended(2.5L), TTaggedValue::Boolean(true)},
            TParamPrintStyle::ppsBasic);
    ansi.assign("overwritten");
  }
  // The message shares the interface, so it is still alive.
  EXPECT_FALSE(watched.expired());
  const TConstArray& values = log.Parameters(0).ConstArray;
  ASSERT_EQ(values.size(), 6u);
  EXPECT_EQ(values[0].Get<TVarKind::vtInterface>(), watched.lock());
  EXPECT_EQ(values[1].Get<TVarKind::vtString>(), String(255, u's'));
  EXPECT_EQ(values[2].Get<TVarKind::vtAnsiString>(), "Göteborg");
  EXPECT_EQ(values[3].Get<TVarKind::vtCurrency>().Count(), -12345);
  EXPECT_EQ(values[4].Get<TVarKind::vtExtended>(), 2.5L);
  EXPECT_TRUE(values[5].Get<TVarKind::vtBoolean>());
  // Clearing the records destroys the only message, which drops the last reference to the
  // interface.
  log.delivered.clear();
  EXPECT_TRUE(watched.expired());
}

// The kinds are numbered from 0 in the order listed, and LogValueKindName returns the enumerator's
// name. Get for a kind other than the stored one throws std::bad_variant_access.
TEST_F(FileLogTest, EveryValueKindCarriesItsNumberAndName) {
  struct Case {
    TTaggedValue value;
    StringView name;
  };
  const Case cases[] = {
      {TTaggedValue::Integer(1), u"vtInteger"},
      {TTaggedValue::Boolean(false), u"vtBoolean"},
      {TTaggedValue::Char('x'), u"vtChar"},
      {TTaggedValue::Extended(1.0L), u"vtExtended"},
      {TTaggedValue::ShortString(u"s"), u"vtString"},
      {TTaggedValue::Pointer(nullptr), u"vtPointer"},
      {TTaggedValue::PChar("p"), u"vtPChar"},
      {TTaggedValue::Object(nullptr), u"vtObject"},
      {TTaggedValue::Class(u"TXState"), u"vtClass"},
      {TTaggedValue::WideChar(u'w'), u"vtWideChar"},
      {TTaggedValue::PWideChar(u"pw"), u"vtPWideChar"},
      {TTaggedValue::AnsiString("a"), u"vtAnsiString"},
      {TTaggedValue::Currency(tools::Currency::FromCount(1)), u"vtCurrency"},
      {TTaggedValue::FromVariant(TTaggedValue::Variant(std::int64_t{3})), u"vtVariant"},
      {TTaggedValue::Interface(nullptr), u"vtInterface"},
      {TTaggedValue::WideString(u"ws"), u"vtWideString"},
      {TTaggedValue::Int64(1), u"vtInt64"},
      {TTaggedValue::UnicodeString(u"us"), u"vtUnicodeString"},
  };
  // Starts at 0 and rises by one per case, so the table's order is the kind numbering.
  int expectedNumber = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    EXPECT_EQ(static_cast<int>(c.value.Kind()), expectedNumber++);
    EXPECT_EQ(LogValueKindName(c.value.Kind()), c.name);
  }
  EXPECT_THROW((void)cases[0].value.Get<TVarKind::vtInt64>(), std::bad_variant_access);
}

// The info, debug and error tags are seven characters long, but the warning tag has no trailing
// space, and letNone has an empty tag.
TEST_F(FileLogTest, EntryTagsLineUpExceptTheWarning) {
  EXPECT_EQ(LogEntryTypeTag(TLogEntryType::letNone), u"");
  EXPECT_EQ(LogEntryTypeTag(TLogEntryType::letInfo), u"Info.: ");
  EXPECT_EQ(LogEntryTypeTag(TLogEntryType::letDebug), u"Debug: ");
  EXPECT_EQ(LogEntryTypeTag(TLogEntryType::letWarning), u"Warn.:");
  EXPECT_EQ(LogEntryTypeTag(TLogEntryType::letError), u"Error: ");
  EXPECT_EQ(LogBooleanText(false), u"False");
  EXPECT_EQ(LogBooleanText(true), u"True");
}

// SetUserNumber stores the number in the writer when there is one; with no writer it does nothing
// and does not fail.
TEST_F(FileLogTest, TheUserNumberGoesToTheWriterWhenThereIsOne) {
  CapturingLog withWriter(std::make_unique<TFileLogWriter>());
  withWriter.SetUserNumber(42);
  ASSERT_NE(withWriter.Writer(), nullptr);
  EXPECT_EQ(withWriter.Writer()->UserNumber(), 42);

  EXPECT_EQ(log.Writer(), nullptr);
  log.SetUserNumber(42);  // nothing to store it in, and no failure
  EXPECT_EQ(log.Writer(), nullptr);
}

}  // namespace
}  // namespace rt::framework
