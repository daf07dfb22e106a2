/*
 * Turns each Param into a Binding whose buffer, C type, SQL type and sizes are what
 * SQLBindParameter receives. BindAll binds a vector of these to markers 1 to n, and after
 * execution ReadBinding reads an output binding back as a Value. The driver is given the address
 * of each buffer and indicator, so the vector must neither grow nor be destroyed between BindAll
 * and reading the results.
 */
#include "db/odbc/odbc_binding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "db/error.h"
#include "db/odbc/odbc_values.h"
#include "tools/currency_text.h"
#include "tools/date_helpers.h"

namespace rt::db::odbc {
namespace {

// For a fixed-size C type, the indicator is the value's byte size.
template <typename T>
void Store(Binding& binding, const T& value) {
  binding.buffer.resize(sizeof(T));
  std::memcpy(binding.buffer.data(), &value, sizeof(T));
  binding.indicator = static_cast<SQLLEN>(sizeof(T));
}

// Reserves the larger of the text's length and the capacity, plus one unit for the terminating
// zero that assign leaves. For example, "abc" as output gets 4001 units (8002 bytes) with
// indicator 6; as input it gets 4 units with column size 3.
void StoreText(Binding& binding, const String& text, std::size_t capacity) {
  const std::size_t units = std::max(text.size(), capacity) + 1;
  binding.buffer.assign(units * sizeof(char16_t), 0);
  std::memcpy(binding.buffer.data(), text.data(), text.size() * sizeof(char16_t));
  binding.indicator = static_cast<SQLLEN>(text.size() * sizeof(char16_t));
  // nvarchar(4000) is the longest bounded text; longer is nvarchar(max).
  binding.sqlType = text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
  // The max with 1 keeps the column size above zero for an empty text.
  binding.columnSize = static_cast<SQLULEN>(std::max<std::size_t>(std::max(text.size(), capacity), 1));
}

}  // namespace

// Resolves the type in order: the parameter's own type; int for a return value; else the value's
// type, with text for NULL.
Binding MakeBinding(const Param& param, ParamDirection direction) {
  Binding b;
  b.direction = direction;
  FieldType type = param.type;
  // A procedure's return value is an int.
  if (type == FieldType::kUnknown && direction == ParamDirection::kResult) type = FieldType::kInteger;
  if (type == FieldType::kUnknown) type = param.value.IsNull() ? FieldType::kText : param.value.Type();
  b.type = type;
  // Output and result bindings never carry the parameter's value in; input-output bindings do.
  const bool hasValue =
      direction != ParamDirection::kOutput && direction != ParamDirection::kResult && !param.value.IsNull();
  // Output texts get room for the longest bounded text.
  const std::size_t textRoom = direction == ParamDirection::kInput ? 0 : 4000;
  try {
    switch (type) {
      case FieldType::kInteger:
        b.cType = SQL_C_SBIGINT;
        // The C side is always 64-bit. The server is told int for a return value and bigint
        // otherwise.
        b.sqlType = direction == ParamDirection::kResult ? SQL_INTEGER : SQL_BIGINT;
        Store<std::int64_t>(b, hasValue ? param.value.AsInteger() : 0);
        break;
      case FieldType::kBoolean:
        b.cType = SQL_C_BIT;
        b.sqlType = SQL_BIT;
        Store<unsigned char>(b, hasValue && param.value.AsBoolean() ? 1 : 0);
        break;
      case FieldType::kFloat:
        b.cType = SQL_C_DOUBLE;
        b.sqlType = SQL_DOUBLE;
        b.columnSize = 15;
        Store<double>(b, hasValue ? param.value.AsFloat() : 0.0);
        break;
      // Currency travels as decimal text with four places in a zeroed 32-byte buffer. The
      // indicator is the text's length, and an output is read back up to its first zero byte.
      case FieldType::kCurrency: {
        b.cType = SQL_C_CHAR;
        b.sqlType = SQL_DECIMAL;
        b.columnSize = 19;
        b.digits = 4;
        const std::string text = hasValue ? tools::FormatCurrencyText(param.value.AsCurrency(), 4) : std::string();
        b.buffer.assign(32, 0);
        std::memcpy(b.buffer.data(), text.data(), text.size());
        b.indicator = static_cast<SQLLEN>(text.size());
        break;
      }
      case FieldType::kDateTime: {
        b.cType = SQL_C_TYPE_TIMESTAMP;
        b.sqlType = SQL_TYPE_TIMESTAMP;
        b.columnSize = 23;
        b.digits = 3;
        // A NULL date binds a zeroed struct; the NULL indicator below marks it as having no value.
        const SQL_TIMESTAMP_STRUCT ts = hasValue ? ToTimestamp(param.value.AsDateTime()) : SQL_TIMESTAMP_STRUCT{};
        Store(b, ts);
        break;
      }
      case FieldType::kBlob: {
        b.cType = SQL_C_BINARY;
        const std::string bytes = hasValue ? param.value.AsBlob() : std::string();
        // An input gets exactly its byte count (at least 1), and an output gets at least 8000. For
        // example, a 10-byte input has room 10, while an output has room 8000. Above 8000 bytes
        // the type becomes long varbinary.
        const std::size_t room = std::max<std::size_t>(bytes.size(), textRoom == 0 ? 1 : 8000);
        b.sqlType = bytes.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
        b.columnSize = static_cast<SQLULEN>(room);
        b.buffer.assign(room, 0);
        std::memcpy(b.buffer.data(), bytes.data(), bytes.size());
        b.indicator = static_cast<SQLLEN>(bytes.size());
        break;
      }
      case FieldType::kText:
      case FieldType::kUnknown:
        // A type still unknown at this point is bound as text.
        b.type = FieldType::kText;
        b.cType = SQL_C_WCHAR;
        StoreText(b, hasValue ? param.value.AsString() : String(), textRoom);
        break;
    }
  } catch (const tools::InvalidDate&) {
    throw ConversionError("Parameter '" + ToUtf8(param.name) + "' holds no valid date");
  }
  // This overrides the length set above, so NULL inputs, outputs and results keep their buffers
  // but send no value.
  if (!hasValue) b.indicator = SQL_NULL_DATA;
  return b;
}

// Binds the bindings in vector order, the first to marker 1, with the whole buffer size as the
// buffer length. The checker handles any failing return code.
void BindAll(const Handle& stmt, std::vector<Binding>& bindings, const CallChecker& checker) {
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    Binding& b = bindings[i];
    SQLSMALLINT io = SQL_PARAM_INPUT;
    // A procedure's return value is bound as a plain output.
    if (b.direction == ParamDirection::kOutput || b.direction == ParamDirection::kResult) io = SQL_PARAM_OUTPUT;
    if (b.direction == ParamDirection::kInputOutput) io = SQL_PARAM_INPUT_OUTPUT;
    checker.Check(
        Odbc().SQLBindParameter(stmt.Get(), static_cast<SQLUSMALLINT>(i + 1), io, b.cType, b.sqlType, b.columnSize,
                                b.digits, b.buffer.data(), static_cast<SQLLEN>(b.buffer.size()), &b.indicator),
        stmt);
  }
}

