/*
 * Reads and writes the host's records byte by byte at fixed offsets. Every number goes through
 * Load and Store, which use memcpy so that no alignment of the host's memory is assumed. Short
 * strings are a length byte followed by ANSI bytes, decoded to and encoded from library text
 * through the current environment's code page. FromReference adds one level of indirection for the
 * exports that receive a pointer to the record pointer.
 */
#include "export/host_record.h"

#include <algorithm>
#include <cstring>

#include "platform/env.h"

namespace rt::exporting {
namespace {

template <typename T>
T Load(const std::uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);  // host records are little-endian, as is every target
  return value;
}

template <typename T>
void Store(std::uint8_t* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

void* Dereference(void** reference) {
  if (reference == nullptr) throw HostRecordError("The record reference is nil");
  // A nil reference throws here; a nil record behind it throws in HostRecord's constructor.
  return *reference;
}

}  // namespace

HostRecord::HostRecord(void* base) : base_(static_cast<std::uint8_t*>(base)) {
  if (base_ == nullptr) throw HostRecordError("The record address is nil");
}

std::string HostRecord::ShortStringBytes(std::size_t offset) const {
  // The length byte at offset gives how many bytes, 0 to 255, are read after it.
  return std::string(reinterpret_cast<const char*>(base_ + offset + 1), base_[offset]);
}

String HostRecord::ShortString(std::size_t offset) const {
  return platform::CurrentEnv().Ansi().Decode(ShortStringBytes(offset));
}

void HostRecord::SetShortString(std::size_t offset, StringView text) {
  // The text is cut to 255 characters before encoding and to 255 bytes after, because a multi-byte
  // code page can encode 255 characters in more bytes than the length byte can count.
  std::string bytes = platform::CurrentEnv().Ansi().Encode(text.substr(0, std::min<std::size_t>(text.size(), 255)));
  bytes.resize(std::min<std::size_t>(bytes.size(), 255));
  base_[offset] = static_cast<std::uint8_t>(bytes.size());
  // Only the counted bytes are written; the rest of the host's field keeps its old bytes.
  std::memcpy(base_ + offset + 1, bytes.data(), bytes.size());
}

std::int32_t HostRecord::Int32(std::size_t offset) const { return Load<std::int32_t>(base_ + offset); }
void HostRecord::SetInt32(std::size_t offset, std::int32_t value) { Store(base_ + offset, value); }
tools::TDateTime HostRecord::Date(std::size_t offset) const { return Load<double>(base_ + offset); }

tools::Currency HostRecord::Currency(std::size_t offset) const {
  // The 8 bytes are taken as Currency's raw count, unscaled.
  return tools::Currency::FromCount(Load<std::int64_t>(base_ + offset));
}

void HostRecord::SetCurrency(std::size_t offset, tools::Currency value) { Store(base_ + offset, value.Count()); }

void HostRecord::Clear(std::size_t offset, std::size_t size) { std::memset(base_ + offset, 0, size); }

BookKeepingRecord BookKeepingRecord::FromReference(void** reference) {
  return BookKeepingRecord(Dereference(reference));
}

InvoiceRecord InvoiceRecord::FromReference(void** reference) { return InvoiceRecord(Dereference(reference)); }

}  // namespace rt::exporting
