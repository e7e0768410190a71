/*
 * Feeds system random numbers into an object's entropy pool as points, then wipes the local copy.
 */
#include "skarnel/system_entropy.hpp"

#include <array>
#include <cstdint>

#include "keys/entropy.hpp"
#include "platform/random.hpp"
#include "platform/wipe.hpp"

namespace skarnel {

void FeedSystemEntropy(clsDecryption& obj) {
  std::array<std::uint16_t, 2 * keys::kPoolCapacity> noise{};
  // A point takes two 16-bit values, hence 4 bytes; 10 bytes would give 2 points.
  const std::size_t points = platform::SystemRandom(noise.data(), sizeof noise) / 4;
  for (std::size_t k = 0; k < points; ++k) {
    obj.RandomFeed(static_cast<Single>(noise[2 * k]), static_cast<Single>(noise[2 * k + 1]));
  }
  platform::SecureWipe(noise.data(), sizeof noise);
}

}  // namespace skarnel
