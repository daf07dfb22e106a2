/*
 * Turns one T-SQL statement as the framework writes it into SQLite text, or into a session command
 * that the caller carries out. Translate tokenizes the statement and first tries MatchCommand.
 * When that fails it inlines a DECLARE batch, refuses server-only statements and leftover
 * variables, then runs the rewrite passes in a fixed order over one token vector and joins the
 * result. Parameters and server values become numbered markers, listed in Translation::markers for
 * binding. Inline functions live in one process-wide registry guarded by a mutex. Each change to
 * that registry raises a version counter, so translations made with older functions can be
 * recognised.
 */
#include "db/dialect/translate.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "db/dialect/catalogue.h"
#include "db/dialect/tokenizer.h"
#include "db/error.h"
#include "db/value.h"
#include "tools/ascii_case.h"

namespace rt::db::dialect {
namespace {

// NextSig(t, kNone) wraps around to start at index 0, which RewriteDeleteWithoutFrom uses to find
// the first significant token.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
using Tokens = std::vector<Token>;

// Every refusal is a DbError that quotes the whole statement, in UTF-8.
[[noreturn]] void Refuse(StringView tsql, const std::string& why) {
  throw DbError("The embedded database cannot run this statement (" + why + "): " + ToUtf8(tsql));
}

Token Make(TokenKind kind, StringView text) { return Token{kind, String(text)}; }
Token Word(StringView text) { return Make(TokenKind::kWord, text); }
Token Sym(StringView text) { return Make(TokenKind::kSymbol, text); }
Token Space() { return Make(TokenKind::kSpace, u" "); }

// Looks strictly after i, skipping blanks and comments; kNone when only trivia or nothing follows.
std::size_t NextSig(const Tokens& t, std::size_t i) {
  for (std::size_t j = i + 1; j < t.size(); ++j)
    if (!t[j].IsTrivia()) return j;
  return kNone;
}

// Looks strictly before i; kNone when only trivia precedes.
std::size_t PrevSig(const Tokens& t, std::size_t i) {
  for (std::size_t j = i; j-- > 0;)
    if (!t[j].IsTrivia()) return j;
  return kNone;
}

// The ")" that closes the "(" at open; kNone when it is never closed.
std::size_t FindClose(const Tokens& t, std::size_t open) {
  // The count starts at open itself, so t[open] must be "(" or the first ")" at depth 0 is not
  // seen as a close.
  int depth = 0;
  for (std::size_t j = open; j < t.size(); ++j) {
    if (t[j].IsSymbol(u"(")) ++depth;
    if (t[j].IsSymbol(u")") && --depth == 0) return j;
  }
  return kNone;
}

// The comma-separated arguments between open and close, as [begin, end) ranges.
std::vector<std::pair<std::size_t, std::size_t>> SplitArgs(const Tokens& t, std::size_t open, std::size_t close) {
  // Commas inside nested parentheses do not split: "f(a, g(b, c))" gives two ranges. An empty list
  // still gives one empty range, which callers test with Trimmed to tell f() from f(x).
  std::vector<std::pair<std::size_t, std::size_t>> args;
  int depth = 0;
  std::size_t begin = open + 1;
  for (std::size_t j = open + 1; j < close; ++j) {
    if (t[j].IsSymbol(u"(")) ++depth;
    if (t[j].IsSymbol(u")")) --depth;
    if (depth == 0 && t[j].IsSymbol(u",")) {
      args.emplace_back(begin, j);
      begin = j + 1;
    }
  }
  args.emplace_back(begin, close);
  return args;
}

Tokens Slice(const Tokens& t, std::size_t begin, std::size_t end) {
  return Tokens(t.begin() + static_cast<std::ptrdiff_t>(begin), t.begin() + static_cast<std::ptrdiff_t>(end));
}

// The significant tokens of a range, without the blanks around them.
Tokens Trimmed(const Tokens& t, std::size_t begin, std::size_t end) {
  while (begin < end && t[begin].IsTrivia()) ++begin;
  while (end > begin && t[end - 1].IsTrivia()) --end;
  return Slice(t, begin, end);
}

String Join(const Tokens& t) {
  String out;
  for (const auto& token : t) out += token.text;
  return out;
}

// Replaces [begin, end) with the replacement; indexes after end shift by the difference in length.
void Splice(Tokens& t, std::size_t begin, std::size_t end, Tokens replacement) {
  t.erase(t.begin() + static_cast<std::ptrdiff_t>(begin), t.begin() + static_cast<std::ptrdiff_t>(end));
  t.insert(t.begin() + static_cast<std::ptrdiff_t>(begin), replacement.begin(), replacement.end());
}

// Removes [first, last] with the blanks in front of it; keeps one blank where
// the removal would otherwise glue two words together. Gives the index where
// the text continues.
std::size_t RemoveClause(Tokens& t, std::size_t first, std::size_t last) {
  // With "Accounts(NOLOCK)WHERE", removing the hint list would leave the words "Accounts" and
  // "WHERE" touching, so one blank is put between them. "FROM A WITH (NOLOCK) WHERE" loses " WITH
  // (NOLOCK)" and keeps the blank before WHERE.
  const std::size_t clause = first;
  while (first > 0 && t[first - 1].kind == TokenKind::kSpace) --first;
  // The line end after a line comment stays: without it the comment would
  // run on over the rest of the statement.
  if (first < clause && first > 0 && t[first - 1].kind == TokenKind::kLineComment) ++first;
  t.erase(t.begin() + static_cast<std::ptrdiff_t>(first), t.begin() + static_cast<std::ptrdiff_t>(last + 1));
  // No blank is needed next to an opening or closing parenthesis, a comma or a semicolon, or where
  // a space already stands.
  if (first > 0 && first < t.size()) {
    const Token& before = t[first - 1];
    const Token& after = t[first];
    const bool glued = before.kind != TokenKind::kSpace && after.kind != TokenKind::kSpace && !before.IsSymbol(u"(") &&
                       !after.IsSymbol(u")") && !after.IsSymbol(u",") && !after.IsSymbol(u";");
    if (glued) t.insert(t.begin() + static_cast<std::ptrdiff_t>(first), Space());
  }
  // Callers set their loop index to this value minus one, so the loop's ++i resumes right at the
  // token that followed the removed clause.
  return first;
}

bool IsHint(const Token& token) {
  static constexpr std::array<StringView, 17> kHints = {
      u"NOLOCK",         u"ROWLOCK",      u"UPDLOCK",           u"READPAST",  u"READCOMMITTED", u"READUNCOMMITTED",
      u"REPEATABLEREAD", u"SERIALIZABLE", u"HOLDLOCK",          u"TABLOCK",   u"TABLOCKX",      u"PAGLOCK",
      u"XLOCK",          u"NOWAIT",       u"READCOMMITTEDLOCK", u"FORCESEEK", u"FASTFIRSTROW"};
  // Only these seventeen words count as hints: a parenthesised list holding any other word is not
  // a hint list and is kept.
  if (token.kind != TokenKind::kWord) return false;
  return std::any_of(kHints.begin(), kHints.end(), [&](StringView hint) { return token.IsWord(hint); });
}

// When t[open] starts "(hint[, hint]...)", the index of its ")".
std::size_t HintListEnd(const Tokens& t, std::size_t open) {
  // "(NOLOCK, ROWLOCK)" gives the index of its ")". "()", "(Id)" and "(NOLOCK x)" give kNone, so
  // ordinary parentheses are never removed.
  if (open == kNone || !t[open].IsSymbol(u"(")) return kNone;
  std::size_t j = NextSig(t, open);
  while (j != kNone && IsHint(t[j])) {
    j = NextSig(t, j);
    if (j == kNone) return kNone;
    if (t[j].IsSymbol(u")")) return j;
    if (!t[j].IsSymbol(u",")) return kNone;
    j = NextSig(t, j);
  }
  return kNone;
}

// Table hints: "WITH (NOLOCK)", "WITH (UPDLOCK,ROWLOCK)" and the bare
// "(NOLOCK)" after a table name. SQLite locks whole databases, so the hints
// have nothing to say there.
void RemoveTableHints(Tokens& t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    // "WITH cte AS (...)" stays, because a hint list must follow the WITH directly.
    if (t[i].IsWord(u"WITH")) {
      const std::size_t end = HintListEnd(t, NextSig(t, i));
      if (end != kNone) i = RemoveClause(t, i, end) - 1;
    } else if (t[i].IsSymbol(u"(")) {
      const std::size_t prev = PrevSig(t, i);
      const bool afterName =
          prev != kNone && (t[prev].kind == TokenKind::kWord || t[prev].kind == TokenKind::kQuotedName);
      const std::size_t end = afterName ? HintListEnd(t, i) : kNone;
      if (end != kNone) i = RemoveClause(t, i, end) - 1;
    }
  }
}

// Query hints: "OPTION (FAST 10)" and the like only steer the server's plan.
void RemoveQueryHints(Tokens& t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    // The whole parenthesised list goes, whatever it holds; an OPTION without "(" after it is
    // kept.
    if (!t[i].IsWord(u"OPTION")) continue;
    const std::size_t open = NextSig(t, i);
    if (open == kNone || !t[open].IsSymbol(u"(")) continue;
    const std::size_t close = FindClose(t, open);
    if (close != kNone) i = RemoveClause(t, i, close) - 1;
  }
}

