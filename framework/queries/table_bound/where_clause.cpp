/*
 * Builds the text pieces of a table-bound query's WHERE, ORDER BY, GROUP BY and hint clauses from
 * a table definition's attributes. ConditionFor is the hub: for each attribute it picks a value
 * list, an IN text, a single bound parameter or a NULL rule, and returns the line together with
 * the parameters the caller must bind. An IN list stays literal when every item is an integer;
 * otherwise it becomes numbered parameters whose names are checked against the definition's
 * columns and the statement's existing parameters. The caller passes the statement built so far,
 * so the order in which conditions are added decides which names are already taken.
 */
#include "framework/queries/table_bound/where_clause.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "framework/util/morvane_exception.h"
#include "tools/ascii_case.h"
#include "tools/text_helpers.h"

namespace rt::framework::table_bound {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// "@", "#" and "$" count as name characters but "." does not, so a parameter name read after ":"
// stops at a dot.
bool IsNameChar(char16_t c) {
  return IsDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'@' || c == u'#' ||
         c == u'$';
}

StringView TrimBlanks(StringView text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// "-"? digits.
bool IsInteger(StringView item) {
  // The minus is dropped only to test the rest, so "-" alone is empty and fails.
  if (!item.empty() && item.front() == u'-') item.remove_prefix(1);
  return !item.empty() && std::all_of(item.begin(), item.end(), IsDigit);
}

// "-"? digits "." digits.
bool IsDecimal(StringView item) {
  if (!item.empty() && item.front() == u'-') item.remove_prefix(1);
  const std::size_t dot = item.find(u'.');
  // Rejects a missing dot, a dot first (".5") and a dot last ("5."); a second dot fails the digit
  // test on the right side.
  if (dot == StringView::npos || dot == 0 || dot + 1 == item.size()) return false;
  return std::all_of(item.begin(), item.begin() + static_cast<std::ptrdiff_t>(dot), IsDigit) &&
         std::all_of(item.begin() + static_cast<std::ptrdiff_t>(dot) + 1, item.end(), IsDigit);
}

// Whether every comma-separated item is an integer: such a list stays as written.
bool IsIntegerList(StringView text) {
  std::size_t pos = 0;
  while (true) {
    const std::size_t comma = text.find(u',', pos);
    // "1, -2 ,3" passes; "1,,2" fails at the empty middle item, and "1,a" fails at "a".
    const StringView item = TrimBlanks(text.substr(pos, comma == StringView::npos ? StringView::npos : comma - pos));
    if (!IsInteger(item)) return false;
    if (comma == StringView::npos) return true;
    pos = comma + 1;
  }
}

// The text of a complete quoted literal ('x', N'x', inner quotes doubled);
// none for anything else.
std::optional<String> QuotedText(StringView item) {
  // Strips one leading N or n from this copy only; the caller's item keeps it, so "Nancy" falls
  // back to the text "Nancy" in ItemValue.
  if (!item.empty() && (item.front() == u'N' || item.front() == u'n')) item.remove_prefix(1);
  if (item.size() < 2 || item.front() != u'\'' || item.back() != u'\'') return std::nullopt;
  const StringView inner = item.substr(1, item.size() - 2);
  String text;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == u'\'') {
      // A lone quote inside ends the match: "'a'b'" is no literal, while "'O''Brien'" yields
      // O'Brien.
      if (i + 1 >= inner.size() || inner[i + 1] != u'\'') return std::nullopt;
      ++i;
    }
    text += inner[i];
  }
  return text;
}

// The items of a list text: split at commas outside single quotes, trimmed.
std::vector<String> SplitItems(StringView text) {
  std::vector<String> items;
  String item;
  bool quoted = false;
  for (char16_t c : text) {
    // Commas inside quotes stay in the item: "'a,b', 'c'" gives the two items "'a,b'" and "'c'".
    if (c == u'\'') quoted = !quoted;  // a doubled quote toggles twice
    if (c == u',' && !quoted) {
      items.emplace_back(TrimBlanks(item));
      item.clear();
      continue;
    }
    item += c;
  }
  // The last item is added after the loop, so a trailing comma yields an empty final item, and an
  // empty text yields one empty item.
  items.emplace_back(TrimBlanks(item));
  return items;
}

db::Value ItemValue(StringView item, bool unquote) {
  if (unquote) {
    if (std::optional<String> text = QuotedText(item)) return db::Value::Text(std::move(*text));
  }
  // At most 18 characters, sign included, keeps the number within the range of stoll; longer digit
  // runs bind as text. The 24-character limit likewise bounds the decimals passed to stod.
  if (IsInteger(item) && item.size() <= 18) return db::Value::Integer(std::stoll(ToUtf8(item)));
  if (IsDecimal(item) && item.size() <= 24) return db::Value::Float(std::stod(ToUtf8(item)));
  return db::Value::Text(String(item));
}

