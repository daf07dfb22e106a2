#pragma once
// A tagged value: one element of the value lists that the framework log and
// the observers' calls carry, a kind number (the order is fixed, the log's
// writer names kinds by it) and the value. Copies own their data, so a list
// handed on keeps its values after the caller's variables are gone.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "platform/text.h"
#include "tools/currency.h"

namespace rt::framework {

enum class TVarKind : std::uint8_t {
  vtInteger = 0,
  vtBoolean = 1,
  vtChar = 2,
  vtExtended = 3,
  vtString = 4,
  vtPointer = 5,
  vtPChar = 6,
  vtObject = 7,
  vtClass = 8,
  vtWideChar = 9,
  vtPWideChar = 10,
  vtAnsiString = 11,
  vtCurrency = 12,
  vtVariant = 13,
  vtInterface = 14,
  vtWideString = 15,
  vtInt64 = 16,
  vtUnicodeString = 17,
};

// An object that may be logged. The log learns about an object only through
// these calls, never by reading its memory, so a failing description is
// reported instead of crashing the caller.
class TLoggableObject {
 public:
  virtual ~TLoggableObject() = default;
  virtual String ClassName() const = 0;
  // Text the log puts after the class name, e.g. a component's " (Name)";
  // see the helpers in file_log.h. Empty by default.
  virtual String LogDetails() const { return {}; }
};

class TTaggedValue {
 public:
  // A variant value: null, Boolean, integer, real or text.
  using Variant = std::variant<std::monostate, bool, std::int64_t, long double, String>;

  // Short strings hold at most this many characters.
  static constexpr std::size_t kShortStringMax = 255;

  static TTaggedValue Integer(std::int32_t value) { return Make<TVarKind::vtInteger>(value); }
  static TTaggedValue Boolean(bool value) { return Make<TVarKind::vtBoolean>(value); }
  // One character of the ANSI code page.
  static TTaggedValue Char(char value) { return Make<TVarKind::vtChar>(value); }
  static TTaggedValue Extended(long double value) { return Make<TVarKind::vtExtended>(value); }
  // Cut to its first 255 characters.
  static TTaggedValue ShortString(StringView value);
  static TTaggedValue Pointer(const void* value) { return Make<TVarKind::vtPointer>(value); }
  static TTaggedValue PChar(std::string_view value) { return Make<TVarKind::vtPChar>(std::string(value)); }
  // Not owned: the object must outlive the value, or be described first (the
  // log does that when it copies the value).
  static TTaggedValue Object(const TLoggableObject* value) { return Make<TVarKind::vtObject>(value); }
  // A class is represented by its name.
  static TTaggedValue Class(StringView className) { return Make<TVarKind::vtClass>(String(className)); }
  static TTaggedValue WideChar(char16_t value) { return Make<TVarKind::vtWideChar>(value); }
  static TTaggedValue PWideChar(StringView value) { return Make<TVarKind::vtPWideChar>(String(value)); }
  // 8-bit text in the ANSI code page.
  static TTaggedValue AnsiString(std::string_view value) { return Make<TVarKind::vtAnsiString>(std::string(value)); }
  static TTaggedValue Currency(tools::Currency value) { return Make<TVarKind::vtCurrency>(value); }
  static TTaggedValue FromVariant(Variant value) { return Make<TVarKind::vtVariant>(std::move(value)); }
  // Shares the interface: the reference keeps it alive.
  static TTaggedValue Interface(std::shared_ptr<void> value) { return Make<TVarKind::vtInterface>(std::move(value)); }
  static TTaggedValue WideString(StringView value) { return Make<TVarKind::vtWideString>(String(value)); }
  static TTaggedValue Int64(std::int64_t value) { return Make<TVarKind::vtInt64>(value); }
  static TTaggedValue UnicodeString(StringView value) { return Make<TVarKind::vtUnicodeString>(String(value)); }

  TVarKind Kind() const { return static_cast<TVarKind>(value_.index()); }

  // The value of kind K; throws std::bad_variant_access for another kind.
  template <TVarKind K>
  const auto& Get() const {
    return std::get<static_cast<std::size_t>(K)>(value_);
  }

 private:
  // One alternative per kind, in kind order, so index() is the kind.
  using Storage = std::variant<std::int32_t, bool, char, long double, String, const void*, std::string,
                               const TLoggableObject*, String, char16_t, String, std::string, tools::Currency, Variant,
                               std::shared_ptr<void>, String, std::int64_t, String>;
  static_assert(std::variant_size_v<Storage> == static_cast<std::size_t>(TVarKind::vtUnicodeString) + 1);

  template <TVarKind K, typename T>
  static TTaggedValue Make(T&& value) {
    return TTaggedValue(Storage(std::in_place_index<static_cast<std::size_t>(K)>, std::forward<T>(value)));
  }
  explicit TTaggedValue(Storage value) : value_(std::move(value)) {}

  Storage value_;
};

}  // namespace rt::framework