bool IsDboName(const Token& token) {
  if (token.IsWord(u"DBO")) return true;
  // The quoted form must be exactly five characters, "[dbo]" or "\"dbo\"", in any case.
  return token.kind == TokenKind::kQuotedName && token.text.size() == 5 &&
         tools::SameText(StringView(token.text).substr(1, 3), u"dbo");
}

// "dbo.Accounts": the embedded database has one schema.
void RemoveSchemaPrefix(Tokens& t) {
  for (std::size_t i = 0; i + 2 < t.size(); ++i) {
    // The schema, the dot and the name must be adjacent tokens; "dbo . Accounts" with blanks is
    // left as written.
    if (!IsDboName(t[i]) || !t[i + 1].IsSymbol(u".")) continue;
    if (i > 0 && t[i - 1].IsSymbol(u".")) continue;  // a column called dbo, not the schema
    const TokenKind next = t[i + 2].kind;
    if (next == TokenKind::kWord || next == TokenKind::kQuotedName)
      t.erase(t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(i + 2));
  }
}

String TypeName(const Tokens& type) {
  // "NVARCHAR(20)" gives "NVARCHAR"; the length and any trivia before the type are ignored.
  for (const auto& token : type)
    if (token.kind == TokenKind::kWord || token.kind == TokenKind::kQuotedName) return tools::UpperAscii(token.text);
  return {};
}

bool IsDateType(const String& upperName) {
  return upperName == u"DATETIME" || upperName == u"SMALLDATETIME" || upperName == u"DATE" || upperName == u"DATETIME2";
}

bool IsCharType(const String& upperName) {
  return upperName == u"CHAR" || upperName == u"VARCHAR" || upperName == u"NCHAR" || upperName == u"NVARCHAR";
}

// A date literal in the form the embedded database stores dates in.
Token DateLiteral(StringView tsql, const Tokens& expression) {
  if (expression.size() != 1 || expression[0].kind != TokenKind::kString)
    Refuse(tsql, "only a date literal can be converted to a date here");
  const auto days = ParseSqlDateTime(StringLiteralValue(expression[0]));
  if (!days) Refuse(tsql, "the date literal " + ToUtf8(expression[0].text) + " cannot be read");
  // The literal is read with ParseSqlDateTime and rewritten with FormatSqlDateTime, so SQLite
  // compares it with stored dates as text.
  return Make(TokenKind::kString, u"'" + FormatSqlDateTime(*days, true) + u"'");
}

