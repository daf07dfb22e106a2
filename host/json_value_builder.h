#pragma once
// One JSON value put together from a streaming reader's events: the small
// parts of a large file (a posting, a field) are looked at whole, the file
// never is.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace rt::host {

// Takes nlohmann::json's SAX events of one value and makes the value
// json::parse would make of it: a name given twice in an object keeps its
// last value, numbers keep their kind (integer, unsigned, float).
class JsonValueBuilder {
 public:
  using json = nlohmann::json;

  bool null() { return Add(json(nullptr)); }
  bool boolean(bool value) { return Add(json(value)); }
  bool number_integer(json::number_integer_t value) { return Add(json(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return Add(json(value)); }
  bool number_float(json::number_float_t value, const json::string_t& /*text*/) { return Add(json(value)); }
  bool string(json::string_t& value) { return Add(json(std::move(value))); }
  bool binary(json::binary_t& value) { return Add(json::binary(std::move(value))); }
  bool start_object(std::size_t /*size*/) { return Open(json::object()); }
  bool key(json::string_t& name);
  bool end_object() { return Close(); }
  bool start_array(std::size_t /*size*/) { return Open(json::array()); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const json::exception& /*error*/) {
    return false;
  }

  // Inside an object or array not yet closed.
  bool Building() const { return !open_.empty(); }
  // A whole value is ready for Take.
  bool Complete() const { return complete_; }
  // Hands the whole value over; the builder then takes the next one.
  json Take();

 private:
  bool Add(json value);
  bool Open(json container);
  bool Close();
  json* Place(json value);

  json value_;
  std::vector<json*> open_;  // the open containers, outermost first
  std::string key_;          // the name of the next member of the innermost object
  bool complete_ = false;
};

}  // namespace rt::host
