/*
 * Tests Tokenize, which splits T-SQL into tokens whose texts, joined in order, give back the input
 * exactly. Each token has a kind. Strings, bracketed names and block comments left open are
 * flagged unterminated. StringLiteralValue strips quotes, the N prefix and doubled quotes.
 */
#include "db/dialect/tokenizer.h"

#include <gtest/gtest.h>

namespace rt::db::dialect {
namespace {

// Keeps kind and text of every token except spaces, so expected lists can ignore layout.
std::vector<std::pair<TokenKind, String>> Significant(StringView sql) {
  std::vector<std::pair<TokenKind, String>> out;
  for (const auto& t : Tokenize(sql))
    if (t.kind != TokenKind::kSpace) out.emplace_back(t.kind, t.text);
  return out;
}

// The cases cover nested comments, doubled quotes and brackets, an unclosed string and every
// operator form; none may lose or add a character.
TEST(TokenizerTest, JoiningTheTokensGivesTheTextBack) {
  const String texts[] = {
      u"SELECT * FROM Accounts ( NOLOCK ) WHERE AccountType = :atDiff\r\n AND MarkAsDeleted = '0'",
      u"/* a /* nested */ comment */ SELECT N'it''s', [a]]b], \"c\"\"d\" -- tail",
      u"SELECT 'unterminated",
      u"x>=1 AND y<>2 OR z!=3 || '' :: @v @@spid 0x1F 1.5e-3 .5",
  };
  for (const auto& text : texts) {
    String joined;
    for (const auto& t : Tokenize(text)) joined += t.text;
    EXPECT_EQ(joined, text);
  }
}

// N'…' is one string. ]] stays inside a bracketed name. A line comment stops before \r\n, nested
// block comments form one token, and hex and exponent forms are single numbers.
TEST(TokenizerTest, KindsOfTheLexicalPieces) {
  using K = TokenKind;
  const auto tokens = Significant(
      u"SELECT N'it''s' AS [a]]b], \"c\" FROM t -- WITH (NOLOCK)\r\n/* :p /* 'x' */ */ WHERE x>=:Bill_No1 AND @v = @@SPID + 0x1F + 1.5e-3");
  const std::vector<std::pair<K, String>> expected = {
      {K::kWord, u"SELECT"},
      {K::kString, u"N'it''s'"},
      {K::kWord, u"AS"},
      {K::kQuotedName, u"[a]]b]"},
      {K::kSymbol, u","},
      {K::kQuotedName, u"\"c\""},
      {K::kWord, u"FROM"},
      {K::kWord, u"t"},
      {K::kLineComment, u"-- WITH (NOLOCK)"},
      {K::kBlockComment, u"/* :p /* 'x' */ */"},
      {K::kWord, u"WHERE"},
      {K::kWord, u"x"},
      {K::kSymbol, u">="},
      {K::kParam, u":Bill_No1"},
      {K::kWord, u"AND"},
      {K::kVariable, u"@v"},
      {K::kSymbol, u"="},
      {K::kSystemVariable, u"@@SPID"},
      {K::kSymbol, u"+"},
      {K::kNumber, u"0x1F"},
      {K::kSymbol, u"+"},
      {K::kNumber, u"1.5e-3"},
  };
  EXPECT_EQ(tokens, expected);
}

TEST(TokenizerTest, UnclosedPiecesAreMarked) {
  for (StringView text : {StringView(u"SELECT 'abc"), StringView(u"SELECT [abc"), StringView(u"/* open")}) {
    const auto tokens = Tokenize(text);
    ASSERT_FALSE(tokens.empty());
    EXPECT_TRUE(tokens.back().unterminated) << ToUtf8(text);
  }
  // 'a''' closes: the doubled quote is an escaped quote and the last one ends the literal.
  EXPECT_FALSE(Tokenize(u"SELECT 'a'''").back().unterminated);
}

// Inside a literal, doubled, or followed by a space, a colon starts no parameter. Index 2 is the
// word x, so index 3 is the lone colon.
TEST(TokenizerTest, ColonsThatAreNoParameters) {
  const auto tokens = Significant(u"'10:30' :: x: 1");
  EXPECT_EQ(tokens[0].first, TokenKind::kString);
  EXPECT_EQ(tokens[1], std::make_pair(TokenKind::kSymbol, String(u"::")));
  EXPECT_EQ(tokens[3], std::make_pair(TokenKind::kSymbol, String(u":")));
}

// An empty literal gives an empty value rather than failing.
TEST(TokenizerTest, LiteralValues) {
  EXPECT_EQ(StringLiteralValue(Tokenize(u"N'it''s'")[0]), u"it's");
  EXPECT_EQ(StringLiteralValue(Tokenize(u"''")[0]), u"");
}

}  // namespace
}  // namespace rt::db::dialect