// Server functions SQLite spells differently. Each rewrite keeps its
// arguments' tokens, which later steps still see.
void RewriteFunctions(StringView tsql, Tokens& t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != TokenKind::kWord) continue;
    if (t[i].IsWord(u"CURRENT_TIMESTAMP")) {
      // Becomes the same server-value token that GETDATE() becomes, so NumberMarkers binds both to
      // one value.
      t[i] = Make(TokenKind::kSystemVariable, u"GETDATE()");
      continue;
    }
    const std::size_t open = NextSig(t, i);
    if (open == kNone || !t[open].IsSymbol(u"(")) continue;
    const std::size_t prev = PrevSig(t, i);
    if (prev != kNone && t[prev].IsSymbol(u".")) continue;  // a column or a qualified name
    const std::size_t close = FindClose(t, open);
    // A function call whose "(" is never closed refuses the whole statement.
    if (close == kNone) Refuse(tsql, "unbalanced parentheses");
    const auto args = SplitArgs(t, open, close);
    const bool noArgs = args.size() == 1 && Trimmed(t, args[0].first, args[0].second).empty();
    if (t[i].IsWord(u"GETDATE")) {
      if (!noArgs) Refuse(tsql, "GETDATE takes no arguments");
      // "getdate ( )" gives the marker "GETDATE()", the form IsKnownServerValue accepts.
      const String marker = tools::UpperAscii(t[i].text) + u"()";
      Splice(t, i, close + 1, {Make(TokenKind::kSystemVariable, marker)});
    } else if (t[i].IsWord(u"ISNULL")) {
      // Only the name changes; the two arguments stay as they are.
      t[i].text = u"IFNULL";
    } else if (t[i].IsWord(u"SPACE")) {
      if (args.size() != 1 || noArgs) Refuse(tsql, "SPACE takes one count");
      // As many blanks as the count says.
      Tokens replacement{Word(u"printf"), Sym(u"("), Make(TokenKind::kString, u"'%*s'"), Sym(u","), Space()};
      Tokens count = Trimmed(t, args[0].first, args[0].second);
      replacement.insert(replacement.end(), count.begin(), count.end());
      replacement.push_back(Sym(u","));
      replacement.push_back(Space());
      replacement.push_back(Make(TokenKind::kString, u"''"));
      replacement.push_back(Sym(u")"));
      Splice(t, i, close + 1, std::move(replacement));
    } else if (t[i].IsWord(u"LEN")) {
      // The server's LEN does not count trailing blanks.
      Tokens replacement{Word(u"LENGTH"), Sym(u"("), Word(u"RTRIM")};
      // The slice includes the parentheses, so LEN(x) becomes LENGTH(RTRIM(x)).
      Tokens inner = Slice(t, open, close + 1);
      replacement.insert(replacement.end(), inner.begin(), inner.end());
      replacement.push_back(Sym(u")"));
      Splice(t, i, close + 1, std::move(replacement));
    } else if (t[i].IsWord(u"CHARINDEX")) {
      // CHARINDEX(needle, haystack) becomes INSTR(haystack, needle); a third argument, a start
      // position, is refused.
      if (args.size() != 2) Refuse(tsql, "CHARINDEX with a start position");
      Tokens replacement{Word(u"INSTR"), Sym(u"(")};
      Tokens haystack = Trimmed(t, args[1].first, args[1].second);
      Tokens needle = Trimmed(t, args[0].first, args[0].second);
      replacement.insert(replacement.end(), haystack.begin(), haystack.end());
      replacement.push_back(Sym(u","));
      replacement.push_back(Space());
      replacement.insert(replacement.end(), needle.begin(), needle.end());
      replacement.push_back(Sym(u")"));
      Splice(t, i, close + 1, std::move(replacement));
    } else if (t[i].IsWord(u"CONVERT")) {
      if (args.size() < 2 || args.size() > 3) Refuse(tsql, "CONVERT takes a type, a value and a style");
      const Tokens type = Trimmed(t, args[0].first, args[0].second);
      const Tokens value = Trimmed(t, args[1].first, args[1].second);
      const String typeName = TypeName(type);
      Tokens replacement;
      if (args.size() == 3) {
        const Tokens style = Trimmed(t, args[2].first, args[2].second);
        // Only a character type with the single token 112 as style is accepted.
        // CONVERT(VARCHAR(8), d, 112) becomes strftime('%Y%m%d', d).
        if (!IsCharType(typeName) || style.size() != 1 || style[0].text != u"112")
          Refuse(tsql, "CONVERT with a style other than 112 to a text");
        // Style 112 is the date as yyyymmdd.
        replacement = {Word(u"strftime"), Sym(u"("), Make(TokenKind::kString, u"'%Y%m%d'"), Sym(u","), Space()};
        replacement.insert(replacement.end(), value.begin(), value.end());
        replacement.push_back(Sym(u")"));
      } else if (IsDateType(typeName)) {
        // A date type takes one string literal and becomes a stored-date literal, with no function
        // call left.
        replacement = {DateLiteral(tsql, value)};
      } else {
        // Any other type becomes a cast: CONVERT(INT, x) gives CAST(x AS INT).
        replacement = {Word(u"CAST"), Sym(u"(")};
        replacement.insert(replacement.end(), value.begin(), value.end());
        replacement.push_back(Space());
        replacement.push_back(Word(u"AS"));
        replacement.push_back(Space());
        replacement.insert(replacement.end(), type.begin(), type.end());
        replacement.push_back(Sym(u")"));
      }
      Splice(t, i, close + 1, std::move(replacement));
    } else if (t[i].IsWord(u"CAST")) {
      // SQLite would read a date text cast to DATETIME as a number.
      std::size_t as = kNone;
      int depth = 0;
      for (std::size_t j = open + 1; j < close; ++j) {
        if (t[j].IsSymbol(u"(")) ++depth;
        if (t[j].IsSymbol(u")")) --depth;
        // Only an AS at the top level of the parentheses counts, and the last such AS wins, so a
        // nested CAST inside the value is not mistaken for this one.
        if (depth == 0 && t[j].IsWord(u"AS")) as = j;
      }
      // A CAST to a non-date type is left as it stands.
      if (as != kNone && IsDateType(TypeName(Slice(t, as + 1, close))))
        Splice(t, i, close + 1, {DateLiteral(tsql, Trimmed(t, open + 1, as))});
    }
  }
}

// N'...' is SQLite's '...': its texts are Unicode throughout. A literal
// right after another keeps a blank between them, or the two would read as
// one literal with a quote inside.
void RewriteLiterals(Tokens& t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    // N'abc' loses its N and becomes 'abc'; a plain '...' is already SQLite's form.
    if (t[i].kind != TokenKind::kString || t[i].text.empty() || t[i].text.front() == u'\'') continue;
    t[i].text.erase(0, 1);
    if (i > 0 && t[i - 1].kind == TokenKind::kString) {
      t.insert(t.begin() + static_cast<std::ptrdiff_t>(i), Space());
      ++i;
    }
  }
}

