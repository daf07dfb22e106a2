#pragma once
// Text formatting in the host platform's manner: "%" [index ":"] ["-"] [width]
// ["." precision] type, with the types d, u, x, e, f, g, n, p and s, "*" for a
// width or precision taken from the arguments, and "%%" for a percent sign.
// The pattern is read by this code alone; nothing is ever handed to printf.
//
//   d  integer; the precision is the least number of digits
//   u  integer read as unsigned (32 bits when the value fits in 32 bits)
//   x  the same in upper-case hexadecimal
//   e  scientific, "-d.ddddE+ddd", precision = significant digits (15)
//   f  fixed, precision = decimals (2)
//   g  the shorter of fixed and scientific, precision = significant digits (15)
//   n  fixed with thousands separators, precision = decimals (2)
//   p  a pointer as hexadecimal digits
//   s  text or a character; the precision is the most characters shown
//
// A pattern that does not read, or an argument of the wrong kind or missing,
// throws FormatError.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include "platform/text.h"

namespace rt::framework {

class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The separators of numbers: '.' and ',' unless a caller passes the locale's.
struct NumberSeparators {
  char16_t decimal = u'.';
  char16_t thousands = u',';
};

// One argument of a format.
class FormatArg {
 public:
  template <class T>
  using WideOf = std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>;

  template <class T>
  requires std::is_integral_v<T> &&
      (!std::is_same_v<T, bool>)&&(!std::is_same_v<T, char16_t>)&&(!std::is_same_v<T, char>)
          FormatArg(T value)  // arguments convert implicitly, as in an argument list
      : value_(std::in_place_type<WideOf<T>>, static_cast<WideOf<T>>(value)) {}
  FormatArg(double value) : value_(static_cast<long double>(value)) {}
  FormatArg(long double value) : value_(value) {}
  FormatArg(char16_t value) : value_(value) {}
  FormatArg(StringView value) : value_(String(value)) {}
  FormatArg(const String& value) : value_(value) {}
  FormatArg(const char16_t* value) : value_(String(value)) {}
  FormatArg(const void* value) : value_(Pointer{reinterpret_cast<std::uintptr_t>(value)}) {}
  FormatArg(bool) = delete;  // the host platform's format takes no Booleans either

  // uintptr_t and uint64_t may be one type; a pointer keeps its own wrapper.
  struct Pointer {
    std::uintptr_t address;
  };
  using Value = std::variant<std::int64_t, std::uint64_t, long double, char16_t, String, Pointer>;
  const Value& Get() const { return value_; }

 private:
  Value value_;
};

String FormatText(StringView pattern, std::span<const FormatArg> args, const NumberSeparators& separators = {});
inline String FormatText(StringView pattern, std::initializer_list<FormatArg> args,
                         const NumberSeparators& separators = {}) {
  return FormatText(pattern, std::span<const FormatArg>(args.begin(), args.size()), separators);
}

// A floating-point value as the host platform writes it by default: at most
// 15 significant digits, fixed or scientific whichever suits (1E20, 0.1).
String FloatToText(long double value, const NumberSeparators& separators = {});

}  // namespace rt::framework