String Decimal(std::size_t value) { return FromAscii(std::to_string(value)); }

// The infix of the item parameters' names: "_IN", or with more underscores
// until no column of the definition and no parameter of the statement has
// any of the names.
String ItemInfix(StringView fieldName, std::size_t count, const TTableDef& def, StringView sqlText) {
  // For column Id with two items, "Id_IN1" and "Id_IN2" are tried; if the definition has a column
  // Id_IN2 or the statement holds ":Id_IN1", the infix becomes "__IN" and every name is tried
  // again.
  String infix = u"_IN";
  while (true) {
    bool free = true;
    for (std::size_t i = 1; i <= count && free; ++i) {
      const String name = String(fieldName) + infix + Decimal(i);
      if (def.Exist(name) >= 0) free = false;
      // Visits every ':' in the statement and reads the whole name after it before comparing.
      for (std::size_t pos = sqlText.find(u':'); free && pos != StringView::npos; pos = sqlText.find(u':', pos + 1)) {
        std::size_t end = pos + 1;
        while (end < sqlText.size() && IsNameChar(sqlText[end])) ++end;
        if (tools::SameText(sqlText.substr(pos + 1, end - pos - 1), name)) free = false;
      }
    }
    if (free) return infix;
    infix.insert(0, 1, u'_');
  }
}

// Parameters are numbered from 1 in item order; the text comes out as ":Id_IN1,:Id_IN2", and
// params holds the matching name and value pairs.
InList BoundList(const std::vector<String>& items, bool unquote, StringView fieldName, const TTableDef& def,
                 StringView sqlText) {
  InList list;
  const String infix = ItemInfix(fieldName, items.size(), def, sqlText);
  for (std::size_t i = 0; i < items.size(); ++i) {
    String name = String(fieldName) + infix + Decimal(i + 1);
    if (i > 0) list.text += u',';
    list.text += u':';
    list.text += name;
    list.params.push_back({std::move(name), ItemValue(items[i], unquote)});
  }
  return list;
}

[[noreturn]] void EmptyList(StringView fieldName, StringView className) {
  throw EMorvaneException(className, u"CreateSQL", u"The IN list of column '%s' has no values", {fieldName});
}

// With qualified set, each dot-separated part must be non-empty and must not start with a digit:
// "dbo.T.Id" passes, while "a..b", "T." and "1a" fail. Without it, any dot fails as a non-name
// character.
bool IsPlainName(StringView name, bool qualified) {
  if (name.empty()) return false;
  std::size_t partStart = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || (qualified && name[i] == u'.')) {
      if (i == partStart || IsDigit(name[partStart])) return false;
      partStart = i + 1;
      continue;
    }
    if (!IsNameChar(name[i])) return false;
  }
  return true;
}

}  // namespace

String HintClause(const TSQLTableHintSet& AHints) {
  String parts;
  auto add = [&parts](StringView part) {
    if (!parts.empty()) parts += u',';
    parts += part;
  };
  // {ReadCommitted, NoLock, RowLock} gives " WITH (READPAST,READCOMMITTED,UPDLOCK,ROWLOCK) "; an
  // empty set, or NoLock alone, gives " WITH (NOLOCK) ". Under ReadCommitted, NOLOCK itself is
  // never emitted.
  if (AHints.Contains(TSQLTableHint::sthReadCommitted)) {
    if (AHints.Contains(TSQLTableHint::sthNoLock) || AHints.Contains(TSQLTableHint::sthReadPast)) add(u"READPAST");
    add(u"READCOMMITTED");
    if (AHints.Contains(TSQLTableHint::sthRowLock)) add(u"UPDLOCK,ROWLOCK");
  } else if (AHints.Contains(TSQLTableHint::sthRowLock)) {
    add(u"UPDLOCK,ROWLOCK");
  } else {
    add(u"NOLOCK");
  }
  return u" WITH (" + parts + u") ";
}

String WhereName(const TAttribute& AAttribute, StringView ATableName) {
  // A prefix takes precedence over Original.
  if (!AAttribute.FieldNamePrefix.empty()) return AAttribute.FieldNamePrefix + u"." + AAttribute.FieldName;
  return OrderName(AAttribute, ATableName);
}

String OrderName(const TAttribute& AAttribute, StringView ATableName) {
  if (AAttribute.Original) return u"dbo." + String(ATableName) + u"." + AAttribute.FieldName;
  return AAttribute.FieldName;
}