// "+" joins texts on the server; SQLite's "+" only adds numbers. Where a
// text literal stands on either side the "+" is a concatenation.
void RewriteConcatenation(Tokens& t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!t[i].IsSymbol(u"+")) continue;
    // Only a literal next to the "+" marks it as a join: "Name + ' x'" becomes "Name || ' x'",
    // while "A + B" stays SQLite's addition.
    const std::size_t prev = PrevSig(t, i);
    const std::size_t next = NextSig(t, i);
    const bool text =
        (prev != kNone && t[prev].kind == TokenKind::kString) || (next != kNone && t[next].kind == TokenKind::kString);
    if (text) t[i].text = u"||";
  }
}

// "DELETE Table WHERE ...": the server lets FROM out, SQLite does not.
void RewriteDeleteWithoutFrom(Tokens& t) {
  std::size_t first = NextSig(t, kNone);
  // Only a statement that starts with DELETE is looked at.
  if (first == kNone || !t[first].IsWord(u"DELETE")) return;
  const std::size_t target = NextSig(t, first);
  if (target == kNone || t[target].IsWord(u"FROM")) return;
  // The word after DELETE must be a name; "DELETE FROM" and any other shape stay as written.
  if (t[target].kind != TokenKind::kWord && t[target].kind != TokenKind::kQuotedName) return;
  // "DELETE Accounts WHERE ..." becomes "DELETE FROM Accounts WHERE ...".
  t.insert(t.begin() + static_cast<std::ptrdiff_t>(target), {Word(u"FROM"), Space()});
}

// "SELECT TOP n ..." becomes "SELECT ... LIMIT n" at the end of the same
// query level (the statement, or the parenthesised subquery).
void RewriteTop(StringView tsql, Tokens& t) {
  struct Pending {
    int depth;
    Tokens count;
  };
  // Stack of counts still waiting for their LIMIT, each tagged with the parenthesis depth of its
  // SELECT.
  std::vector<Pending> pending;
  // Insertions are made only after the scan, so the indexes recorded during it stay valid.
  std::vector<std::pair<std::size_t, Tokens>> inserts;  // after index
  int depth = 0;
  std::size_t lastSig = kNone;
  auto limit = [](Tokens count) {
    Tokens out{Space(), Word(u"LIMIT"), Space()};
    out.insert(out.end(), count.begin(), count.end());
    return out;
  };
  // Gives each pending count at the closing level or deeper a LIMIT placed after the last
  // significant token seen, which is the last token inside the closing parenthesis.
  auto flush = [&](int level) {
    while (!pending.empty() && pending.back().depth >= level) {
      inserts.emplace_back(lastSig, limit(std::move(pending.back().count)));
      pending.pop_back();
    }
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].IsTrivia()) continue;
    if (t[i].IsSymbol(u"(")) {
      ++depth;
    } else if (t[i].IsSymbol(u")")) {
      // Flushing before the depth goes down puts the LIMIT inside the subquery's parentheses:
      // "(SELECT TOP 1 X FROM B)" gives "(SELECT X FROM B LIMIT 1)".
      flush(depth);
      --depth;
    } else if (t[i].IsSymbol(u";")) {
      flush(0);
    } else if (t[i].IsWord(u"UNION") || t[i].IsWord(u"EXCEPT") || t[i].IsWord(u"INTERSECT")) {
      // A pending TOP on this level when a set operator comes up is refused.
      if (!pending.empty() && pending.back().depth == depth) Refuse(tsql, "TOP in a part of a UNION");
    } else if (t[i].IsWord(u"SELECT")) {
      const std::size_t top = NextSig(t, i);
      if (top != kNone && t[top].IsWord(u"TOP")) {
        const std::size_t first = NextSig(t, top);
        if (first == kNone) Refuse(tsql, "TOP without a count");
        std::size_t end = first;
        Tokens count;
        // The count is one number or parameter, or a whole parenthesised expression: "TOP (:n)"
        // gives "LIMIT (:n)".
        if (t[first].kind == TokenKind::kNumber || t[first].kind == TokenKind::kParam) {
          count = {t[first]};
        } else if (t[first].IsSymbol(u"(")) {
          end = FindClose(t, first);
          if (end == kNone) Refuse(tsql, "unbalanced parentheses");
          count = Slice(t, first, end + 1);
        } else {
          Refuse(tsql, "TOP without a count");
        }
        const std::size_t after = NextSig(t, end);
        if (after != kNone && (t[after].IsWord(u"PERCENT") || t[after].IsWord(u"WITH")))
          Refuse(tsql, "TOP ... PERCENT or WITH TIES");
        // Drop "TOP n" with the blanks that follow it.
        std::size_t stop = end + 1;
        while (stop < t.size() && t[stop].kind == TokenKind::kSpace) ++stop;
        // top lies after i, so erasing it leaves i and lastSig on the SELECT.
        t.erase(t.begin() + static_cast<std::ptrdiff_t>(top), t.begin() + static_cast<std::ptrdiff_t>(stop));
        pending.push_back(Pending{depth, std::move(count)});
      }
    }
    // Trivia never becomes lastSig, so a LIMIT goes right after a token and before any trailing
    // comment or blank.
    lastSig = i;
  }
  // What is still pending at the end of the text closes at the statement's end: "SELECT TOP 5 Id
  // FROM A" gives "SELECT Id FROM A LIMIT 5".
  flush(0);
  // Insertions are applied from the back, so an insert never shifts the index of one still to
  // come.
  std::sort(inserts.begin(), inserts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [after, tokens] : inserts)
    t.insert(t.begin() + static_cast<std::ptrdiff_t>(after + 1), tokens.begin(), tokens.end());
}

// ---- Registered functions ------------------------------------------------

struct InlineFunction {
  std::vector<String> parameters;  // upper case, with their "@"
  Tokens body;
};

struct FunctionRegistry {
  std::mutex mutex;
  std::map<String, InlineFunction> functions;  // by upper-case name
  // Raised by each registration and by each removal that removes something; FunctionsVersion reads
  // it without taking the mutex.
  std::atomic<std::uint64_t> version{0};
};

