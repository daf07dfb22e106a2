#pragma once
// A value of a loosely typed column or argument: nothing yet, SQL NULL, a
// Boolean, an integer, a floating-point number, text, an array of values, an
// amount (currency), a date-time or the bytes of a blob.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/text.h"
#include "tools/currency.h"

namespace rt::framework {

class Variant {
 public:
  // The kinds in the order of the held alternatives; new kinds go at the end.
  enum class Kind { kUnassigned, kNull, kBoolean, kInteger, kFloat, kText, kArray, kCurrency, kDateTime, kBlob };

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
  // An amount keeps its four decimals; a date-time (days since 1899-12-30)
  // and a blob keep their kind instead of reading as a float or as text.
  static Variant Currency(tools::Currency value) {
    Variant v;
    v.value_ = value;
    return v;
  }
  static Variant DateTime(double days) {
    Variant v;
    v.value_ = DateTimeBox{days};
    return v;
  }
  static Variant Blob(std::string bytes) {
    Variant v;
    v.value_ = BlobBox{std::move(bytes)};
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

  // The value itself when the variant holds that kind; nullptr otherwise.
  const bool* IfBoolean() const { return std::get_if<bool>(&value_); }
  const std::int64_t* IfInteger() const { return std::get_if<std::int64_t>(&value_); }
  const double* IfFloat() const { return std::get_if<double>(&value_); }
  const String* IfText() const { return std::get_if<String>(&value_); }
  const tools::Currency* IfCurrency() const { return std::get_if<tools::Currency>(&value_); }
  const double* IfDateTime() const {
    const auto* box = std::get_if<DateTimeBox>(&value_);
    return box != nullptr ? &box->days : nullptr;
  }
  const std::string* IfBlob() const {
    const auto* box = std::get_if<BlobBox>(&value_);
    return box != nullptr ? &box->bytes : nullptr;
  }

  // The value as text: empty for nothing and NULL, "True"/"False", the
  // decimal number, the float with at most 15 significant digits, the text
  // itself, an amount with at most four decimals ("-12.5"), a date-time as
  // "yyyy-mm-dd hh:nn:ss" (".zzz" only when the milliseconds are not zero),
  // a blob's bytes one character each. An array has no text: throws
  // EMorvaneException.
  String ToText() const;

  // The host platform's name of the kind, as its conversion errors show it:
  // "Empty", "Null", "Boolean", "Integer" (or "Int64" beyond 32 bits),
  // "Double", "UnicodeString", "Array", "Currency", "Date", "Blob".
  String TypeName() const;

 private:
  struct Unassigned {};
  struct NullValue {};
  struct DateTimeBox {
    double days;
  };
  struct BlobBox {
    std::string bytes;
  };
  std::variant<Unassigned, NullValue, bool, std::int64_t, double, String, std::vector<Variant>, tools::Currency,
               DateTimeBox, BlobBox>
      value_;
};

// A variant that cannot be read as the asked type: "Could not convert variant
// of type (<kind>) into type (<type>)", the host platform's own words.
class EVariantTypeCastError : public std::runtime_error {
 public:
  EVariantTypeCastError(StringView fromType, StringView toType);
  const String& Message() const { return message_; }

 private:
  String message_;
};

}  // namespace rt::framework
