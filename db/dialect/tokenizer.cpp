/*
 * Splits a T-SQL text into tokens in one left-to-right pass. At each position the first rule in
 * Tokenize that fits decides the token's kind and how far it runs. emit then cuts the text from
 * the token's start up to the current index, so no character is skipped or repeated. Strings and
 * quoted names share one reader that keeps a doubled closing character inside the token. An
 * unclosed literal, name or block comment is kept with its unterminated flag set rather than
 * rejected. StringLiteralValue undoes the quoting of a string token.
 */
#include "db/dialect/tokenizer.h"

#include "tools/ascii_case.h"

namespace rt::db::dialect {
namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
// Letters of any script start a name, as the server allows.
bool IsNameStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80; }
// '$', '#' and '@' may continue a name but do not start one here, so "a$b" and "Acc#1" are single
// words; a leading '#' is let in by the word rule itself.
bool IsNamePart(char16_t c) { return IsNameStart(c) || IsDigit(c) || c == u'$' || c == u'#' || c == u'@'; }
// A parameter name stops at the first character that is not a letter, digit, underscore or code
// unit from 0x80 up: ":Bill$No" gives the parameter ":Bill" and a word "$No".
bool IsParamPart(char16_t c) { return IsNameStart(c) || IsDigit(c); }

}  // namespace

bool Token::IsWord(StringView upperCaseWord) const {
  return kind == TokenKind::kWord && tools::SameText(text, upperCaseWord);
}

std::vector<Token> Tokenize(StringView sql) {
  std::vector<Token> tokens;
  const std::size_t n = sql.size();
  std::size_t i = 0;
  // The token ends at the current i, so every branch must advance i past the token before it calls
  // emit.
  auto emit = [&](TokenKind kind, std::size_t start, bool unterminated = false) {
    tokens.push_back(Token{kind, String(sql.substr(start, i - start)), unterminated});
  };
  // Reads a quoted run closed by `close`, where a doubled `close` stands for itself.
  auto quoted = [&](char16_t close) {
    // Starts just past the opening character. For the rest "It''s' x" the doubled quote is stepped
    // over and the lone quote ends the run with i past it. Running out of text gives false with i
    // == n, so the token takes the rest of the text.
    while (i < n) {
      if (sql[i] == close) {
        if (i + 1 < n && sql[i + 1] == close) {
          i += 2;
          continue;
        }
        ++i;
        return true;
      }
      ++i;
    }
    return false;
  };
  while (i < n) {
    const std::size_t start = i;
    const char16_t c = sql[i];
    const char16_t next = i + 1 < n ? sql[i + 1] : u'\0';
    if (IsSpace(c)) {
      while (i < n && IsSpace(sql[i])) ++i;
      emit(TokenKind::kSpace, start);
    } else if (c == u'-' && next == u'-') {
      while (i < n && sql[i] != u'\n' && sql[i] != u'\r') ++i;
      // The line end is not consumed, so it becomes the next space token.
      emit(TokenKind::kLineComment, start);
    } else if (c == u'/' && next == u'*') {
      int depth = 0;
      while (i < n) {
        if (sql[i] == u'/' && i + 1 < n && sql[i + 1] == u'*') {
          ++depth;
          i += 2;
        } else if (sql[i] == u'*' && i + 1 < n && sql[i + 1] == u'/') {
          i += 2;
          if (--depth == 0) break;
        } else {
          ++i;
        }
      }
      emit(TokenKind::kBlockComment, start, depth != 0);
    } else if (c == u'\'' || ((c == u'N' || c == u'n') && next == u'\'')) {
      // For N'...' the N is part of the token, so two characters are skipped before the quoted
      // body.
      i += c == u'\'' ? 1 : 2;
      const bool closed = quoted(u'\'');
      emit(TokenKind::kString, start, !closed);
    } else if (c == u'[') {
      ++i;
      const bool closed = quoted(u']');
      emit(TokenKind::kQuotedName, start, !closed);
    } else if (c == u'"') {
      ++i;
      const bool closed = quoted(u'"');
      emit(TokenKind::kQuotedName, start, !closed);
    } else if (c == u':' && IsParamPart(next)) {
      // ':' is not itself a parameter character, so "::" never gets here and falls through to the
      // symbol pairs.
      ++i;
      while (i < n && IsParamPart(sql[i])) ++i;
      emit(TokenKind::kParam, start);
    } else if (c == u'@' && next == u'@') {
      // Two '@' make a server value such as @@TRANCOUNT; one '@' followed by a name character,
      // digit or '#' makes a batch variable.
      i += 2;
      while (i < n && IsNamePart(sql[i])) ++i;
      emit(TokenKind::kSystemVariable, start);
    } else if (c == u'@' && (IsNameStart(next) || IsDigit(next) || next == u'#')) {
      ++i;
      while (i < n && IsNamePart(sql[i])) ++i;
      emit(TokenKind::kVariable, start);
    } else if (c == u'0' && (next == u'x' || next == u'X')) {
      // "0x" with no hex digits after it is still one number token.
      i += 2;
      while (i < n && IsHexDigit(sql[i])) ++i;
      emit(TokenKind::kNumber, start);
    } else if (IsDigit(c) || (c == u'.' && IsDigit(next))) {
      while (i < n && IsDigit(sql[i])) ++i;
      // A fraction needs no digits after the point: "1." is one number token.
      if (i < n && sql[i] == u'.') {
        ++i;
        while (i < n && IsDigit(sql[i])) ++i;
      }
      // An exponent is taken only when digits follow the e, with an optional sign. In "1e" the e
      // is left behind and starts a word token.
      if (i < n && (sql[i] == u'e' || sql[i] == u'E')) {
        std::size_t j = i + 1;
        if (j < n && (sql[j] == u'+' || sql[j] == u'-')) ++j;
        if (j < n && IsDigit(sql[j])) {
          i = j;
          while (i < n && IsDigit(sql[i])) ++i;
        }
      }
      emit(TokenKind::kNumber, start);
    } else if (IsNameStart(c) || c == u'#') {
      while (i < n && IsNamePart(sql[i])) ++i;
      emit(TokenKind::kWord, start);
    } else {
      // Longest match over two characters at most: "<>" is one symbol, while "<<" gives two single
      // "<" symbols.
      static constexpr StringView kPairs[] = {u">=", u"<=", u"<>", u"!=", u"!<", u"!>", u"||", u"::"};
      i += 1;
      for (StringView pair : kPairs) {
        if (c == pair[0] && next == pair[1]) {
          i += 1;
          break;
        }
      }
      emit(TokenKind::kSymbol, start);
    }
  }
  return tokens;
}

String StringLiteralValue(const Token& token) {
  StringView body = token.text;
  // A first character that is not a quote can only be the N of N'...'.
  if (!body.empty() && body.front() != u'\'') body.remove_prefix(1);  // N
  if (!body.empty()) body.remove_prefix(1);
  // An unterminated literal has no closing quote to drop.
  if (!token.unterminated && !body.empty()) body.remove_suffix(1);
  String out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    out += body[i];
    // Each doubled quote yields one: the body "It''s" gives It's.
    if (body[i] == u'\'' && i + 1 < body.size() && body[i + 1] == u'\'') ++i;
  }
  return out;
}

}  // namespace rt::db::dialect
