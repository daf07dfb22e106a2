/*
 * Stores parameters as raw "name=value" lines and finds them by splitting each line at its first
 * '='. Lookups go through IndexOfName, so SetValue and Value act only on the first line of a name,
 * and lines without '=' are never found by name.
 */
#include "framework/sessions/name_value_list.h"

#include "framework/util/text_case.h"
#include "platform/secrets.h"

namespace rt::framework {

void TNameValueList::Delete(std::size_t index) {
  // An out-of-range index is ignored.
  if (index < lines_.size()) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
}

String TNameValueList::Name(std::size_t index) const {
  const String& line = lines_.at(index);
  // Splits at the first '=': "Driver=a=b" has the name "Driver" and the value "a=b".
  const std::size_t eq = line.find(u'=');
  return eq == String::npos ? String() : line.substr(0, eq);
}

String TNameValueList::ValueFromIndex(std::size_t index) const {
  const String& line = lines_.at(index);
  const std::size_t eq = line.find(u'=');
  return eq == String::npos ? String() : line.substr(eq + 1);
}

int TNameValueList::IndexOfName(StringView name) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::size_t eq = lines_[i].find(u'=');
    if (eq != String::npos && AnsiSameText(StringView(lines_[i]).substr(0, eq), name)) return static_cast<int>(i);
  }
  return -1;
}

String TNameValueList::Value(StringView name) const {
  const int index = IndexOfName(name);
  return index < 0 ? String() : ValueFromIndex(static_cast<std::size_t>(index));
}

void TNameValueList::SetValue(StringView name, StringView value) {
  const int index = IndexOfName(name);
  // An empty value deletes any line for the name and never writes one.
  if (value.empty()) {
    if (index >= 0) Delete(static_cast<std::size_t>(index));
    return;
  }
  String line(name);
  line += u'=';
  line += value;
  if (index >= 0) {
    // Replacing in place keeps the parameter's position; the new line uses the caller's spelling
    // of the name.
    lines_[static_cast<std::size_t>(index)] = std::move(line);
  } else {
    lines_.push_back(std::move(line));
  }
}

String TNameValueList::Text() const {
  String text;
  for (const String& line : lines_) {
    text += line;
    text += u"\r\n";
  }
  return text;
}

String TNameValueList::MaskedText() const {
  String text;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::size_t eq = lines_[i].find(u'=');
    if (eq != String::npos && IsSecretParamName(StringView(lines_[i]).substr(0, eq))) {
      text += StringView(lines_[i]).substr(0, eq + 1);
      // "Password=abc" comes out as "Password=*****"; the name and the '=' are kept.
      text += kMaskedSecret;
    } else {
      // Another parameter may still carry a connection text with a password in it.
      text += platform::MaskSecretText(lines_[i], {}, kMaskedSecret);
    }
    text += u"\r\n";
  }
  return text;
}

TNameValueList TNameValueList::Split(StringView text, char16_t separator) {
  TNameValueList list;
  if (text.empty()) return list;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == StringView::npos) {
      // The piece after the last separator is always added, so "a;;b;" gives the lines "a", "",
      // "b" and "".
      list.Add(text.substr(start));
      break;
    }
    list.Add(text.substr(start, at - start));
    start = at + 1;
  }
  return list;
}

bool IsSecretParamName(StringView name) { return platform::IsSecretKeyName(name); }

}  // namespace rt::framework