FunctionRegistry& Functions() {
  // A function-local static, created on first use.
  static FunctionRegistry registry;
  return registry;
}

// Enough for any statement the framework writes; only a function that
// reaches itself again gets there.
constexpr int kMaxFunctionExpansions = 256;

void ExpandFunctions(StringView tsql, Tokens& t) {
  FunctionRegistry& registry = Functions();
  // The mutex is held for the whole expansion, so a concurrent RegisterFunction waits until the
  // statement is done.
  std::lock_guard<std::mutex> lock(registry.mutex);
  if (registry.functions.empty()) return;
  int expansions = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != TokenKind::kWord && t[i].kind != TokenKind::kQuotedName) continue;
    const std::size_t open = NextSig(t, i);
    if (open == kNone || !t[open].IsSymbol(u"(")) continue;
    // "dbo.Name(" starts at the schema; any other qualified name is no call.
    std::size_t start = i;
    // Only "dbo." may qualify a call. The tokens replaced then start at the schema, so the "dbo."
    // goes too.
    const std::size_t dot = PrevSig(t, i);
    if (dot != kNone && t[dot].IsSymbol(u".")) {
      const std::size_t schema = PrevSig(t, dot);
      if (schema == kNone || !IsDboName(t[schema])) continue;
      const std::size_t before = PrevSig(t, schema);
      if (before != kNone && t[before].IsSymbol(u".")) continue;
      start = schema;
    }
    String name = t[i].text;
    // A quoted name "[Fn]" is looked up as Fn, without its brackets.
    if (t[i].kind == TokenKind::kQuotedName) name = name.substr(1, name.size() - 2);
    const auto found = registry.functions.find(tools::UpperAscii(name));
    if (found == registry.functions.end()) continue;
    const InlineFunction& function = found->second;
    const std::size_t close = FindClose(t, open);
    if (close == kNone) Refuse(tsql, "unbalanced parentheses");
    auto args = SplitArgs(t, open, close);
    // f() has no arguments rather than one empty one.
    if (args.size() == 1 && Trimmed(t, args[0].first, args[0].second).empty()) args.clear();
    if (args.size() != function.parameters.size())
      Refuse(tsql, "the function " + ToUtf8(name) + " takes " + std::to_string(function.parameters.size()) +
                       " arguments, not " + std::to_string(args.size()));
    // The limit counts every expansion in the statement together, not each function on its own.
    if (++expansions > kMaxFunctionExpansions) Refuse(tsql, "the function " + ToUtf8(name) + " calls itself");
    // The body is wrapped in parentheses and each argument too, so precedence holds: a body "@a *
    // 2" called with "x + 1" gives "((x + 1) * 2)".
    Tokens replacement{Sym(u"(")};
    for (const Token& token : function.body) {
      std::size_t k = 0;
      if (token.kind == TokenKind::kVariable) {
        const String upper = tools::UpperAscii(token.text);
        while (k < function.parameters.size() && function.parameters[k] != upper) ++k;
      }
      // Tokens other than the function's own parameters are copied from the body as they are.
      if (token.kind != TokenKind::kVariable || k == function.parameters.size()) {
        replacement.push_back(token);
        continue;
      }
      const Tokens arg = Trimmed(t, args[k].first, args[k].second);
      replacement.push_back(Sym(u"("));
      replacement.insert(replacement.end(), arg.begin(), arg.end());
      replacement.push_back(Sym(u")"));
    }
    replacement.push_back(Sym(u")"));
    // The arguments are replaced as part of the call's range; any calls inside them reappear in
    // the copied text and are found when the scan resumes at start.
    Splice(t, start, close + 1, std::move(replacement));
    // The body and the arguments may call functions too: look again from
    // where the call stood.
    i = start - 1;
  }
}

bool IsKnownServerValue(const String& upperName) {
  static constexpr std::array<StringView, 7> kValues = {u"@@TRANCOUNT", u"@@SPID",    u"@@IDENTITY", u"@@ROWCOUNT",
                                                        u"@@ERROR",     u"@@VERSION", u"GETDATE()"};
  // The comparison is exact, so callers pass the upper-cased form.
  return std::find(kValues.begin(), kValues.end(), upperName) != kValues.end();
}

// Parameters and server values become the numbered markers ?1, ?2, ...
void NumberMarkers(StringView tsql, Tokens& t, std::vector<String>& markers) {
  // Every occurrence gets its own number, even for a repeated parameter: ":Id OR :Id" gives "?1 OR
  // ?2" with the markers "Id", "Id".
  for (std::size_t i = 0; i < t.size(); ++i) {
    Token& token = t[i];
    String marker;
    if (token.IsSymbol(u"::")) {
      // No marker comes of it, so the count is unchanged.
      token.text = u":";  // the framework's way of writing a colon
      continue;
    }
    if (token.kind == TokenKind::kParam) {
      // A parameter's marker is its name as written, without the colon; a server value's marker is
      // its upper-cased text.
      marker = String(ParamName(token));
    } else if (token.kind == TokenKind::kSystemVariable) {
      marker = tools::UpperAscii(token.text);
      if (!IsKnownServerValue(marker)) Refuse(tsql, "the server value " + ToUtf8(token.text) + " is unknown here");
    } else {
      continue;
    }
    markers.push_back(marker);
    // The marker list was just appended to, so its size is the 1-based number of the new marker.
    token = Make(TokenKind::kSymbol, u"?" + FromAscii(std::to_string(markers.size())));
    // A number right after the marker ("GETDATE()4") would become part of
    // the marker's own number.
    if (i + 1 < t.size() && t[i + 1].kind == TokenKind::kNumber) {
      t.insert(t.begin() + static_cast<std::ptrdiff_t>(i + 1), Space());
    }
  }
}

// ---- Session commands ---------------------------------------------------

struct Captures {
  // Filled in the order the pattern's placeholders appear.
  std::vector<String> names;
  std::vector<std::int64_t> numbers;
};

