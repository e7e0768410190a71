#include "platform/random.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "platform/thread_object.hpp"
#include "platform/wipe.hpp"

namespace skarnel::platform {
namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// `k` must lie in 1 to 63: at 0 the right shift would be by 64, which is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

// xoshiro256**: fast, with a 256-bit state that the whole seed reaches.
class Generator {
 public:
  Generator() { Reseed(); }
  ~Generator() { SecureWipe(s_, sizeof(s_)); }

  void Reseed() {
    static std::atomic<std::uint64_t> seedings{0};
    std::uint64_t os[4] = {};
    SystemRandom(os, sizeof(os));
    // Clock and counter keep seedings apart even if the system source were unavailable.
    std::uint64_t mix = static_cast<std::uint64_t>(
                            std::chrono::high_resolution_clock::now().time_since_epoch().count()) ^
                        Rotl(seedings.fetch_add(1, std::memory_order_relaxed), 32) ^
                        reinterpret_cast<std::uintptr_t>(this);
    // Each SplitMix64 call advances `mix`, so the four words are mixed with different values.
    for (int k = 0; k < 4; ++k) s_[k] = os[k] ^ SplitMix64(mix);
    // From an all-zero state Next would return 0 for ever, so one bit is set.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
    SecureWipe(os, sizeof(os));
  }

  std::uint64_t Next() {
    std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }

 private:
  std::uint64_t s_[4];
};

// A call after the thread's generator is gone (from a destructor at the thread's end) gets
// one of its own, freshly seeded.
template <class Use>
auto WithGenerator(Use&& use) {
  if (Generator* own = ThisThreads<Generator>()) return use(*own);
  Generator fresh;
  return use(fresh);
}

}  // namespace

void ReseedRandom() {
  WithGenerator([](Generator& g) { g.Reseed(); });
}

Single NextRandom() {
  return static_cast<Single>(WithGenerator([](Generator& g) { return g.Next(); }) >> 40) * 0x1p-24f;
}

}  // namespace skarnel::platform
