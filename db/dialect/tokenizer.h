#pragma once
// The lexical pieces of a T-SQL statement as the framework writes it. Every
// character of the text belongs to exactly one token, so joining the tokens'
// texts gives the statement back unchanged; rewrites work on tokens and never
// look inside string literals, quoted names or comments.

#include <vector>

#include "platform/text.h"

namespace rt::db::dialect {

enum class TokenKind {
  kSpace,           // blanks, tabs, line ends
  kLineComment,     // -- to the end of the line (the line end is not part of it)
  kBlockComment,    // /* ... */, nested as the server nests them
  kString,          // '...' or N'...', '' standing for one apostrophe
  kQuotedName,      // [name] (]] for ]) or "name" ("" for ")
  kParam,           // :name, a statement parameter
  kVariable,        // @name, a batch variable
  kSystemVariable,  // @@name, a server value
  kNumber,          // 12, 1.5, .5, 1e3, 0x1F
  kWord,            // keywords and plain names
  kSymbol,          // operators and punctuation; >=, <=, <>, !=, !<, !>, ||, :: as one token
};

struct Token {
  TokenKind kind;
  String text;
  // A literal, quoted name or comment that runs to the end of the text.
  bool unterminated = false;

  bool IsWord(StringView upperCaseWord) const;  // a word, compared without regard to case
  bool IsSymbol(StringView symbol) const { return kind == TokenKind::kSymbol && text == symbol; }
  // Blanks and comments: tokens that separate but mean nothing.
  bool IsTrivia() const {
    return kind == TokenKind::kSpace || kind == TokenKind::kLineComment || kind == TokenKind::kBlockComment;
  }
};

std::vector<Token> Tokenize(StringView sql);

// The name a parameter token stands for (":BillNo" gives "BillNo").
inline StringView ParamName(const Token& token) { return StringView(token.text).substr(1); }

// The text of a string literal token without its quotes, prefix and doubling.
String StringLiteralValue(const Token& token);

}  // namespace rt::db::dialect
