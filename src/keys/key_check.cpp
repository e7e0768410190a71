#include "keys/key_check.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/checked.hpp"
#include "platform/codepage.hpp"
#include "platform/secret_memory.hpp"

namespace skarnel::keys {
namespace {

constexpr Integer kMinKeyLength = 5;
constexpr Integer kQualityCap = 100;

// The shortest p such that key[i] == key[i + p] for every i (the key's period), from the
// prefix function, whose table tells the key's structure and so is a secret.
std::size_t ShortestPeriod(std::u16string_view key) {
  std::vector<std::size_t, platform::SecretAllocator<std::size_t>> border(key.size(), 0);
  for (std::size_t i = 1; i < key.size(); ++i) {
    std::size_t b = border[i - 1];
    while (b > 0 && key[i] != key[b]) b = border[b - 1];
    if (key[i] == key[b]) ++b;
    border[i] = b;
  }
  return key.size() - border.back();
}

}  // namespace

// A key is refused when it is its first p characters written n / p times, for a p up to
// n / 2. Scanning the block lengths in order, the first such p is the shortest period, and
// the block position counter (16-bit) steps to n + 1 after that p's last block: past 32767
// for a refused key of exactly 32767 characters.
Boolean IsValidKey(std::u16string_view key) {
  const Integer n = platform::ToInteger(static_cast<std::int64_t>(key.size()));
  if (n < kMinKeyLength) return kFalse;
  const std::size_t period = ShortestPeriod(key);
  if (period == key.size() || key.size() % period != 0) return kTrue;
  if (n == std::numeric_limits<Integer>::max()) platform::RaiseOverflow();
  return kFalse;
}

Integer KeyQuality(std::u16string_view key) {
  Integer score = platform::ToInteger(3 * static_cast<std::int64_t>(key.size()));
  if (IsValidKey(key) == kFalse) return 0;

  bool upper = false, lower = false, digit = false, special = false;
  for (char16_t c : key) {
    std::uint8_t b = platform::ByteOfChar(c);
    if (b >= 'A' && b <= 'Z') {
      upper = true;
    } else if (b >= 'a' && b <= 'z') {
      lower = true;
    } else if (b >= '0' && b <= '9') {
      digit = true;
    } else if (b < '[' || b > '`') {
      special = true;
    }
  }
  if (upper && lower) score = platform::RoundToInteger(score * 1.2);
  if (digit && (upper || lower)) score = platform::RoundToInteger(score * 1.4);
  if (special) score = platform::RoundToInteger(score * 1.5);
  return std::min(score, kQualityCap);
}

}  // namespace skarnel::keys