String Comparison(const TOperatorInWhereSet& AOperator, StringView AOperand) {
  const String operand(AOperand);
  // The first operator found wins, in this order, so a set that holds both NotEquals and LIKE
  // yields " <> ".
  if (AOperator.Contains(TOperatorInWhere::oiwNotEquals)) return u" <> " + operand;
  if (AOperator.Contains(TOperatorInWhere::oiwLIKE)) return u" LIKE " + operand;
  if (AOperator.Contains(TOperatorInWhere::oiwIN)) return u" IN (" + operand + u")";
  if (AOperator.Contains(TOperatorInWhere::oiwNotIN)) return u" NOT IN (" + operand + u")";
  String text;
  if (AOperator.Contains(TOperatorInWhere::oiwGreaterThan)) {
    text = u">";
  } else if (AOperator.Contains(TOperatorInWhere::oiwLessThan)) {
    text = u"<";
  }
  // Greater and less combine with equality: {GreaterThan, Equals} gives ">=:Id" with no blanks,
  // and a set with none of these operators gives the bare operand.
  if (AOperator.Contains(TOperatorInWhere::oiwEquals)) text += u"=";
  return text + operand;
}

bool TakesPart(const TAttribute& AAttribute) {
  const bool hasValue =
      !AAttribute.FieldValue.IsNull() && AAttribute.FieldValue.GetKind() != Variant::Kind::kUnassigned;
  // An attribute of type ftUnknown takes part only through a non-empty value list, whatever its
  // value or NULL rule.
  if (AAttribute.DataType != TFieldType::ftUnknown && (hasValue || AAttribute.FieldNull != TNullInWhere::niwNone))
    return true;
  return AAttribute.FieldValues != nullptr && !AAttribute.FieldValues->empty();
}

InList InListOfText(StringView AText, StringView AFieldName, const TTableDef& ADef, StringView ASqlText,
                    StringView AClassName) {
  if (TrimBlanks(AText).empty()) EmptyList(AFieldName, AClassName);
  // The integer list comes back untouched, blanks included, with no parameters.
  if (IsIntegerList(AText)) return {String(AText), {}};
  return BoundList(SplitItems(AText), true, AFieldName, ADef, ASqlText);
}

InList InListOfItems(const std::vector<String>& AItems, StringView AFieldName, const TTableDef& ADef,
                     StringView ASqlText, StringView AClassName) {
  if (AItems.empty()) EmptyList(AFieldName, AClassName);
  // Items are trimmed only for the test; the literal text joins them as given.
  if (std::all_of(AItems.begin(), AItems.end(), [](const String& item) { return IsInteger(TrimBlanks(item)); })) {
    InList list;
    for (std::size_t i = 0; i < AItems.size(); ++i) {
      if (i > 0) list.text += u',';
      list.text += AItems[i];
    }
    return list;
  }
  return BoundList(AItems, false, AFieldName, ADef, ASqlText);
}

bool HasParam(StringView ASqlText, StringView AName) {
  const String marker = u":" + String(AName);
  // A match must end the name: ":Id" counts in ":Id AND" or at the very end, but not in ":IdX".
  // The search is case-sensitive.
  for (std::size_t pos = ASqlText.find(marker); pos != StringView::npos; pos = ASqlText.find(marker, pos + 1)) {
    const std::size_t end = pos + marker.size();
    if (end >= ASqlText.size() || !IsNameChar(ASqlText[end])) return true;
  }
  return false;
}

