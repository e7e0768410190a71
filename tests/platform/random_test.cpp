// The system's random source.
#include "platform/random.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace skarnel::platform {
namespace {

TEST(SystemRandom, FillsWholeRequestsWithFreshBytes) {
  std::vector<std::uint8_t> a(64), b(64), big(1 << 20);
  EXPECT_EQ(SystemRandom(a.data(), a.size()), a.size());
  EXPECT_EQ(SystemRandom(b.data(), b.size()), b.size());
  EXPECT_NE(a, b);
  EXPECT_EQ(SystemRandom(big.data(), big.size()), big.size());
  // The vector starts out zeroed, so a request of 1 << 20 (1,048,576) bytes filled only in part
  // would leave these last 64 bytes zero and fail here.
  EXPECT_NE(std::vector<std::uint8_t>(big.end() - 64, big.end()), std::vector<std::uint8_t>(64));
}

}  // namespace
}  // namespace skarnel::platform
