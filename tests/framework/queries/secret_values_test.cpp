// A password written into a table-bound query never shows in the texts the
// query layer fails with: the recovery's "Params: ..." text, the client's
// apply failure with its assigned values, and the missing-attribute text.

#include <gtest/gtest.h>

#include <functional>

#include "framework/queries/client/basic_client.h"
#include "framework/queries/ext_query.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/util/morvane_exception.h"
#include "tests/framework/queries/query_test_support.h"

namespace rt::framework {
namespace {

// A distinctive value: any appearance of it in a failure text means a password value got through.
constexpr char16_t kCanary[] = u"Canary-Pw-7431";

// The table has two password columns, PASSWD and UserPassword, plus the integer UserIDNumber used
// as the changed value.
void DefineStaff(TTableDef& def) {
  def.SetTableName(u"Personel");
  def.Add(u"PASSWD", TFieldType::ftString, 20, false, false, false, 0, 0, u"", u"", u"", u"");
  def.Add(u"UserIDNumber", TFieldType::ftInteger, 4, true, false, true, 0, 0, u"", u"", u"", u"");
  def.Add(u"UserPassword", TFieldType::ftString, 20, false, false, false, 0, 0, u"", u"", u"", u"");
}

// Runs the action and returns the text of the std::exception it throws. If nothing is thrown, it
// records a non-fatal failure and returns an empty text, which the loop's empty-text check also
// rejects.
String MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return ExceptionText(e);
  }
  ADD_FAILURE() << "the action must fail";
  return {};
}

TEST(SecretValuesTest, NoFailureTextOfTheQueryLayerShowsAPassword) {
  testing::ScriptedState state;
  state.SetWriteable(true);
  TTableDef staff;
  DefineStaff(staff);

  struct Case {
    const char* name;
    std::function<String()> provoke;
  };
  const Case cases[] = {
      {"the open's recovery names the query's values",
       [&] {
         TExtQuery query(nullptr, &state);
         query.SetTableDef(&staff);
         query.SetAsInteger(u"UserIDNumber", 7);
         query.SetAsString(u"PASSWD", kCanary);
         query.SetAsString(u"UserPassword", kCanary);
         // The queued failure makes the open fail. With reconnecting set to fail, the recovery
         // gives up and throws a text that lists the query's values.
         state.connection.failures.emplace_back("General network error", 1200);
         state.reconnectFails = true;
         const String text = MessageOf([&] { query.Open(); });
         // The state is shared by all cases, so reconnecting is allowed again before the next case
         // runs.
         state.reconnectFails = false;
         EXPECT_NE(text.find(u"Params: "), String::npos) << ToUtf8(text);
         // PASSWD is listed with five asterisks in place of its value. The loop below also checks
         // that UserPassword's value does not appear.
         EXPECT_NE(text.find(u"PASSWD=*****"), String::npos) << ToUtf8(text);
         return text;
       }},
      {"a failed apply names the query's values and statement",
       [&] {
         TExtQuery query(nullptr, &state);
         query.SetTableDef(&staff);
         query.SetAsString(u"PASSWD", kCanary);
         // Any SELECT reads one row with the canary in both password columns. Every other
         // statement reports one affected row.
         state.connection.answer = [](StringView sql, const std::vector<db::Param>&) {
           if (sql.find(u"SELECT") != StringView::npos)
             return testing::ScriptedConnection::Rows(
                 {u"PASSWD", u"UserIDNumber", u"UserPassword"},
                 {{db::Value::Text(kCanary), db::Value::Integer(7), db::Value::Text(kCanary)}});
           return testing::ScriptedConnection::Affected(1);
         };
         TBasicClient& client = query.Client();
         client.Open();
         client.Edit();
         // Changing the key and posting leaves one pending update. The failure queued next makes
         // ApplyUpdates throw.
         client.SetFieldValue(u"UserIDNumber", db::Value::Integer(8));
         client.Post();
         state.connection.failures.emplace_back("Violation of PRIMARY KEY constraint");
         const String text = MessageOf([&] { client.ApplyUpdates(0); });
         EXPECT_NE(text.find(u"TBasicClient.ApplyUpdates: "), String::npos) << ToUtf8(text);
         return text;
       }},
      {"a missing attribute's text names the value",
       [&] {
         // This definition lacks UserPassword. Setting a value for it fails with the
         // missing-attribute text, which must not carry the value.
         TTableDef other;
         other.SetTableName(u"Personel");
         other.Add(u"UserIDNumber", TFieldType::ftInteger, 4, true, false, true, 0, 0, u"", u"", u"", u"");
         TExtQuery query(nullptr, &state);
         query.SetTableDef(&other);
         return MessageOf([&] { query.SetValues(u"UserPassword", Variant(kCanary)); });
       }},
  };
  // Every case must give a non-empty failure text, and none of them may contain the canary.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const String text = c.provoke();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find(kCanary), String::npos) << ToUtf8(text);
  }
}

}  // namespace
}  // namespace rt::framework
