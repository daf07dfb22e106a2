#pragma once
// One value as a database gives it or takes it, with the conversions the
// framework's field access relies on: a NULL reads as the empty text, 0, 0.0,
// the zero date or false, never as an error.

#include <cstdint>
#include <optional>
#include <variant>

#include "platform/text.h"
#include "tools/currency.h"

namespace rt::db {

// A date and time as days since 1899-12-30 with the time as the fraction.
using TDateTime = double;

enum class FieldType : std::uint8_t {
  kUnknown,  // not declared: the value decides (a NULL parameter of no type)
  kInteger,  // up to 64 bits
  kFloat,
  kCurrency,  // fixed point with four decimals (decimal, money)
  kText,
  kDateTime,
  kBoolean,
  kBlob,
};

class Value {
 public:
  Value() = default;  // NULL
  static Value Integer(std::int64_t v) { return Value(v); }
  static Value Float(double v) { return Value(v); }
  static Value Currency(tools::Currency v) { return Value(v); }
  static Value Text(String v) { return Value(std::move(v)); }
  static Value DateTime(TDateTime v) { return Value(DateTimeBox{v}); }
  static Value Boolean(bool v) { return Value(v); }
  static Value Blob(std::string bytes) { return Value(BlobBox{std::move(bytes)}); }

  bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
  FieldType Type() const;

  // Conversions of a field: a text that does not read as the asked type
  // throws ConversionError naming the value.
  String AsString() const;         // dates as "yyyy-mm-dd hh:nn:ss" (milliseconds when not zero)
  std::int64_t AsInteger() const;  // a float is rounded to the nearest integer
  double AsFloat() const;
  tools::Currency AsCurrency() const;  // a float is rounded to four decimals
  TDateTime AsDateTime() const;        // a text reads as yyyy-mm-dd[ hh:nn[:ss[.zzz]]]
  bool AsBoolean() const;              // non-zero numbers; texts "1", "true" (any case)
  const std::string& AsBlob() const;   // empty for anything but a blob

  bool operator==(const Value& other) const = default;

 private:
  struct DateTimeBox {
    TDateTime days;
    bool operator==(const DateTimeBox&) const = default;
  };
  struct BlobBox {
    std::string bytes;
    bool operator==(const BlobBox&) const = default;
  };
  template <typename T>
  explicit Value(T v) : v_(std::move(v)) {}

  std::variant<std::monostate, std::int64_t, double, tools::Currency, String, DateTimeBox, bool, BlobBox> v_;
};

// The text form dates take in the embedded database and in messages:
// "yyyy-mm-dd hh:nn:ss.zzz" (with milliseconds always) or, without
// withMilliseconds, "yyyy-mm-dd hh:nn:ss" followed by ".zzz" only when they
// are not zero.
String FormatSqlDateTime(TDateTime value, bool withMilliseconds);
// Reads yyyy-mm-dd[( |T)hh:nn[:ss[.fraction]]] and yyyymmdd[ hh:nn:ss[(.|:)zzz]];
// nothing for any other text or an impossible date.
std::optional<TDateTime> ParseSqlDateTime(StringView text);

}  // namespace rt::db