// Matches the significant tokens against a pattern written as T-SQL, where
// "{name}" takes one name and "{int}" one (possibly negative) whole number.
bool MatchPattern(const Tokens& sig, StringView pattern, Captures& captures) {
  Tokens want;
  // Blanks in the pattern do not matter: only significant tokens are compared.
  for (auto& token : Tokenize(pattern))
    if (!token.IsTrivia()) want.push_back(std::move(token));
  std::size_t i = 0;
  for (std::size_t w = 0; w < want.size(); ++w) {
    // The placeholder is three tokens, "{", the word and "}", consumed together; any word other
    // than "int" means a name.
    if (want[w].IsSymbol(u"{") && w + 2 < want.size()) {
      const bool number = want[w + 1].IsWord(u"INT");
      w += 2;
      if (i >= sig.size()) return false;
      if (number) {
        bool negative = false;
        // A "-" right before the number is taken as its sign: "SET LOCK_TIMEOUT -1" captures -1.
        if (sig[i].IsSymbol(u"-") && i + 1 < sig.size()) {
          negative = true;
          ++i;
        }
        if (sig[i].kind != TokenKind::kNumber) return false;
        std::int64_t v = 0;
        for (char16_t c : sig[i].text) {
          // Only plain digits are read, so "1.5" or "0x10" fails to match; the bound stops the
          // value before it can overflow.
          if (c < u'0' || c > u'9' || v > 100'000'000'000LL) return false;
          v = v * 10 + (c - u'0');
        }
        captures.numbers.push_back(negative ? -v : v);
      } else {
        if (sig[i].kind == TokenKind::kWord) {
          captures.names.push_back(sig[i].text);
        } else if (sig[i].kind == TokenKind::kQuotedName && sig[i].text.size() >= 2) {
          captures.names.push_back(sig[i].text.substr(1, sig[i].text.size() - 2));
        } else {
          return false;
        }
      }
      ++i;
      continue;
    }
    if (i >= sig.size()) return false;
    const Token& got = sig[i];
    if (got.kind != want[w].kind) return false;
    // String literals must be equal exactly, every other token only without regard to case, so
    // "begin tran" matches "BEGIN TRAN".
    if (got.kind == TokenKind::kString ? got.text != want[w].text : !tools::SameText(got.text, want[w].text))
      return false;
    ++i;
  }
  // The whole statement must be used up: any extra token means no match.
  return i == sig.size();
}

bool MatchAny(const Tokens& sig, std::initializer_list<StringView> patterns, Captures& captures) {
  for (StringView pattern : patterns) {
    // Captures are reset before each pattern, so a partial match that failed leaves nothing
    // behind.
    captures = {};
    if (MatchPattern(sig, pattern, captures)) return true;
  }
  return false;
}

// The roll-back of a savepoint as the session classes send it: on servers
// other than the 2000 edition it rolls back only a transaction that can still
// be committed, which every open SQLite transaction can.
constexpr StringView kSavepointRollback =
    u"DECLARE @Version VARCHAR(60), @IX INT SELECT @Version = @@version SELECT @IX =CHARINDEX('2000', @Version) "
    u"IF @IX = 0 BEGIN IF (SELECT @@trancount) >= 1 AND XACT_STATE() <> -1 Rollback Transaction {name} END "
    u"ELSE IF (SELECT @@trancount) >= 1 Rollback Transaction {name}";
// The same batch with "(@IX = 0)" in parentheses. Both forms name the savepoint twice, and the two
// names are checked against each other when matched.
constexpr StringView kSavepointRollbackParenthesised =
    u"DECLARE @Version VARCHAR(60), @IX INT SELECT @Version = @@version SELECT @IX =CHARINDEX('2000', @Version) "
    u"IF (@IX = 0) BEGIN IF (SELECT @@trancount) >= 1 AND XACT_STATE() <> -1 Rollback Transaction {name} END "
    u"ELSE IF (SELECT @@trancount) >= 1 Rollback Transaction {name}";

std::optional<Command> MatchCommand(StringView tsql, Tokens sig) {
  // sig arrives as a copy, so dropping the closing ";" here does not touch the caller's tokens.
  if (!sig.empty() && sig.back().IsSymbol(u";")) sig.pop_back();
  if (sig.empty()) return std::nullopt;
  Captures c;
  Command command;
  const Token& first = sig.front();
  // Any SET other than these patterns is refused rather than passed on to SQLite.
  if (first.IsWord(u"SET")) {
    if (MatchAny(sig, {u"SET LOCK_TIMEOUT {int}"}, c)) {
      command.kind = CommandKind::kSetLockTimeout;
      command.number = c.numbers[0];
      return command;
    }
    static const std::pair<StringView, IsolationLevel> kLevels[] = {
        {u"SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED", IsolationLevel::kReadUncommitted},
        {u"SET TRANSACTION ISOLATION LEVEL READ COMMITTED", IsolationLevel::kReadCommitted},
        {u"SET TRANSACTION ISOLATION LEVEL REPEATABLE READ", IsolationLevel::kRepeatableRead},
        {u"SET TRANSACTION ISOLATION LEVEL SERIALIZABLE", IsolationLevel::kSerializable},
    };
    for (const auto& [pattern, level] : kLevels) {
      if (MatchAny(sig, {pattern}, c)) {
        command.kind = CommandKind::kSetIsolationLevel;
        command.level = level;
        return command;
      }
    }
    Refuse(tsql, "this SET option is unknown here");
  }
  // An unconditional SAVE creates the savepoint; a guarded SAVE, next, is marked
  // onlyInTransaction.
  if (MatchAny(sig, {u"SAVE TRANSACTION {name}", u"SAVE TRAN {name}"}, c)) {
    command.kind = CommandKind::kSaveTransaction;
    command.name = c.names[0];
    return command;
  }
  if (MatchAny(
          sig,
          {u"IF (SELECT @@trancount) >= 1 SAVE TRANSACTION {name}", u"IF (SELECT @@trancount) >= 1 SAVE TRAN {name}",
           u"IF @@trancount >= 1 SAVE TRANSACTION {name}", u"IF @@trancount > 0 SAVE TRANSACTION {name}"},
          c)) {
    command.kind = CommandKind::kSaveTransaction;
    command.name = c.names[0];
    command.onlyInTransaction = true;
    return command;
  }
  if (MatchAny(sig, {kSavepointRollback, kSavepointRollbackParenthesised}, c)) {
    // Names are compared without regard to case.
    if (!tools::SameText(c.names[0], c.names[1])) Refuse(tsql, "two different savepoints");
    command.kind = CommandKind::kRollbackToSavepoint;
    command.name = c.names[0];
    command.onlyInTransaction = true;
    return command;
  }
  if (MatchAny(sig,
               {u"IF (SELECT @@trancount) >= 1 ROLLBACK TRANSACTION {name}",
                u"IF (SELECT @@trancount) >= 1 ROLLBACK TRAN {name}"},
               c)) {
    command.kind = CommandKind::kRollbackToSavepoint;
    command.name = c.names[0];
    command.onlyInTransaction = true;
    return command;
  }
  // A name after BEGIN or COMMIT is accepted and dropped.
  if (MatchAny(sig, {u"BEGIN TRANSACTION", u"BEGIN TRAN", u"BEGIN TRANSACTION {name}", u"BEGIN TRAN {name}"}, c)) {
    command.kind = CommandKind::kBeginTransaction;
    return command;
  }
  if (MatchAny(sig,
               {u"COMMIT", u"COMMIT WORK", u"COMMIT TRANSACTION", u"COMMIT TRAN", u"COMMIT TRANSACTION {name}",
                u"COMMIT TRAN {name}"},
               c)) {
    command.kind = CommandKind::kCommitTransaction;
    return command;
  }
  // "ROLLBACK TRAN x" does not match these patterns, because its extra name token is left over; it
  // falls to the savepoint form below.
  if (MatchAny(sig, {u"ROLLBACK", u"ROLLBACK WORK", u"ROLLBACK TRANSACTION", u"ROLLBACK TRAN"}, c)) {
    command.kind = CommandKind::kRollbackTransaction;
    return command;
  }
  // Unlike the guarded forms above, this one leaves onlyInTransaction false.
  if (MatchAny(sig, {u"ROLLBACK TRANSACTION {name}", u"ROLLBACK TRAN {name}"}, c)) {
    command.kind = CommandKind::kRollbackToSavepoint;
    command.name = c.names[0];
    return command;
  }
  // The parentheses are required; a negative id is captured as well.
  if (MatchAny(sig, {u"DBCC INPUTBUFFER ({int})"}, c)) {
    command.kind = CommandKind::kInputBuffer;
    command.number = c.numbers[0];
    return command;
  }
  // Not a session command: the statement goes on to be rewritten for SQLite.
  return std::nullopt;
}

// Batches and server statements that SQLite has no counterpart for.
void RefuseServerOnly(StringView tsql, const Tokens& sig) {
  static constexpr std::array<StringView, 14> kServerOnly = {
      u"DECLARE", u"IF",  u"EXEC", u"EXECUTE", u"WHILE", u"PRINT",    u"RAISERROR",
      u"GOTO",    u"USE", u"DBCC", u"BEGIN",   u"SAVE",  u"ROLLBACK", u"COMMIT"};
  // Only the first significant token is checked. Commands that MatchCommand accepted never get
  // here, so a statement that still starts with one of these words has no translation.
  for (StringView word : kServerOnly)
    if (sig.front().IsWord(word)) Refuse(tsql, "a " + ToUtf8(tools::UpperAscii(word)) + " statement");
}

// A batch that declares variables, sets each to one value (a parameter, a
// literal, NULL or a server value) and then runs one statement:
//   DECLARE @UserIdNumber INT SET @UserIdNumber = :UserIDNumber SELECT ...
// The statement gets each variable's value in its place (NULL when never
// set); what comes before the DECLARE (the caller's comment) stays. Any
// other shape of batch is refused.
void InlineDeclaredVariables(StringView tsql, Tokens& t) {
  const auto refuse = [&] { Refuse(tsql, "a DECLARE batch other than variables set to values and one statement"); };
  std::size_t i = 0;
  while (i < t.size() && t[i].IsTrivia()) ++i;
  const std::size_t declare = i;
  std::vector<std::pair<String, Tokens>> variables;  // upper-case name, value
  // Looks a variable up without regard to case; null when it was never declared.
  const auto find = [&](const Token& token) -> Tokens* {
    const String name = tools::UpperAscii(token.text);
    for (auto& [declared, value] : variables)
      if (declared == name) return &value;
    return nullptr;
  };
  do {
    i = NextSig(t, i);
    // Each declaration is "@Name Type" with an optional "(...)" after the type, separated by
    // commas: "DECLARE @A INT, @B VARCHAR(10)". A name declared twice is refused.
    if (i == kNone || t[i].kind != TokenKind::kVariable || find(t[i]) != nullptr) refuse();
    // A variable never SET stands for NULL.
    variables.emplace_back(tools::UpperAscii(t[i].text), Tokens{Word(u"NULL")});
    i = NextSig(t, i);
    if (i == kNone || t[i].kind != TokenKind::kWord) refuse();
    i = NextSig(t, i);
    if (i != kNone && t[i].IsSymbol(u"(")) {
      i = FindClose(t, i);
      if (i == kNone) refuse();
      i = NextSig(t, i);
    }
  } while (i != kNone && t[i].IsSymbol(u","));
  while (i != kNone && t[i].IsWord(u"SET")) {
    i = NextSig(t, i);
    Tokens* value = i == kNone || t[i].kind != TokenKind::kVariable ? nullptr : find(t[i]);
    if (value == nullptr) refuse();
    i = NextSig(t, i);
    if (i == kNone || !t[i].IsSymbol(u"=")) refuse();
    i = NextSig(t, i);
    if (i == kNone) refuse();
    Tokens assigned;
    // A minus sign is allowed only before a number, giving a negative literal.
    if (t[i].IsSymbol(u"-")) {
      assigned.push_back(t[i]);
      i = NextSig(t, i);
      if (i == kNone || t[i].kind != TokenKind::kNumber) refuse();
    }
    const TokenKind kind = t[i].kind;
    std::size_t last = i;
    if (t[i].IsWord(u"GETDATE")) {
      const std::size_t open = NextSig(t, i);
      // Only the empty call GETDATE() is taken; its three tokens are copied as the value.
      last = open == kNone || !t[open].IsSymbol(u"(") ? kNone : NextSig(t, open);
      if (last == kNone || !t[last].IsSymbol(u")")) refuse();
    } else {
      const bool single = kind == TokenKind::kParam || kind == TokenKind::kNumber || kind == TokenKind::kString ||
                          kind == TokenKind::kSystemVariable || t[i].IsWord(u"NULL");
      if (!single) refuse();
    }
    if (!assigned.empty() && kind != TokenKind::kNumber) refuse();
    for (std::size_t j = i; j <= last; ++j) assigned.push_back(t[j]);
    *value = std::move(assigned);
    i = NextSig(t, last);
  }
  if (i == kNone ||
      !(t[i].IsWord(u"SELECT") || t[i].IsWord(u"INSERT") || t[i].IsWord(u"UPDATE") || t[i].IsWord(u"DELETE")))
    refuse();
  // Everything before the DECLARE, such as a leading comment, is kept as it stands.
  Tokens out = Slice(t, 0, declare);
  for (std::size_t j = i; j < t.size(); ++j) {
    const Tokens* value = t[j].kind == TokenKind::kVariable ? find(t[j]) : nullptr;
    if (value != nullptr) {
      // "SELECT @a = x", "SET @a = x": an assignment, not a value.
      const std::size_t before = PrevSig(t, j);
      const std::size_t after = NextSig(t, j);
      const bool assigns = after != kNone && t[after].IsSymbol(u"=") &&
                           (t[before].IsWord(u"SELECT") || t[before].IsWord(u"SET") || t[before].IsSymbol(u","));
      if (assigns) refuse();
    }
    if (value == nullptr) {
      out.push_back(t[j]);
    } else {
      // The value's tokens take the variable's place: after "SET @U = :UserID", "WHERE Id = @U"
      // becomes "WHERE Id = :UserID".
      out.insert(out.end(), value->begin(), value->end());
    }
  }
  t = std::move(out);
}

}  // namespace