Condition ConditionFor(const TAttribute& AAttribute, const TTableDef& ADef, bool AFirst, StringView ASqlText,
                       StringView AClassName) {
  const String prefix = AFirst ? u"WHERE " : u"AND ";
  const String name = WhereName(AAttribute, ADef.TableName());
  const String& field = AAttribute.FieldName;
  const Variant& value = AAttribute.FieldValue;
  const bool hasValue = !value.IsNull() && value.GetKind() != Variant::Kind::kUnassigned;
  Condition condition;

  // The branches run in order: a value list, then an IN operator on the value's text, then a
  // single value, then the NULL rule alone.
  if (AAttribute.FieldValues != nullptr && !AAttribute.FieldValues->empty()) {
    InList list = InListOfItems(*AAttribute.FieldValues, field, ADef, ASqlText, AClassName);
    condition.line = prefix + name + u" in (" + list.text + u")";
    condition.itemParams = std::move(list.params);
    return condition;
  }
  if (hasValue && AAttribute.FieldOperator.Contains(TOperatorInWhere::oiwIN)) {
    InList list = InListOfText(value.ToText(), field, ADef, ASqlText, AClassName);
    condition.line = prefix + name + u" in (" + list.text + u")";
    condition.itemParams = std::move(list.params);
    return condition;
  }
  // When the statement already has a parameter with the field's name, the value is not bound here,
  // and only the NULL rule below can add a line.
  if (hasValue && !HasParam(ASqlText, field)) {
    const String param = u":" + field;
    condition.bindValue = true;
    switch (AAttribute.FieldNull) {
      case TNullInWhere::niwNone: condition.line = prefix + name + Comparison(AAttribute.FieldOperator, param); break;
      // IsNull puts the parameter in place of a NULL column, so with niwOR a NULL row matches, and
      // with niwNOR (the <> form below) it does not.
      case TNullInWhere::niwOR: condition.line = prefix + u"IsNull(" + name + u", " + param + u") = " + param; break;
      case TNullInWhere::niwNOR: condition.line = prefix + u"IsNull(" + name + u", " + param + u") <> " + param; break;
      case TNullInWhere::niwNAND: condition.line = prefix + name + u"=" + param; break;
      // No condition, so no parameter in the statement to take the value.
      case TNullInWhere::niwAND: condition.bindValue = false; break;
    }
    return condition;
  }
  switch (AAttribute.FieldNull) {
    // Without a value, niwOR joins with " OR " instead of " AND ", and niwNOR or niwNone leave the
    // line empty.
    case TNullInWhere::niwOR: condition.line = (AFirst ? u"WHERE " : u" OR ") + name + u" IS NULL"; break;
    case TNullInWhere::niwNAND:
      condition.line = (AFirst ? String(u"WHERE  NOT ") : String(u" AND NOT ")) + name + u" IS NULL";
      break;
    case TNullInWhere::niwAND: condition.line = (AFirst ? u"WHERE  " : u" AND ") + name + u" IS NULL"; break;
    case TNullInWhere::niwNOR:
    case TNullInWhere::niwNone: break;
  }
  return condition;
}

String OrderByText(const TTableDef& ADef) {
  std::vector<const TAttribute*> sorted;
  for (int i = 0; i < ADef.Count(); ++i)
    if (ADef.Items(i).SortNumber != 0) sorted.push_back(&ADef.Items(i));
  if (sorted.empty()) return {};
  // stable_sort keeps definition order for equal absolute numbers: sort numbers 2, -1 and 1 on A,
  // B and C give "ORDER BY B DESC,C,A".
  std::stable_sort(sorted.begin(), sorted.end(), [](const TAttribute* a, const TAttribute* b) {
    return std::abs(static_cast<long long>(a->SortNumber)) < std::abs(static_cast<long long>(b->SortNumber));
  });
  String text = u"ORDER BY ";
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i > 0) text += u',';
    text += OrderName(*sorted[i], ADef.TableName());
    if (sorted[i]->SortNumber < 0) text += u" DESC";
  }
  return text;
}

String GroupByText(const TTableDef& ADef) {
  std::vector<const TAttribute*> sorted;
  // Unlike ORDER BY, this lists every attribute, including those whose group number is zero, and
  // those sort first.
  for (int i = 0; i < ADef.Count(); ++i) sorted.push_back(&ADef.Items(i));
  if (sorted.empty()) return {};
  std::stable_sort(sorted.begin(), sorted.end(), [](const TAttribute* a, const TAttribute* b) {
    return std::abs(static_cast<long long>(a->GroupNumber)) < std::abs(static_cast<long long>(b->GroupNumber));
  });
  String text = u"GROUP BY ";
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i > 0) text += u", ";
    text += sorted[i]->FieldName;
  }
  return text;
}

String FirstWhereLine(StringView ALine) {
  const String upper = tools::UpperAscii(tools::Trim(ALine));
  // The test ignores surrounding blanks and letter case; the line itself is returned unchanged.
  if (upper.starts_with(u"WHERE")) return String(ALine);
  // Only the first upper-case "AND" is replaced: "AND Id = :Id" becomes "WHERE Id = :Id", and "Id
  // = 1" becomes "WHERE Id = 1".
  const std::size_t andAt = ALine.find(u"AND");
  if (andAt == StringView::npos) return u"WHERE " + String(ALine);
  String line(ALine);
  line.replace(andAt, 3, u"WHERE");
  return line;
}

String CreateParamsLine(StringView AFieldName, StringView AParamName, StringView AClassName) {
  // The parameter is checked before the "?" case, so even "AND -1 <> :P" only ever holds a plain
  // parameter name.
  if (!IsPlainName(AParamName, false))
    throw EMorvaneException(AClassName, u"CreateParams", u"'%s' is no parameter name", {AParamName});
  if (AFieldName == u"?") return u"AND -1 <> :" + String(AParamName);
  if (!IsPlainName(AFieldName, true))
    throw EMorvaneException(AClassName, u"CreateParams", u"'%s' is no column name", {AFieldName});
  return u"AND " + String(AFieldName) + u" = :" + String(AParamName);
}

}  // namespace rt::framework::table_bound
