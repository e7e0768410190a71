#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "he3_test_util.hpp"

namespace skarnel::compress::testing {
namespace {

TEST(He3RoundTrip, SeededInputsOfVariedSizesAndSkews) {
  std::mt19937 rng(1234);
  int stored = 0;
  int coded = 0;
  for (int alphabet : {1, 2, 3, 17, 256}) {
    for (double skew : {0.2, 0.7, 0.97, 1.0}) {
      for (std::size_t size : {1, 2, 7, 100, 999, 1000, 1001, 4096, 10001, 70000}) {
        const Bytes input = SkewedInput(rng, size, alphabet, skew);
        const Bytes block = Encoded(input);
        (block[2] == 0x30 ? stored : coded) += 1;
        Integer status = 0;
        ASSERT_EQ(Decoded(block, status), input)
            << "alphabet " << alphabet << " skew " << skew << " size " << size;
        ASSERT_EQ(status, 0);
      }
    }
  }
  EXPECT_GT(stored, 0);
  EXPECT_GT(coded, 0);
}

TEST(He3RoundTrip, AllByteValuesWithEvenCountsFillTheDataSectionExactly) {
  // Equal counts give 8-bit codes, so the data section is exactly as long as the input:
  // the largest data section that still takes the coded form.
  Bytes input;
  for (int round = 0; round < 40; ++round) {
    for (int v = 255; v >= 0; --v) input.push_back(static_cast<std::uint8_t>(v ^ round));
  }
  const Bytes block = Encoded(input);
  EXPECT_EQ(block[2], 0x33);
  EXPECT_EQ(block.size(), 11 + 512 + 256 + input.size());
  Integer status = 0;
  EXPECT_EQ(Decoded(block, status), input);
}

TEST(He3RoundTrip, LongestCodes) {
  // Fibonacci counts give a code for every level of a maximally deep tree.
  Bytes input;
  std::uint64_t a = 1;
  std::uint64_t b = 1;
  for (int v = 0; v < 25; ++v) {
    input.insert(input.end(), a, static_cast<std::uint8_t>(v));
    const std::uint64_t next = a + b;
    a = b;
    b = next;
  }
  std::shuffle(input.begin(), input.end(), std::mt19937(5));
  const Bytes block = Encoded(input);
  int longest = 0;
  for (int pair = 0; pair < 25; ++pair) longest = std::max<int>(longest, block[12 + 2 * pair]);
  EXPECT_EQ(longest, 24);
  Integer status = 0;
  EXPECT_EQ(Decoded(block, status), input);
}

}  // namespace
}  // namespace skarnel::compress::testing
