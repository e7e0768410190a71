#include "skarnel/secret_text.hpp"

#include <algorithm>

#include "platform/secret_memory.hpp"
#include "platform/utf8.hpp"

namespace skarnel {

void* AllocateSecretMemory(std::size_t size) {
  return platform::AllocateSecret(size);
}

void ReleaseSecretMemory(void* block, std::size_t size) noexcept {
  platform::ReleaseSecret(block, size);
}

bool SecretTextFromUtf8(std::string_view utf8, SecretText& out) {
  // No unit comes from less than a byte, so the text never moves; and it never sits in the
  // string's own short buffer, which lies wherever the string does.
  constexpr std::size_t kBeyondShortBuffer = 16;
  out.clear();
  out.reserve(std::max(utf8.size(), kBeyondShortBuffer));
  if (platform::DecodeUtf8(utf8, [&](char16_t unit) { out.push_back(unit); })) return true;
  out.clear();
  return false;
}

}  // namespace skarnel
