#pragma once
// A list of text lines read as "name=value" pairs: the connection parameters
// of descriptions, states and pool metadata. Names compare without regard to
// case, as the host platform's string lists do; values compare exactly.

#include <cstddef>
#include <vector>

#include "platform/text.h"

namespace rt::framework {

class TNameValueList {
 public:
  TNameValueList() = default;

  std::size_t Count() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }
  const String& Line(std::size_t index) const { return lines_.at(index); }
  const std::vector<String>& Lines() const { return lines_; }

  void Add(StringView line) { lines_.emplace_back(line); }
  void Delete(std::size_t index);
  void Clear() { lines_.clear(); }

  // The part of a line before its first "=", or the empty name for a line
  // without one; the part after it.
  String Name(std::size_t index) const;
  String ValueFromIndex(std::size_t index) const;

  // Position of the first line with that name, -1 when none.
  int IndexOfName(StringView name) const;
  bool HasName(StringView name) const { return IndexOfName(name) >= 0; }
  // The value of the first line with that name; empty when there is none.
  String Value(StringView name) const;
  // Replaces the first line with that name, or appends one. An empty value
  // removes the line, so a list never holds a name with nothing after it
  // that a reader could not tell from a missing one.
  void SetValue(StringView name, StringView value);

  // The lines joined with CR LF, each followed by one.
  String Text() const;
  // The lines joined with CR LF, but the value of every secret parameter
  // (see IsSecretParamName), and of every password key inside another
  // parameter's value, shown as "*****". Everything that prints parameters
  // into a message or a log line uses this one.
  String MaskedText() const;

  // Pieces of text between separators, each a line; nothing for an empty text.
  static TNameValueList Split(StringView text, char16_t separator);

  friend bool operator==(const TNameValueList&, const TNameValueList&) = default;

 private:
  std::vector<String> lines_;
};

// A parameter whose value is a secret: "Password", or any name containing
// "password" or "pwd", whatever the letter case and blanks around it. The
// same rule masks password keys in connection texts (platform/secrets.h).
bool IsSecretParamName(StringView name);

// What a secret value looks like in messages.
inline constexpr char16_t kMaskedSecret[] = u"*****";

}  // namespace rt::framework
