// The entropy pool fed by the host, and the salt.
//
// The pool holds at most 251 byte values, one character each (KeyBytes form), oldest
// first. A salt is 32 to 255 bytes whose first byte is their count; its body is drawn from
// the platform's generator (re-seeded on every salt), its length mixed with the pool, and
// the body scrambled by 16 cipher passes under random keys drawn with the pool.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "cipher/cipher_state.hpp"
#include "platform/secret_memory.hpp"
#include "skarnel/types.hpp"

namespace skarnel::keys {

inline constexpr std::size_t kPoolCapacity = 251;

// Appends a byte made from (X, Y) to `pool` unless the point repeats `last_x`, `last_y`.
// Overflow error for a coordinate that rounds outside the Long range; the point is stored
// as the last one by then, the pool unchanged.
void RandomFeed(platform::SecretString& pool, Single& last_x, Single& last_y, Single x, Single y);

// MakeSalt: 32 to 255 bytes whose first byte is their count. Leaves `cipher` keyed with
// its own last random key.
std::vector<std::uint8_t> MakeSalt(std::u16string_view pool, cipher::CipherState& cipher);

}  // namespace skarnel::keys
