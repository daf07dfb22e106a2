// The T-SQL dialect step on arbitrary statements: the tokenizer, the rewrite
// to SQLite and the positional markers.
//
// Checked besides crashes and sanitizer reports:
// - the tokens joined give the statement back, none is empty, only the last
//   may run unterminated, and each token's text read alone is that token again;
// - Translate either refuses with a DbError or gives SQLite text whose string
//   literals and comments are the statement's own (N'' prefixes dropped, dates
//   the rewrite made from literals aside), no more of them and, where no clause
//   was removed, no fewer; it leaves nothing unterminated and numbers its
//   markers ?1..?n, one per name it reports;
// - ToPositionalMarkers keeps every literal and comment and names each
//   parameter once, in order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "db/dialect/tokenizer.h"
#include "db/dialect/translate.h"
#include "db/error.h"
#include "fuzz/fuzz_check.h"
#include "platform/text.h"
#include "tools/ascii_case.h"

namespace {

using rt::String;
using rt::StringView;
using rt::ToUtf8;
using rt::db::dialect::Token;
using rt::db::dialect::TokenKind;
using rt::fuzz::Check;
using rt::fuzz::Fail;

std::string Describe(StringView sql) { return "statement: \"" + rt::fuzz::Shown(ToUtf8(sql)) + "\""; }

bool StartsWith(StringView text, StringView prefix) { return text.substr(0, prefix.size()) == prefix; }
bool EndsWith(StringView text, StringView suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The shape every kind promises.
bool WellFormed(const Token& t) {
  const StringView s = t.text;
  switch (t.kind) {
    case TokenKind::kSpace:
      return std::all_of(s.begin(), s.end(), [](char16_t c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
      });
    case TokenKind::kLineComment: return StartsWith(s, u"--") && s.find_first_of(u"\r\n") == StringView::npos;
    case TokenKind::kBlockComment:
      return StartsWith(s, u"/*") && (t.unterminated || (s.size() >= 4 && EndsWith(s, u"*/")));
    case TokenKind::kString: {
      const bool prefixed = s[0] == u'N' || s[0] == u'n';
      const StringView body = s.substr(prefixed ? 1 : 0);
      return StartsWith(body, u"'") && (t.unterminated || (body.size() >= 2 && EndsWith(body, u"'")));
    }
    case TokenKind::kQuotedName:
      if (s[0] == u'[') return t.unterminated || (s.size() >= 2 && EndsWith(s, u"]"));
      return s[0] == u'"' && (t.unterminated || (s.size() >= 2 && EndsWith(s, u"\"")));
    case TokenKind::kParam: return s.size() >= 2 && s[0] == u':';
    case TokenKind::kVariable: return s.size() >= 2 && s[0] == u'@' && s[1] != u'@';
    case TokenKind::kSystemVariable: return StartsWith(s, u"@@");
    case TokenKind::kNumber: return (s[0] >= u'0' && s[0] <= u'9') || s[0] == u'.';
    case TokenKind::kWord:
    case TokenKind::kSymbol: return true;
  }
  return false;
}

void CheckTokens(StringView sql, const std::vector<Token>& tokens) {
  String joined;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    Check(!t.text.empty(), "Tokenize gave an empty token", [&] { return Describe(sql); });
    Check(!t.unterminated || i + 1 == tokens.size(), "an unterminated token is not the last one",
          [&] { return Describe(sql); });
    Check(!t.unterminated || t.kind == TokenKind::kString || t.kind == TokenKind::kQuotedName ||
              t.kind == TokenKind::kBlockComment,
          "a token kind that cannot run unterminated is marked so", [&] { return Describe(sql); });
    const auto withToken = [&] { return Describe(sql) + "\ntoken: \"" + rt::fuzz::Shown(ToUtf8(t.text)) + "\""; };
    Check(WellFormed(t), "a token does not have its kind's shape", withToken);
    // A token read on its own is the same token: nothing after it changes
    // where it ends or what it is.
    const std::vector<Token> alone = rt::db::dialect::Tokenize(t.text);
    Check(alone.size() == 1 && alone[0].kind == t.kind && alone[0].text == t.text &&
              alone[0].unterminated == t.unterminated,
          "a token read alone is not the same token", withToken);
    joined += t.text;
  }
  Check(joined == sql, "the tokens joined do not give the statement back", [&] { return Describe(sql); });
}

bool IsLiteralOrComment(const Token& t) {
  return t.kind == TokenKind::kString || t.kind == TokenKind::kLineComment || t.kind == TokenKind::kBlockComment;
}

// String literals (without an N prefix) and comments, counted. The prefix
// goes on both sides: the colon that "::" leaves in the output reads as a
// parameter to this tokenizer, which may end it before a name's last "N".
std::map<String, int> LiteralsAndComments(const std::vector<Token>& tokens) {
  std::map<String, int> found;
  for (const Token& t : tokens) {
    if (!IsLiteralOrComment(t)) continue;
    String text = t.text;
    if (t.kind == TokenKind::kString && text[0] != u'\'') text.erase(0, 1);
    ++found[text];
  }
  return found;
}

// A date literal the rewrite writes for CONVERT or CAST to a date type
// ('2014-11-30 00:00:00.000' or shorter), or the strftime format of style 112.
bool IsGeneratedLiteral(StringView text) {
  if (text == u"'%Y%m%d'") return true;
  if (text.size() < 12 || text.front() != u'\'' || text.back() != u'\'') return false;
  for (char16_t c : text.substr(1, text.size() - 2)) {
    if (!((c >= u'0' && c <= u'9') || c == u'-' || c == u' ' || c == u':' || c == u'.')) return false;
  }
  return true;
}

// Words whose rewrite may drop what stands inside the removed or rebuilt
// clause (comments between a hint's parentheses, a CONVERT's type, an
// argument's edges, a date literal made anew).
bool MayDropText(const std::vector<Token>& tokens) {
  static constexpr StringView kWords[] = {
      u"WITH",           u"OPTION",       u"CONVERT",           u"CAST",      u"CHARINDEX",     u"GETDATE",
      u"NOLOCK",         u"ROWLOCK",      u"UPDLOCK",           u"READPAST",  u"READCOMMITTED", u"READUNCOMMITTED",
      u"REPEATABLEREAD", u"SERIALIZABLE", u"HOLDLOCK",          u"TABLOCK",   u"TABLOCKX",      u"PAGLOCK",
      u"XLOCK",          u"NOWAIT",       u"READCOMMITTEDLOCK", u"FORCESEEK", u"FASTFIRSTROW"};
  for (const Token& t : tokens) {
    for (StringView word : kWords)
      if (t.IsWord(word)) return true;
  }
  return false;
}

std::string ShowCounts(const std::map<String, int>& counts) {
  std::string out;
  for (const auto& [text, n] : counts)
    out += "  " + std::to_string(n) + " x \"" + rt::fuzz::Shown(ToUtf8(text)) + "\"\n";
  return out;
}

void CheckTranslation(StringView sql, const std::vector<Token>& tokens) {
  rt::db::dialect::Translation out;
  try {
    out = rt::db::dialect::Translate(sql);
  } catch (const rt::db::DbError&) {
    return;  // refused, as a statement it cannot run faithfully must be
  }
  if (out.IsCommand()) {
    Check(out.sql.empty() && out.markers.empty(), "a session command carries SQLite text",
          [&] { return Describe(sql); });
    return;
  }
  const auto where = [&] { return Describe(sql) + "\nSQLite: \"" + rt::fuzz::Shown(ToUtf8(out.sql)) + "\""; };
  const std::vector<Token> result = rt::db::dialect::Tokenize(out.sql);
  for (const Token& t : result) Check(!t.unterminated, "the rewrite leaves an unterminated token", where);

  // Literals and comments come through as they were written.
  const std::map<String, int> before = LiteralsAndComments(tokens);
  const std::map<String, int> after = LiteralsAndComments(result);
  const bool mayDrop = MayDropText(tokens);
  for (const auto& [text, n] : after) {
    const auto it = before.find(text);
    const int had = it == before.end() ? 0 : it->second;
    if (n > had && !(mayDrop && IsGeneratedLiteral(text))) {
      Fail("the rewrite made a string literal or comment the statement does not have",
           where() + "\nbefore:\n" + ShowCounts(before) + "after:\n" + ShowCounts(after));
    }
  }
  if (!mayDrop) {
    Check(before == after, "the rewrite lost a string literal or comment",
          [&] { return where() + "\nbefore:\n" + ShowCounts(before) + "after:\n" + ShowCounts(after); });
  }

  // Markers: ?1..?n in order, one per reported name, each a parameter of the
  // statement or a server value.
  bool questionMarks = false;
  for (const Token& t : tokens) questionMarks = questionMarks || t.IsSymbol(u"?");
  if (!questionMarks) {
    std::size_t next = 1;
    for (std::size_t i = 0; i < result.size(); ++i) {
      if (!result[i].IsSymbol(u"?")) continue;
      // SQLite reads the digits right after "?" as the marker's number.
      String digits;
      if (i + 1 < result.size() && result[i + 1].kind == TokenKind::kNumber) {
        for (char16_t c : result[i + 1].text) {
          if (c < u'0' || c > u'9') break;
          digits += c;
        }
      }
      Check(digits == rt::FromAscii(std::to_string(next)), "the markers are not ?1..?n in order", where);
      ++next;
    }
    Check(next - 1 == out.markers.size(), "the number of markers differs from the names reported", where);
  }
  for (const String& marker : out.markers) {
    if (rt::db::dialect::IsServerValue(marker)) continue;
    bool named = false;
    for (const Token& t : tokens)
      named = named || (t.kind == TokenKind::kParam && rt::db::dialect::ParamName(t) == marker);
    Check(named, "a marker names no parameter of the statement",
          [&] { return where() + "\nmarker: " + ToUtf8(marker); });
  }
}

void CheckPositional(StringView sql, const std::vector<Token>& tokens) {
  const rt::db::dialect::PositionalText out = rt::db::dialect::ToPositionalMarkers(sql);
  const auto where = [&] { return Describe(sql) + "\npositional: \"" + rt::fuzz::Shown(ToUtf8(out.sql)) + "\""; };
  std::vector<String> params;
  for (const Token& t : tokens)
    if (t.kind == TokenKind::kParam) params.emplace_back(rt::db::dialect::ParamName(t));
  Check(out.names == params, "the positional names are not the statement's parameters in order", where);
  Check(LiteralsAndComments(rt::db::dialect::Tokenize(out.sql)) == LiteralsAndComments(tokens),
        "the positional text changed a string literal or comment", where);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const String sql = rt::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::vector<Token> tokens = rt::db::dialect::Tokenize(sql);
  CheckTokens(sql, tokens);
  CheckTranslation(sql, tokens);
  CheckPositional(sql, tokens);
  return 0;
}
