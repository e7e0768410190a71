// Blocks fixed to the byte: each input compresses to exactly its block, and the block
// decompresses to exactly the input.
#include <gtest/gtest.h>

#include "he3_test_util.hpp"

namespace skarnel::compress::testing {
namespace {

std::uint8_t Reversed(std::uint8_t v) {
  std::uint8_t r = 0;
  for (int k = 0; k < 8; ++k) r |= ((v >> k) & 1) << (7 - k);
  return r;
}

// All 256 values twice: a balanced tree whose code of v is v's bits from the top one down,
// so each code packs into the byte with v's bits reversed.
std::pair<Bytes, Bytes> EveryValueTwice() {
  Bytes input;
  for (int round = 0; round < 2; ++round) {
    for (int v = 0; v < 256; ++v) input.push_back(static_cast<std::uint8_t>(v));
  }
  Bytes block = Hex("48 45 33 0D 00 00 02 00 00 00 01");
  for (int v = 0; v < 256; ++v) block.insert(block.end(), {static_cast<std::uint8_t>(v), 8});
  for (int v = 0; v < 256; ++v) block.push_back(Reversed(static_cast<std::uint8_t>(v)));
  for (std::uint8_t v : input) block.push_back(Reversed(v));
  return {input, block};
}

struct Example {
  const char* name;
  Bytes input;
  Bytes block;
};

std::vector<Example> Examples() {
  auto [every_input, every_block] = EveryValueTwice();
  return {
      {"empty", {}, Hex("48 45 30 0D")},
      {"one value stored", Hex("61 61 61"), Hex("48 45 30 0D 61 61 61")},
      {"coded though longer than stored", Hex("61 62"),
       Hex("48 45 33 0D 03 02 00 00 00 02 00 61 01 62 01 02 02")},
      {"abc", Hex("61 62 63"), Hex("48 45 33 0D 60 03 00 00 00 03 00 61 02 62 02 63 01 0D 0D")},
      {"lighter node replaces heavier pick A", Hex("61 61 61 61 61 62 62 62 63"),
       Hex("48 45 33 0D 60 09 00 00 00 03 00 61 01 62 02 63 02 0E E0 0F")},
      {"lighter node replaces heavier pick B", Hex("61 61 61 62 62 62 62 62 63"),
       Hex("48 45 33 0D 60 09 00 00 00 03 00 61 02 62 01 63 02 19 15 18")},
      {"all 256 values twice, S equal to n", every_input, every_block},
  };
}

TEST(He3Examples, EncodeGivesTheBlock) {
  for (const Example& e : Examples()) {
    EXPECT_EQ(Encoded(e.input), e.block) << e.name;
  }
}

TEST(He3Examples, DecodeGivesTheInput) {
  for (const Example& e : Examples()) {
    Integer status = 0;
    EXPECT_EQ(Decoded(e.block, status), e.input) << e.name;
    EXPECT_EQ(status, 0) << e.name;
  }
}

TEST(He3Examples, EveryValueTwiceHasTheStatedSize) {
  EXPECT_EQ(EveryValueTwice().second.size(), 1291u);
}

}  // namespace
}  // namespace skarnel::compress::testing
