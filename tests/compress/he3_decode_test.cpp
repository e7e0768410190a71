#include <gtest/gtest.h>

#include <optional>

#include "he3_test_util.hpp"
#include "skarnel/error.hpp"

namespace skarnel::compress::testing {
namespace {

const Bytes kAbc = Hex("48 45 33 0D 60 03 00 00 00 03 00 61 02 62 02 63 01 0D 0D");

// The block with the little-endian 32-bit length field replaced.
Bytes WithLength(Bytes block, std::uint32_t n) {
  for (int k = 0; k < 4; ++k) block[5 + k] = static_cast<std::uint8_t>(n >> (8 * k));
  return block;
}

// Decodes and returns the error number, or nothing when the call returned normally.
std::optional<std::int32_t> DecodeError(Bytes& block, Long buffer_len, PollRecorder& host,
                                        Integer& status) {
  try {
    HuffmanDecode(block, buffer_len, host.poll, status);
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return std::nullopt;
}

TEST(He3Decode, StoredBlockUnpacksWithoutPollingEvenWhenAborted) {
  Bytes block = Hex("48 45 30 0D 61 61 61 FF");
  PollRecorder host;
  host.abort = kTrue;
  Integer status = 0;
  HuffmanDecode(block, 7, host.poll, status);
  EXPECT_EQ(block, Hex("61 61 61"));
  EXPECT_EQ(host.polls, 0);
}

TEST(He3Decode, UnknownIdentificationRaisesTheComponentError) {
  for (const char* id : {"48 45 37 0D", "00 00 00 00", "68 65 33 0D", "48 45 33 0A"}) {
    Bytes block = Hex(std::string(id) + " 60 03 00 00 00");
    const Bytes before = block;
    PollRecorder host;
    Integer status = 0;
    try {
      HuffmanDecode(block, static_cast<Long>(block.size()), host.poll, status);
      ADD_FAILURE() << id;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), static_cast<std::int32_t>(0x80040000u));
      EXPECT_EQ(e.source(), u"HuffmanDecode()");
      EXPECT_EQ(e.description(),
                u"The data either was not compressed with HE3 or is corrupt (identification "
                u"string not found)");
    }
    EXPECT_EQ(block, before);
  }
}

TEST(He3Decode, ChecksumMismatchDeliversTheBytesWithStatus5) {
  Bytes block = kAbc;
  block[4] = 0x61;
  Integer status = 0;
  EXPECT_EQ(Decoded(block, status), Hex("61 62 63"));
  EXPECT_EQ(status, 5);
}

TEST(He3Decode, ShortOutputIsStatus5EvenWhenTheChecksumMatches) {
  // 61 62 with the length raised to 100: the padding bits decode to six more 61s, whose XOR
  // leaves the checksum matching, and then the block ends.
  Bytes block = WithLength(Hex("48 45 33 0D 03 02 00 00 00 02 00 61 01 62 01 02 02"), 100);
  Integer status = 0;
  EXPECT_EQ(Decoded(block, status), Hex("61 62 61 61 61 61 61 61"));
  EXPECT_EQ(status, 5);
}

TEST(He3Decode, HugeLengthFieldEndsShortWithoutClaimingItsSize) {
  Integer status = 0;
  EXPECT_EQ(Decoded(WithLength(kAbc, 0x7FFFFFFF), status), Hex("61 62 63 63 63 63"));
  EXPECT_EQ(status, 5);
}

TEST(He3Decode, IgnoresPaddingBitsAndBytesAfterTheData) {
  Bytes block = kAbc;
  block.insert(block.end(), {0xFF, 0x00, 0x17});
  Integer status = 0;
  EXPECT_EQ(Decoded(block, status), Hex("61 62 63"));
  Bytes cut = block;
  PollRecorder host;
  HuffmanDecode(cut, static_cast<Long>(kAbc.size()), host.poll, status);
  EXPECT_EQ(cut, Hex("61 62 63"));
  EXPECT_EQ(status, 0);
}

TEST(He3Decode, ZeroLengthFieldLeavesTheBlock) {
  for (Bytes block : {WithLength(kAbc, 0), Hex("48 45 33 0D 00 00 00 00 00")}) {
    const Bytes before = block;
    Integer status = 0;
    EXPECT_EQ(Decoded(block, status), before);
    EXPECT_EQ(status, 0);
  }
}

TEST(He3Decode, FollowsOddTrees) {
  struct Case {
    const char* name;
    Bytes block;
    Bytes output;
  };
  Bytes long_code = Hex("48 45 33 0D 03 02 00 00 00 02 00 61 01 62 C8");
  for (int section = 0; section < 2; ++section) {  // code section, then data section
    long_code.push_back(0x01);                     // 61: 1, then 62: 200 zero bits
    long_code.insert(long_code.end(), 25, 0x00);
  }
  const Case cases[] = {
      // 61 is 0 and 62 is 01: a 0 bit always ends at 61, so 62 is never reached.
      {"code that is a prefix of another",
       Hex("48 45 33 0D 00 04 00 00 00 02 00 61 01 62 02 04 00"), Hex("61 61 61 61")},
      // 61 listed with 1 bit, then again with 2: the last pair counts (codes 61: 10, 62: 0).
      {"value listed twice", Hex("48 45 33 0D 03 02 00 00 00 03 00 61 01 62 01 61 02 01 01"),
       Hex("61 62")},
      {"code of 200 bits", long_code, Hex("61 62")},
  };
  for (const Case& c : cases) {
    Integer status = 0;
    EXPECT_EQ(Decoded(c.block, status), c.output) << c.name;
    EXPECT_EQ(status, 0) << c.name;
  }
}

TEST(He3Decode, MalformedBlocksRaiseSubscriptOutOfRangeAndKeepTheBlock) {
  // Three codes of 255 bits that part at the first or second bit need 765 nodes.
  Bytes too_many_nodes = Hex("48 45 33 0D 00 01 00 00 00 03 00 61 FF 62 FF 63 FF");
  Bytes codes(96, 0x00);  // 61: 255 zeros; 62: 255 ones; 63: 0 then 254 ones
  for (int k = 255; k < 510; ++k) codes[k / 8] |= 1 << (k % 8);
  for (int k = 511; k < 765; ++k) codes[k / 8] |= 1 << (k % 8);
  too_many_nodes.insert(too_many_nodes.end(), codes.begin(), codes.end());
  too_many_nodes.push_back(0x00);

  struct Case {
    const char* name;
    Bytes block;
    Long buffer_len;
  };
  const Case cases[] = {
      {"empty", {}, 0},
      {"three bytes", Hex("48 45 30"), 3},
      {"length beyond a short array", Hex("48 45"), 4},
      {"stored, length beyond the array", Hex("48 45 30 0D 61"), 6},
      {"length field cut", Hex("48 45 33 0D 60 03 00"), 7},
      {"value count cut", Hex("48 45 33 0D 60 03 00 00 00 03"), 10},
      {"pairs cut", Hex("48 45 33 0D 60 03 00 00 00 03 00 61 02 62 02 63"), 16},
      {"code section cut", Hex("48 45 33 0D 60 03 00 00 00 03 00 61 02 62 02 63 01"), 17},
      {"data beyond the array before n bytes", WithLength(kAbc, 10), 25},
      {"negative length field", WithLength(kAbc, 0xFFFFFFFF), 19},
      {"negative value count", Hex("48 45 33 0D 60 03 00 00 00 FF FF 61 02 62 02 63 01 0D 0D"), 19},
      {"no codes, data left", Hex("48 45 33 0D 60 03 00 00 00 00 00 0D"), 12},
      {"step into a missing child", Hex("48 45 33 0D 61 02 00 00 00 01 00 61 01 00 02"), 15},
      {"too many nodes", too_many_nodes, static_cast<Long>(too_many_nodes.size())},
  };
  for (const Case& c : cases) {
    Bytes block = c.block;
    PollRecorder host;
    Integer status = 0;
    EXPECT_EQ(DecodeError(block, c.buffer_len, host, status), error_number::kSubscriptOutOfRange)
        << c.name;
    EXPECT_EQ(block, c.block) << c.name;
    EXPECT_EQ(status, 0) << c.name;
  }
}

TEST(He3Decode, DataSectionWithoutBytesEndsShort) {
  Integer status = 0;
  EXPECT_EQ(Decoded(Hex("48 45 33 0D 60 03 00 00 00 00 00"), status), Bytes{});
  EXPECT_EQ(status, 5);
}

TEST(He3Decode, AbortLeavesTheBlock) {
  // Set beforehand: a block under 10000 bytes decodes in full, then the checksum pass stops
  // at its first poll.
  {
    Bytes block = kAbc;
    PollRecorder host;
    host.abort = kTrue;
    Integer status = 0;
    block[4] = 0;  // a mismatch would set 5 if the pass got that far
    const Bytes before = block;
    HuffmanDecode(block, 19, host.poll, status);
    EXPECT_EQ(block, before);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(host.polls, 1);
  }
  // At each poll of a larger block: decoding polls after bytes 10000 and 20000, the checksum
  // pass at indices 0, 10000 and 20000.
  Bytes input(25000);
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<std::uint8_t>(i * 7);
  const Bytes block = Encoded(input);
  for (int abort_at = 0; abort_at < 5; ++abort_at) {
    Bytes b = block;
    PollRecorder host(abort_at);
    Integer status = 0;
    HuffmanDecode(b, static_cast<Long>(b.size()), host.poll, status);
    EXPECT_EQ(b, block) << abort_at;
    EXPECT_EQ(host.polls, abort_at + 1) << abort_at;
  }
}

TEST(He3Decode, PollsBothPassesWithTheirPercentages) {
  Bytes input(25000);
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<std::uint8_t>(i);
  Bytes block = Encoded(input);
  ASSERT_EQ(block.size(), 25779u);
  PollRecorder host;
  Integer status = 0;
  HuffmanDecode(block, 25779, host.poll, status);
  // 10000 / 25779 * 50 + 45 and 20000 / 25779 * 50 + 45, then i / 25000 * 50 + 5 + 45.
  EXPECT_EQ(host.percents, (std::vector<int>{64, 84, 50, 70, 90}));
  EXPECT_EQ(block, input);
}

TEST(He3Decode, NoDecodingPollAfterTheByteThatCompletesTheOutput) {
  // 8-bit codes whose last one ends with block byte 20000, a poll position.
  Bytes input(19221);
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<std::uint8_t>(i);
  const Bytes block = Encoded(input);
  ASSERT_EQ(block.size(), 20000u);
  {
    Bytes b = block;
    PollRecorder host;
    Integer status = 0;
    HuffmanDecode(b, 20000, host.poll, status);
    EXPECT_EQ(host.percents, (std::vector<int>{70, 50, 76}));
    EXPECT_EQ(b, input);
  }
  {  // one byte more claimed: the block runs out, and byte 20000 polls first
    Bytes b = WithLength(block, 19222);
    PollRecorder host;
    Integer status = 0;
    HuffmanDecode(b, 20000, host.poll, status);
    EXPECT_EQ(host.percents, (std::vector<int>{70, 95, 50, 76}));
    EXPECT_EQ(b, input);
    EXPECT_EQ(status, 5);
  }
}

TEST(He3Decode, LengthBeyondTheArrayIsNeverReadOnceNBytesAreOut) {
  Bytes block = kAbc;
  PollRecorder host;
  Integer status = 0;
  HuffmanDecode(block, 25, host.poll, status);
  EXPECT_EQ(block, Hex("61 62 63"));
  EXPECT_EQ(status, 0);
}

// A head gives the shortest block it could start: a whole block its own length, a head cut
// before its code lengths what those bytes must be followed by, a stored or impossible one
// nothing.
TEST(He3Head, LeastLengthOfTheBlockItStarts) {
  Bytes zero_length_code = kAbc;
  zero_length_code[14] = 0;
  Bytes one_value = kAbc;
  one_value[9] = 1;
  Bytes too_many_values = kAbc;
  too_many_values[9] = 1;
  too_many_values[10] = 1;  // 257
  struct Case {
    const char* what;
    Bytes head;
    std::optional<std::int64_t> least;
  };
  const Case cases[] = {
      {"whole", kAbc, 19},
      {"n of 100", WithLength(kAbc, 100), 17 + 1 + 13},
      {"cut before its value count", Bytes(kAbc.begin(), kAbc.begin() + 8), 11},
      {"cut in its code lengths", Bytes(kAbc.begin(), kAbc.begin() + 14), 17},
      {"shorter than an identification", Bytes(kAbc.begin(), kAbc.begin() + 3), std::nullopt},
      {"stored", Hex("48 45 30 0D 61 61 61"), std::nullopt},
      {"negative length", WithLength(kAbc, 0x80000000), std::nullopt},
      {"one value", one_value, std::nullopt},
      {"257 values", too_many_values, std::nullopt},
      {"a code of no bits", zero_length_code, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LeastCodedLength(c.head), c.least);
  }
}

}  // namespace
}  // namespace skarnel::compress::testing
