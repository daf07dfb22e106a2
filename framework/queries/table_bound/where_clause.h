#pragma once
// The text pieces a table-bound query builds its statements from: the table
// hint clause, the column names of WHERE and ORDER BY, the comparison of an
// operator, one WHERE condition per attribute, the ORDER BY and GROUP BY
// texts, the rule that makes a where line start the clause, and the lines of
// CreateParams. Values never go into the text: they are bound as parameters,
// except a list of plain integers, which stays as written.

#include <optional>
#include <vector>

#include "db/value.h"
#include "framework/data/data_classes.h"
#include "framework/queries/query_types.h"
#include "platform/text.h"

namespace rt::framework::table_bound {

// " WITH (" + the hints + ") ": READPAST (with NOLOCK or READPAST),
// READCOMMITTED, UPDLOCK,ROWLOCK under READCOMMITTED; otherwise
// UPDLOCK,ROWLOCK for the row lock; otherwise NOLOCK.
String HintClause(const TSQLTableHintSet& AHints);

// The column in a WHERE condition: prefix + "." + name with a prefix,
// "dbo.<table>.<name>" for an attribute of the table's own, else the name.
String WhereName(const TAttribute& AAttribute, StringView ATableName);
// The column in ORDER BY: no prefix, otherwise as in WHERE.
String OrderName(const TAttribute& AAttribute, StringView ATableName);

// The operator's comparison with the operand (":Id"): " <> ", " LIKE ",
// " IN (...)", "NOT IN (...)", else ">" or "<" followed by "=" for equality,
// then the operand.
String Comparison(const TOperatorInWhereSet& AOperator, StringView AOperand);

// Whether an attribute adds a WHERE condition: a typed column with a value
// or a NULL rule, or any attribute with a non-empty value list.
bool TakesPart(const TAttribute& AAttribute);

// A parameter that an IN list's item is bound to.
struct ItemParam {
  String name;
  db::Value value;
};

// The inside of "in (...)". A list of integers (blanks around the items and
// a leading minus allowed) stays exactly as written; any other list becomes
// one parameter per item, named <column>_IN<n> (more underscores before IN
// when a column of the definition or a parameter of the statement has that
// name already). A quoted item ('O''Brien', N'x') is bound as its text, a
// number as a number, anything else as the text it is.
struct InList {
  String text;
  std::vector<ItemParam> params;
};
// AText is the value's text (items separated by commas outside quotes);
// an empty list fails with EMorvaneException naming the column.
InList InListOfText(StringView AText, StringView AFieldName, const TTableDef& ADef, StringView ASqlText,
                    StringView AClassName);
// A value list's entries, each one item as it is (no quotes taken off).
InList InListOfItems(const std::vector<String>& AItems, StringView AFieldName, const TTableDef& ADef,
                     StringView ASqlText, StringView AClassName);

// Whether the statement already has the parameter ":" + AName (a whole name).
bool HasParam(StringView ASqlText, StringView AName);

// One attribute's WHERE condition.
struct Condition {
  std::optional<String> line;         // none: the attribute adds no line
  bool bindValue = false;             // the attribute's own parameter takes its value
  std::vector<ItemParam> itemParams;  // the parameters of an IN list's items
};
// AFirst: the condition begins with "WHERE ", otherwise with "AND ".
// ASqlText: the statement so far.
Condition ConditionFor(const TAttribute& AAttribute, const TTableDef& ADef, bool AFirst, StringView ASqlText,
                       StringView AClassName);

// "ORDER BY " + the attributes with a sort number, by its absolute value,
// " DESC" for a negative one; empty when no attribute has one.
String OrderByText(const TTableDef& ADef);
// "GROUP BY " + every attribute's name by the absolute group number,
// joined by ", "; empty for a definition without attributes.
String GroupByText(const TTableDef& ADef);

// The first where line made to start the clause: unchanged when it begins
// with WHERE; "WHERE " + the line when it has no "AND"; otherwise its first
// "AND" replaced by "WHERE".
String FirstWhereLine(StringView ALine);

// The where line of CreateParams for one field and parameter: "AND -1 <> :P"
// for the field "?", else "AND F = :P". Field and parameter must be plain
// names (letters, digits, "_", "@", "#", "$"; the field may be qualified
// with "."); anything else fails with EMorvaneException naming it.
String CreateParamsLine(StringView AFieldName, StringView AParamName, StringView AClassName);

}  // namespace rt::framework::table_bound
