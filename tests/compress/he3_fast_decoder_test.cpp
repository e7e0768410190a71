// The table-driven decoder against the bit-at-a-time reference, on valid blocks and on
// blocks garbled in every part: same bytes, status, error and poll sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>

#include "he3_test_util.hpp"
#include "reference_decoder.hpp"
#include "skarnel/error.hpp"

namespace skarnel::compress::testing {
namespace {

using Decoder = void (*)(std::vector<std::uint8_t>&, Long, engine::Poll&, Integer&);

struct Outcome {
  std::optional<std::int32_t> error;
  Bytes buffer;
  Integer status = 0;
  int polls = 0;
  std::vector<int> percents;
};

Outcome Run(Decoder decode, Bytes block, Long buffer_len, int abort_at) {
  Outcome o;
  PollRecorder host(abort_at);
  try {
    decode(block, buffer_len, host.poll, o.status);
  } catch (const RuntimeError& e) {
    o.error = e.number();
  }
  o.buffer = std::move(block);
  o.polls = host.polls;
  o.percents = host.percents;
  return o;
}

// Runs both decoders; returns false (after reporting) when they differ.
bool Same(const Bytes& block, Long buffer_len, int abort_at, const std::string& what) {
  const Outcome want = Run(ReferenceDecode, block, buffer_len, abort_at);
  const Outcome got = Run(HuffmanDecode, block, buffer_len, abort_at);
  EXPECT_EQ(got.error, want.error) << what;
  EXPECT_EQ(got.status, want.status) << what;
  EXPECT_EQ(got.polls, want.polls) << what;
  EXPECT_EQ(got.percents, want.percents) << what;
  EXPECT_TRUE(got.buffer == want.buffer)
      << what << ": buffers differ, sizes " << got.buffer.size() << " and " << want.buffer.size();
  return got.error == want.error && got.status == want.status && got.polls == want.polls &&
         got.buffer == want.buffer;
}

int Uniform(std::mt19937& rng, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}

std::size_t RandomSize(std::mt19937& rng) {
  switch (Uniform(rng, 0, 9)) {
    case 0:
      return static_cast<std::size_t>(Uniform(rng, 9000, 45000));
    case 1:
    case 2:
      return static_cast<std::size_t>(Uniform(rng, 1, 40));
    default:
      return static_cast<std::size_t>(Uniform(rng, 41, 3000));
  }
}

Bytes RandomBlock(std::mt19937& rng) {
  // One in five uniform over all values: trees whose codes are all 8 bits long.
  const bool uniform = Uniform(rng, 0, 4) == 0;
  const int alphabet = uniform ? 256 : Uniform(rng, 2, 256);
  const double skew = uniform ? 1.0 : std::uniform_real_distribution<double>(0.3, 1.0)(rng);
  return Encoded(SkewedInput(rng, RandomSize(rng), alphabet, skew));
}

std::size_t CodeStart(const Bytes& block) {
  return 11 + 2 * (block[9] | (block[10] << 8));
}

// One garbling of a coded block; may also change the length handed to the decoder.
void Garble(std::mt19937& rng, Bytes& block, Long& buffer_len) {
  auto at = [&](std::size_t lo) {
    return lo + static_cast<std::size_t>(Uniform(rng, 0, static_cast<int>(block.size() - lo - 1)));
  };
  switch (Uniform(rng, 0, 7)) {
    case 0:  // bits anywhere after the identification
      for (int k = Uniform(rng, 1, 3); k > 0; --k) block[at(4)] ^= 1 << Uniform(rng, 0, 7);
      break;
    case 1: {  // the length field: near the truth, far beyond it, negative
      const std::int64_t n =
          block[5] | (block[6] << 8) | (block[7] << 16) | (std::int64_t{block[8]} << 24);
      const std::int64_t choices[] = {n + Uniform(rng, -3, 3), n * 8 + 7, 0x7FFFFFFF,
                                      -Uniform(rng, 1, 1000), Uniform(rng, 1, 40)};
      const auto v = static_cast<std::uint32_t>(choices[Uniform(rng, 0, 4)]);
      for (int k = 0; k < 4; ++k) block[5 + k] = static_cast<std::uint8_t>(v >> (8 * k));
      break;
    }
    case 2:  // the code section: codes that are prefixes of others, or leave gaps
      for (int k = Uniform(rng, 1, 4); k > 0; --k) {
        const std::size_t start = CodeStart(block);
        const std::size_t i = start + static_cast<std::size_t>(Uniform(rng, 0, 40));
        if (i < block.size()) block[i] ^= 1 << Uniform(rng, 0, 7);
      }
      break;
    case 3: {  // a pair's value or code length, long codes included
      const int pairs =
          std::min<int>(block[9] | (block[10] << 8), static_cast<int>(block.size() - 11) / 2);
      if (pairs <= 0) break;
      const std::size_t pair = 11 + 2 * static_cast<std::size_t>(Uniform(rng, 0, pairs - 1));
      if (Uniform(rng, 0, 1)) {
        block[pair] = block[11 + 2 * static_cast<std::size_t>(Uniform(rng, 0, pairs - 1))];
      } else {
        block[pair + 1] = static_cast<std::uint8_t>(Uniform(rng, 0, 3) ? Uniform(rng, 1, 16)
                                                                       : Uniform(rng, 17, 255));
      }
      break;
    }
    case 4:  // the value count
      block[9] = static_cast<std::uint8_t>(Uniform(rng, 0, 255));
      if (Uniform(rng, 0, 3) == 0) block[10] = static_cast<std::uint8_t>(Uniform(rng, 0, 255));
      break;
    case 5:  // the block cut short, or claimed longer than the array
      buffer_len = Uniform(rng, 0, static_cast<int>(block.size()) + 20);
      break;
    case 6:  // random data after the codes
      for (std::size_t i = CodeStart(block) + 4; i < block.size(); ++i) {
        block[i] = static_cast<std::uint8_t>(rng());
      }
      break;
    default:  // trailing bytes
      for (int k = Uniform(rng, 1, 30); k > 0; --k)
        block.push_back(static_cast<std::uint8_t>(rng()));
      break;
  }
}

// A block whose pairs and code section are random: trees with gaps, shared paths, repeats.
Bytes RandomTreeBlock(std::mt19937& rng) {
  const int pairs = Uniform(rng, 1, 60);
  const int max_length = Uniform(rng, 0, 4) ? 10 : 255;
  Bytes block = Hex("48 45 33 0D");
  block.push_back(static_cast<std::uint8_t>(rng()));
  const auto n = static_cast<std::uint32_t>(Uniform(rng, 1, 20000));
  for (int k = 0; k < 4; ++k) block.push_back(static_cast<std::uint8_t>(n >> (8 * k)));
  block.insert(block.end(), {static_cast<std::uint8_t>(pairs), 0});
  int code_bits = 0;
  for (int k = 0; k < pairs; ++k) {
    const int length = Uniform(rng, 1, max_length);
    block.insert(block.end(), {static_cast<std::uint8_t>(Uniform(rng, 0, 255)),
                               static_cast<std::uint8_t>(length)});
    code_bits += length;
  }
  const int tail = (code_bits + 7) / 8 + static_cast<int>(RandomSize(rng));
  for (int k = 0; k < tail; ++k) block.push_back(static_cast<std::uint8_t>(rng() & rng()));
  return block;
}

// A coded block from codes given as bit strings (root step first) and data bits.
Bytes BlockOf(const std::vector<std::pair<std::uint8_t, std::string>>& codes,
              const std::string& data_bits, std::uint32_t n) {
  Bytes block = Hex("48 45 33 0D 00");
  for (int k = 0; k < 4; ++k) block.push_back(static_cast<std::uint8_t>(n >> (8 * k)));
  block.insert(block.end(), {static_cast<std::uint8_t>(codes.size()), 0});
  for (const auto& [value, bits] : codes) {
    block.insert(block.end(), {value, static_cast<std::uint8_t>(bits.size())});
  }
  auto put_bits = [&](const std::string& bits) {
    for (std::size_t k = 0; k < bits.size(); ++k) {
      if (k % 8 == 0) block.push_back(0);
      if (bits[k] == '1') block.back() |= static_cast<std::uint8_t>(1 << (k % 8));
    }
  };
  std::string code_bits;
  for (const auto& code : codes) code_bits += code.second;  // values listed in ascending order
  put_bits(code_bits);
  put_bits(data_bits);
  return block;
}

int RandomAbort(std::mt19937& rng) {
  return Uniform(rng, 0, 3) ? -1 : Uniform(rng, 0, 6);
}

TEST(He3FastDecoder, MatchesTheReferenceOnValidBlocks) {
  std::mt19937 rng(20240501);
  for (int round = 0; round < 400; ++round) {
    const Bytes block = RandomBlock(rng);
    if (!Same(block, static_cast<Long>(block.size()), RandomAbort(rng),
              "valid round " + std::to_string(round))) {
      return;
    }
  }
}

TEST(He3FastDecoder, MatchesTheReferenceOnGarbledBlocks) {
  std::mt19937 rng(77);
  for (int round = 0; round < 3000; ++round) {
    Bytes block = RandomBlock(rng);
    if (block[2] != 0x33) continue;
    auto buffer_len = static_cast<Long>(block.size());
    for (int k = Uniform(rng, 1, 2); k > 0; --k) Garble(rng, block, buffer_len);
    if (!Same(block, buffer_len, RandomAbort(rng), "garbled round " + std::to_string(round))) {
      return;
    }
  }
}

TEST(He3FastDecoder, MatchesTheReferenceOnRandomTrees) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 2000; ++round) {
    const Bytes block = RandomTreeBlock(rng);
    if (!Same(block, static_cast<Long>(block.size()), RandomAbort(rng),
              "tree round " + std::to_string(round))) {
      return;
    }
  }
}

