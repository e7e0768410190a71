#include "runtime/abi_strings.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/errors.hpp"
#include "platform/wipe.hpp"
#include "skarnel/skarnel.h"

namespace skarnel::runtime {
namespace {

// The length sits in the 4 bytes before the first unit.
constexpr std::size_t kHeader = sizeof(std::int32_t);
// Keeps the whole block within INT32_MAX bytes: (2147483647 - 4) / 2 - 1 = 1073741820 units, which
// with header and terminator take 2147483646 bytes.
constexpr std::size_t kMaxLength = (INT32_MAX - kHeader) / sizeof(char16_t) - 1;

char* BlockOf(skarnel_str s) {
  return reinterpret_cast<char*>(const_cast<char16_t*>(s)) - kHeader;
}

std::int32_t LengthOf(skarnel_str s) {
  std::int32_t length;
  std::memcpy(&length, BlockOf(s), kHeader);
  return length;
}

// Null when out of memory or too long.
skarnel_str Allocate(const char16_t* text, std::size_t length) {
  if (length > kMaxLength) return nullptr;
  // Two units take 4 + 3 * 2 = 10 bytes, and the caller gets the address 4 bytes in. The stored
  // length leaves out the terminator.
  auto* block = static_cast<char*>(std::malloc(kHeader + (length + 1) * sizeof(char16_t)));
  if (block == nullptr) return nullptr;
  auto stored = static_cast<std::int32_t>(length);
  std::memcpy(block, &stored, kHeader);
  auto* units = reinterpret_cast<char16_t*>(block + kHeader);
  if (length > 0) std::memcpy(units, text, length * sizeof(char16_t));
  units[length] = u'\0';
  return units;
}

}  // namespace

String FromStr(skarnel_str s) {
  return String(ViewOf(s));
}

std::u16string_view ViewOf(skarnel_str s) {
  return s == nullptr ? std::u16string_view() : std::u16string_view(s, LengthOf(s));
}

skarnel_str NewStr(const String& text) {
  // Null here means only an empty text; failure throws instead.
  if (text.empty()) return nullptr;
  skarnel_str s = Allocate(text.data(), text.size());
  if (s == nullptr) throw std::bad_alloc();
  return s;
}

}  // namespace skarnel::runtime

using namespace skarnel::runtime;

SKARNEL_API skarnel_str skarnel_str_new(const char16_t* text, std::int32_t length) {
  if (length <= 0 || text == nullptr) return nullptr;
  return Allocate(text, static_cast<std::size_t>(length));
}

SKARNEL_API skarnel_str skarnel_str_from_utf8(const char* text) {
  if (text == nullptr) return nullptr;
  try {
    skarnel::String wide;
    if (!skarnel::platform::TextFromUtf8(text, wide)) return nullptr;
    return NewStr(wide);
  } catch (...) {
    return nullptr;
  }
}

SKARNEL_API std::int32_t skarnel_str_length(skarnel_str s) {
  return s == nullptr ? 0 : LengthOf(s);
}

SKARNEL_API std::int32_t skarnel_str_to_utf8(skarnel_str s, char* buffer, std::int32_t size) {
  try {
    std::string utf8 = skarnel::platform::Utf8FromText(FromStr(s));
    if (utf8.size() >= INT32_MAX) return 0;
    auto needed = static_cast<std::int32_t>(utf8.size() + 1);
    if (buffer != nullptr && size >= needed) std::memcpy(buffer, utf8.c_str(), needed);
    return needed;
  } catch (...) {
    return 0;
  }
}

SKARNEL_API void skarnel_str_free(skarnel_str s) {
  // A string may have held a key: wipe it before its memory goes back.
  if (s != nullptr) {
    skarnel::platform::SecureWipe(const_cast<char16_t*>(s),
                                  static_cast<std::size_t>(LengthOf(s)) * sizeof(*s));
    std::free(BlockOf(s));
  }
}

SKARNEL_API void skarnel_variant_clear(skarnel_variant* v) {
  if (v == nullptr) return;
  if (v->type == SKARNEL_TYPE_STRING) skarnel_str_free(v->string);
  // With the type changed, a second clear does not free the string again.
  v->type = SKARNEL_TYPE_EMPTY;
  v->long_integer = 0;
}