// Reads back according to the resolved type, not the parameter's.
Value ReadBinding(const Binding& b) {
  if (b.indicator == SQL_NULL_DATA) return Value();
  switch (b.type) {
    case FieldType::kInteger: {
      std::int64_t v = 0;
      std::memcpy(&v, b.buffer.data(), sizeof v);
      return Value::Integer(v);
    }
    case FieldType::kBoolean: return Value::Boolean(b.buffer[0] != 0);
    case FieldType::kFloat: {
      double v = 0;
      std::memcpy(&v, b.buffer.data(), sizeof v);
      return Value::Float(v);
    }
    case FieldType::kCurrency: {
      const auto* chars = reinterpret_cast<const char*>(b.buffer.data());
      // strnlen stops at the first zero byte or at the buffer's end.
      return Value::Currency(DecimalToCurrency(std::string(chars, strnlen(chars, b.buffer.size()))));
    }
    case FieldType::kDateTime: {
      SQL_TIMESTAMP_STRUCT ts{};
      std::memcpy(&ts, b.buffer.data(), sizeof ts);
      return Value::DateTime(FromTimestamp(ts));
    }
    case FieldType::kBlob: {
      // The length comes from the indicator, clipped to the buffer. For example, 9000 reported for
      // an 8000-byte buffer reads 8000 bytes, and a negative indicator reads none.
      const std::size_t size = std::min(static_cast<std::size_t>(std::max<SQLLEN>(b.indicator, 0)), b.buffer.size());
      return Value::Blob(std::string(reinterpret_cast<const char*>(b.buffer.data()), size));
    }
    case FieldType::kText:
    case FieldType::kUnknown: {
      // The length is clipped to the buffer minus its terminator, then rounded down to whole
      // units. For example, an indicator of 7 reads 3 characters.
      const std::size_t units =
          std::min(static_cast<std::size_t>(std::max<SQLLEN>(b.indicator, 0)), b.buffer.size() - sizeof(char16_t)) /
          sizeof(char16_t);
      String text(units, u'\0');
      std::memcpy(text.data(), b.buffer.data(), units * sizeof(char16_t));
      return Value::Text(std::move(text));
    }
  }
  // This is reached only for a type outside the cases above, which reads as NULL.
  return Value();
}

}  // namespace rt::db::odbc
