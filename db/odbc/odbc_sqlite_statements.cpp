/*
 * Splits the SQLite text of the dialect step into statements the driver takes one at a time,
 * turning numbered markers into plain "?" and recording the value index of each.
 */
#include "db/odbc/odbc_sqlite_statements.h"

#include <algorithm>
#include <string>
#include <utility>

#include "db/dialect/tokenizer.h"

namespace rt::db::odbc {

std::vector<SqliteStatement> SplitSqlite(StringView sql) {
  std::vector<SqliteStatement> statements;
  const std::vector<dialect::Token> tokens = dialect::Tokenize(sql);
  SqliteStatement current;
  bool meaningful = false;
  std::size_t highest = 0;  // SQLite numbers a bare "?" after the highest so far
  auto finish = [&] {
    if (meaningful) statements.push_back(std::move(current));
    current = SqliteStatement();
    meaningful = false;
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const dialect::Token& token = tokens[i];
    if (token.IsSymbol(u";")) {
      finish();
      continue;
    }
    // The first non-trivia token decides whether the statement counts and, by its keyword, whether
    // it changes rows; leading blanks still go into its text.
    if (!token.IsTrivia() && !meaningful) {
      meaningful = true;
      current.changesRows =
          token.IsWord(u"INSERT") || token.IsWord(u"UPDATE") || token.IsWord(u"DELETE") || token.IsWord(u"REPLACE");
    }
    if (token.IsSymbol(u"?")) {
      std::size_t number = highest + 1;
      // Only a digits-only number token right after "?" numbers it: "?3" takes value index 2, and
      // the number token is skipped.
      if (i + 1 < tokens.size() && tokens[i + 1].kind == dialect::TokenKind::kNumber &&
          std::all_of(tokens[i + 1].text.begin(), tokens[i + 1].text.end(),
                      [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
        number = std::stoul(ToUtf8(tokens[i + 1].text));
        ++i;
      }
      // highest is not reset at ";", so numbering runs across statements: in "?2; ?" the bare
      // marker takes index 2.
      highest = std::max(highest, number);
      current.values.push_back(number - 1);
      current.text += u'?';
      continue;
    }
    current.text += token.text;
  }
  finish();
  return statements;
}

}  // namespace rt::db::odbc
