// The entropy pool fed by the host, and the salt.
#pragma once

#include <cstdint>
#include <vector>

#include "cipher/cipher_state.hpp"
#include "skarnel/types.hpp"

namespace skarnel::keys {

// Appends a byte made from (X, Y) to `pool` unless the point repeats `last_x`, `last_y`.
void RandomFeed(String& pool, Single& last_x, Single& last_y, Single x, Single y);

// MakeSalt: 32 to 255 bytes whose first byte is their count. Leaves `cipher` keyed with
// its own last random key.
std::vector<std::uint8_t> MakeSalt(const String& pool, cipher::CipherState& cipher);

}  // namespace skarnel::keys
