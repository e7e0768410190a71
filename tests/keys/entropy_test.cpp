/*
 * Exercises the gathering of entropy from fed points, the salts built from such a pool, and the
 * random number source. Feeding is checked byte by byte against exact pools, while salts and
 * random draws are checked by range, coverage and distinctness over many calls.
 */
#include "keys/entropy.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "platform/codepage.hpp"
#include "platform/random.hpp"
#include "skarnel/error.hpp"

namespace skarnel::keys {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps the pool and the last point between calls; RandomFeed updates all three in place.
struct Feeder {
  platform::SecretString pool;
  Single x = 0, y = 0;
  void Feed(Single fx, Single fy) { RandomFeed(pool, x, y, fx, fy); }
  Bytes PoolBytes() const { return platform::KeyBytes(pool); }
};

TEST(RandomFeed, AppendsTheRoundedXorOfAPoint) {
  struct Case {
    Single x, y;
    Bytes pool;
  };
  // Each coordinate is rounded before the XOR and only the low byte is kept: 300 ^ 44 = 256 gives
  // 0, and -0.5 and 1.5 round to 0 and 2, giving 2.
  const Case cases[] = {
      {0, 0, {}},      // the initial last point: ignored
      {2.5f, 0, {2}},  // halves to even
      {3.5f, 0, {4}},
      {-1, 0, {255}},  // two's complement
      {300, 44, {0}},
      {128, 0.4f, {128}},  // a byte whose character is outside Latin-1 still comes back
      {-0.5f, 1.5f, {2}},
  };
  for (const Case& c : cases) {
    Feeder f;
    f.Feed(c.x, c.y);
    EXPECT_EQ(f.PoolBytes(), c.pool) << c.x << ", " << c.y;
  }
}

TEST(RandomFeed, IgnoresOnlyAnImmediateRepeat) {
  Feeder f;
  f.Feed(5, 6);
  f.Feed(5, 6);
  EXPECT_EQ(f.pool.size(), 1u);
  f.Feed(7, 6);
  f.Feed(5, 6);
  // 5 ^ 6 = 3 and 7 ^ 6 = 1; the second (5, 6) counts because another point came between.
  EXPECT_EQ(f.PoolBytes(), (Bytes{3, 1, 3}));
}

TEST(RandomFeed, KeepsTheNewest251InFeedingOrder) {
  Feeder f;
  for (int k = 1; k <= 300; ++k) f.Feed(static_cast<Single>(k), 0);
  Bytes expected;
  // 300 feeds less the 251 kept drop the values 1 to 49; 256 wraps to 0.
  for (int k = 50; k <= 300; ++k) expected.push_back(static_cast<std::uint8_t>(k & 255));
  EXPECT_EQ(f.PoolBytes(), expected);
}

TEST(RandomFeed, OverflowStoresThePointButNotTheByte) {
  Feeder f;
  f.Feed(1, 0);
  try {
    // 3e9 exceeds a signed 32-bit integer, so the conversion raises after the last point has been
    // updated.
    f.Feed(3e9f, 2);
    FAIL() << "no overflow";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), error_number::kOverflow);
  }
  EXPECT_EQ(f.x, 3e9f);
  EXPECT_EQ(f.y, 2);
  EXPECT_EQ(f.PoolBytes(), Bytes{1});
}

void ExpectWellFormed(const Bytes& salt) {
  // A failed ASSERT leaves this helper at once, so salt[0] is never read from an empty salt.
  ASSERT_GE(salt.size(), 32u);
  ASSERT_LE(salt.size(), 255u);
  EXPECT_EQ(salt[0], salt.size());
}

TEST(MakeSalt, LengthInRangeAndInTheFirstByteForAnyPool) {
  String full_pool;
  for (int k = 0; k < 251; ++k) full_pool += platform::CharOfByte(static_cast<std::uint8_t>(k * 7));
  const String pools[] = {u"", String(1, u'\u00FF'), u"\u20AC", full_pool};
  for (const String& pool : pools) {
    cipher::CipherState cipher;
    for (int k = 0; k < 300; ++k) ExpectWellFormed(MakeSalt(pool, cipher));
  }
}

TEST(MakeSalt, CoversEveryLengthAndByteValue) {
  cipher::CipherState cipher;
  std::set<std::size_t> lengths;
  std::set<std::uint8_t> body_bytes;
  for (int k = 0; k < 4000; ++k) {
    Bytes salt = MakeSalt(u"", cipher);
    lengths.insert(salt.size());
    // The first byte holds the length, which is never below 32, so only the rest can show all 256
    // values.
    body_bytes.insert(salt.begin() + 1, salt.end());
  }
  EXPECT_EQ(*lengths.begin(), 32u);
  EXPECT_EQ(*lengths.rbegin(), 255u);
  EXPECT_EQ(body_bytes.size(), 256u);
}

TEST(MakeSalt, NeverRepeatsAcrossCallsAndThreads) {
  constexpr int kThreads = 4, kPerThread = 500;
  std::vector<std::vector<Bytes>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&made, t] {
      cipher::CipherState cipher;  // one object each
      // Each thread writes only its own element of the presized vector, so no lock is needed. Pool
      // and starting cipher state are the same everywhere, so they cannot make the salts differ.
      for (int k = 0; k < kPerThread; ++k) made[t].push_back(MakeSalt(u"same pool", cipher));
    });
  }
  for (auto& th : threads) th.join();
  std::set<Bytes> distinct;
  for (const auto& salts : made) distinct.insert(salts.begin(), salts.end());
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kPerThread));
}

TEST(Random, DrawsStayInTheUnitInterval) {
  platform::ReseedRandom();
  Single lowest = 1, highest = 0;
  for (int k = 0; k < 100000; ++k) {
    Single r = platform::NextRandom();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
  }
  // Evenly spread draws would put about 100 of the 100000 below 0.001.
  EXPECT_LT(lowest, 0.001f);
  EXPECT_GT(highest, 0.999f);
}

}  // namespace
}  // namespace skarnel::keys