bool IsServerValue(StringView marker) {
  // "@@SPID" and "GETDATE()" are server values; a parameter name such as "Id" is not.
  return (marker.size() > 2 && marker[0] == u'@' && marker[1] == u'@') ||
         (marker.size() > 2 && marker.substr(marker.size() - 2) == u"()");
}

Translation Translate(StringView tsql) {
  Tokens t = Tokenize(tsql);
  for (const auto& token : t)
    if (token.unterminated) Refuse(tsql, "an unclosed quotation mark, name or comment");
  Tokens sig;
  for (const auto& token : t)
    if (!token.IsTrivia()) sig.push_back(token);

  Translation out;
  if (auto command = MatchCommand(tsql, sig)) {
    out.command = std::move(*command);
    // A command carries no SQL and no markers; the session runs it itself.
    return out;
  }
  if (!sig.empty() && sig.front().IsWord(u"DECLARE")) {
    InlineDeclaredVariables(tsql, t);
    sig.clear();
    for (const auto& token : t)
      if (!token.IsTrivia()) sig.push_back(token);
  }
  if (!sig.empty()) RefuseServerOnly(tsql, sig);
  // Variables still present after inlining belong to no recognised batch and are refused.
  for (const auto& token : sig)
    if (token.kind == TokenKind::kVariable) Refuse(tsql, "the batch variable " + ToUtf8(token.text));

  // Functions are expanded first, so their bodies go through every later rewrite. Numbering comes
  // last, so the markers follow the final token order and include the GETDATE() tokens that
  // RewriteFunctions made.
  ExpandFunctions(tsql, t);
  out.catalogue = RewriteCatalogueNames(tsql, t);
  RemoveTableHints(t);
  RemoveQueryHints(t);
  RemoveSchemaPrefix(t);
  RewriteFunctions(tsql, t);
  RewriteLiterals(t);
  RewriteConcatenation(t);
  RewriteDeleteWithoutFrom(t);
  RewriteTop(tsql, t);
  NumberMarkers(tsql, t, out.markers);
  out.sql = Join(t);
  // After inlining, the statement's first significant token decides, so a DECLARE batch that ends
  // in an INSERT counts too.
  out.inserts = !sig.empty() && sig.front().IsWord(u"INSERT");
  return out;
}

