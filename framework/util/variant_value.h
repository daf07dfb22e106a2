#pragma once
// A value of a loosely typed column or argument: nothing yet, SQL NULL, a
// Boolean, an integer, a floating-point number, text, or an array of values.

#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/text.h"

namespace rt::framework {

class Variant {
 public:
  enum class Kind { kUnassigned, kNull, kBoolean, kInteger, kFloat, kText, kArray };

  Variant() = default;
  static Variant Null() {
    Variant v;
    v.value_ = NullValue{};
    return v;
  }
  static Variant Array(std::vector<Variant> elements) {
    Variant v;
    v.value_ = std::move(elements);
    return v;
  }
  Variant(bool value) : value_(value) {}
  template <class T>
  requires std::is_integral_v<T> &&(!std::is_same_v<T, bool>)&&(!std::is_same_v<T, char16_t>)Variant(T value)
      : value_(static_cast<std::int64_t>(value)) {}
  Variant(double value) : value_(value) {}
  Variant(StringView value) : value_(String(value)) {}
  Variant(const char16_t* value) : value_(String(value)) {}
  Variant(String value) : value_(std::move(value)) {}

  Kind GetKind() const { return static_cast<Kind>(value_.index()); }
  bool IsNull() const { return GetKind() == Kind::kNull; }
  bool IsArray() const { return GetKind() == Kind::kArray; }
  // The elements of an array; empty for any other value.
  const std::vector<Variant>& Elements() const;

  // The value as text: empty for nothing and NULL, "True"/"False", the
  // decimal number, the float with at most 15 significant digits, the text
  // itself. An array has no text: throws EMorvaneException.
  String ToText() const;

 private:
  struct Unassigned {};
  struct NullValue {};
  std::variant<Unassigned, NullValue, bool, std::int64_t, double, String, std::vector<Variant>> value_;
};

}  // namespace rt::framework
