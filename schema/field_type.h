#pragma once
// The type of a column of the hotel schema.

#include <cstdint>

namespace rt::schema {

// The field types of the dataset layer, with the ordinals the host platform
// gives them; the definitions use only the members listed here.
enum class TFieldType : std::uint8_t {
  ftUnknown = 0,
  ftString = 1,
  ftSmallint = 2,
  ftInteger = 3,
  ftBoolean = 5,
  ftFloat = 6,
  ftCurrency = 7,
  ftAutoInc = 14,
  ftBlob = 15,
  ftMemo = 16,
  ftTimeStamp = 36,
  ftFMTBcd = 37,
  ftByte = 44,
};

}  // namespace rt::schema
