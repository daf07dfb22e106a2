#include "platform/secrets.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>

namespace rt::platform {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

bool EndsKey(char16_t c) { return c == u';' || c == u'=' || c == u'{' || c == u'}' || c == u'\r' || c == u'\n'; }

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Where the value that starts at `at` ends (see MaskSecretText).
std::size_t ValueEnd(StringView text, std::size_t at) {
  if (at < text.size() && text[at] == u'{') {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
      if (text[i] != u'}') continue;
      if (i + 1 < text.size() && text[i + 1] == u'}') {
        ++i;
        continue;
      }
      return i + 1;
    }
    return text.size();
  }
  std::size_t end = at;
  while (end < text.size() && text[end] != u';' && text[end] != u'\r' && text[end] != u'\n') ++end;
  return end;
}

void Cover(std::vector<bool>& covered, std::size_t from, std::size_t to) {
  std::fill(covered.begin() + static_cast<std::ptrdiff_t>(from), covered.begin() + static_cast<std::ptrdiff_t>(to),
            true);
}

// Set once the store is gone (at unload or exit): later calls remember
// nothing and mask only what the password keys show.
std::atomic<bool> g_storeGone{false};

struct Registry {
  std::mutex lock;
  std::vector<String> values;

  Registry() = default;
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;
  ~Registry() {
    g_storeGone = true;
    // The memory goes back to the allocator without the passwords in it.
    for (String& value : values) std::fill(value.begin(), value.end(), u'\0');
  }
};

// Destroyed with the library's other static objects: one kept for ever would
// be lost memory once the library is unloaded. The library creates it at
// load (PrepareSecretStore), so that it outlives the unload's own logging.
Registry* Secrets() {
  if (g_storeGone) return nullptr;
  static Registry registry;
  return &registry;
}

}  // namespace

bool IsSecretKeyName(StringView name) {
  std::size_t begin = 0, end = name.size();
  while (begin < end && IsBlank(name[begin])) ++begin;
  while (end > begin && IsBlank(name[end - 1])) --end;
  String lower;
  lower.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) lower += AsciiLower(name[i]);
  return lower.find(u"pwd") != String::npos || lower.find(u"password") != String::npos ||
         lower.find(u"passwd") != String::npos;
}

std::vector<String> SecretForms(StringView value) {
  std::vector<String> forms;
  if (value.empty()) return forms;
  String doubled;
  for (char16_t c : value) {
    doubled += c;
    if (c == u'}') doubled += u'}';
  }
  forms.push_back(u"{" + doubled + u"}");
  if (doubled != value) forms.push_back(doubled);
  forms.emplace_back(value);
  return forms;
}

String MaskSecretText(StringView text, const std::vector<String>& secrets, StringView mask) {
  // Every covered character of the original text is marked first, so that
  // forms that overlap, or a value that holds a secret, are hidden whole.
  std::vector<bool> covered(text.size(), false);
  for (const String& secret : secrets) {
    for (const String& form : SecretForms(secret)) {
      for (std::size_t at = text.find(form); at != StringView::npos; at = text.find(form, at + 1)) {
        Cover(covered, at, at + form.size());
      }
    }
  }
  std::size_t keyStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'=') {
      if (EndsKey(text[i])) keyStart = i + 1;
      continue;
    }
    const bool secret = IsSecretKeyName(text.substr(keyStart, i - keyStart));
    keyStart = i + 1;
    if (!secret) continue;
    std::size_t start = i + 1;
    while (start < text.size() && IsBlank(text[start])) ++start;
    const std::size_t end = ValueEnd(text, start);
    Cover(covered, start, end);
    // Scanning goes on after the value: nothing inside it is a key.
    i = end - 1;
    keyStart = end;
  }
  String masked;
  masked.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (!covered[i]) {
      masked += text[i++];
      continue;
    }
    masked += mask;
    while (i < text.size() && covered[i]) ++i;
  }
  return masked;
}

void PrepareSecretStore() noexcept { Secrets(); }

void RememberSecret(StringView value) {
  if (std::none_of(value.begin(), value.end(), [](char16_t c) { return c > u' '; })) return;
  Registry* registry = Secrets();
  if (registry == nullptr) return;
  const std::lock_guard<std::mutex> guard(registry->lock);
  if (std::find(registry->values.begin(), registry->values.end(), value) == registry->values.end()) {
    registry->values.emplace_back(value);
  }
}

String MaskKnownSecrets(StringView text, StringView mask) {
  std::vector<String> secrets;
  if (Registry* registry = Secrets()) {
    const std::lock_guard<std::mutex> guard(registry->lock);
    secrets = registry->values;
  }
  return MaskSecretText(text, secrets, mask);
}

}  // namespace rt::platform