// A stretch of data is decoded in two halves that must meet; a pattern without a code
// ("11") put before, at, and after the point where they meet, and lengths that end the
// output inside either half, must give the serial decoder's bytes and error.
TEST(He3FastDecoder, MatchesTheReferenceWhereverTheDataGoesWrong) {
  // Codes of 2 to 7 bits and one of 21 bits, longer than a lookup's reach.
  const std::vector<std::pair<std::uint8_t, std::string>> codes{
      {'a', "00"},    {'b', "01"},     {'c', "100"},     {'d', "1010"},
      {'e', "10110"}, {'f', "101110"}, {'g', "1011110"}, {'z', "101111100000000000001"}};
  std::mt19937 rng(99);
  std::discrete_distribution<std::size_t> pick({40, 30, 15, 8, 4, 2, 1, 1});
  std::vector<std::string> symbols(9000);
  for (std::string& code : symbols) code = codes[pick(rng)].second;
  const auto count = static_cast<std::uint32_t>(symbols.size());
  // Fewer symbols move the second half's start over code boundaries and inside codes.
  for (std::size_t cut = 0; cut < 64; ++cut) {
    std::string data;
    for (std::size_t i = cut; i < symbols.size(); ++i) data += symbols[i];
    const Bytes block = BlockOf(codes, data, count);
    if (!Same(block, static_cast<Long>(block.size()), -1, "cut " + std::to_string(cut))) return;
  }
  for (std::size_t bad = 0; bad <= symbols.size(); bad += 97) {
    std::string data;
    for (std::size_t i = 0; i < symbols.size(); ++i) data += (i == bad ? "11" : "") + symbols[i];
    for (const std::uint32_t n : {count, count / 3, 2 * count / 3}) {
      const Bytes block = BlockOf(codes, data, n);
      if (!Same(block, static_cast<Long>(block.size()), -1,
                "bad code before symbol " + std::to_string(bad) + ", n " + std::to_string(n))) {
        return;
      }
    }
  }
}

}  // namespace
}  // namespace skarnel::compress::testing