void RegisterFunction(StringView name, std::vector<String> parameters, StringView body) {
  InlineFunction function;
  for (String& parameter : parameters) {
    // "Id" and "@Id" name the same parameter; both are stored as "@ID".
    if (parameter.empty() || parameter.front() != u'@') parameter.insert(0, u"@");
    function.parameters.push_back(tools::UpperAscii(parameter));
  }
  function.body = Tokenize(body);
  // The body is checked before the lock is taken. An unclosed body or an unknown variable throws
  // and leaves the registry unchanged.
  for (const Token& token : function.body) {
    if (token.unterminated) throw DbError("The body of the function " + ToUtf8(name) + " is not closed");
    const bool known =
        token.kind != TokenKind::kVariable || std::find(function.parameters.begin(), function.parameters.end(),
                                                        tools::UpperAscii(token.text)) != function.parameters.end();
    if (!known) throw DbError("The function " + ToUtf8(name) + " has no parameter " + ToUtf8(token.text));
  }
  FunctionRegistry& registry = Functions();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // Registering an existing name replaces its function.
  registry.functions[tools::UpperAscii(name)] = std::move(function);
  ++registry.version;
}

void UnregisterFunction(StringView name) {
  FunctionRegistry& registry = Functions();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // Removing an unknown name leaves the version as it is, so kept translations stay valid.
  if (registry.functions.erase(tools::UpperAscii(name)) > 0) ++registry.version;
}

std::uint64_t FunctionsVersion() { return Functions().version.load(); }

PositionalText ToPositionalMarkers(StringView sql) {
  // Only parameters and "::" are rewritten here, with none of Translate's other steps. The names
  // are listed in order, repeats included, one for each "?".
  PositionalText out;
  for (const auto& token : Tokenize(sql)) {
    if (token.kind == TokenKind::kParam) {
      out.names.emplace_back(ParamName(token));
      out.sql += u'?';
    } else if (token.IsSymbol(u"::")) {
      out.sql += u':';
    } else {
      out.sql += token.text;
    }
  }
  return out;
}

}  // namespace rt::db::dialect
