// StreamDecoder against HuffmanDecode on the whole block: fed in stretches of any size, it
// must meet the same polls, aborts, errors and status, and deliver the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "compress/he3_stream.hpp"
#include "he3_test_util.hpp"
#include "skarnel/error.hpp"

namespace skarnel::compress::testing {
namespace {

struct Outcome {
  int polls = 0;
  std::vector<int> percents;
  Integer status = 0;
  std::int32_t error = 0;
  String description;
  Bytes buffer;  // the caller's vector after the call

  friend bool operator==(const Outcome&, const Outcome&) = default;
};

template <class Run>
Outcome Observe(const Bytes& block, int abort_at, Run&& run) {
  PollRecorder host(abort_at);
  Outcome o;
  o.buffer = block;
  try {
    run(o.buffer, host.poll, o.status);
  } catch (const RuntimeError& e) {
    o.error = e.number();
    o.description = e.description();
  }
  o.polls = host.polls;
  o.percents = host.percents;
  return o;
}

Outcome OneShot(const Bytes& block, int abort_at) {
  return Observe(block, abort_at, [&](Bytes& buffer, engine::Poll& poll, Integer& status) {
    HuffmanDecode(buffer, static_cast<Long>(buffer.size()), poll, status);
  });
}

// Feeds the block in stretches from a scratch buffer that is overwritten after each call.
Outcome Streamed(const Bytes& block, std::size_t stretch, int abort_at) {
  return Observe(block, abort_at, [&](Bytes& buffer, engine::Poll& poll, Integer& status) {
    Bytes content;
    StreamDecoder decoder(static_cast<Long>(buffer.size()),
                          [&](std::span<const std::uint8_t> piece) {
                            content.insert(content.end(), piece.begin(), piece.end());
                          });
    Bytes scratch;
    for (std::size_t at = 0; at < buffer.size(); at += stretch) {
      scratch.assign(buffer.begin() + at, buffer.begin() + std::min(at + stretch, buffer.size()));
      decoder.Feed(scratch);
      std::fill(scratch.begin(), scratch.end(), 0xA5);
    }
    if (!decoder.Finish(poll, status)) return;
    buffer = content;
  });
}

// Codes 0 -> 'a' and 10 -> 'b'; the bit pattern 11 has no code. `zeros` data bytes of 'a'
// codes, then a byte that steps into the missing child.
Bytes MissingChildAfter(std::size_t zeros) {
  Bytes block = Hex("48 45 33 0D 00 00 00 00 01 02 00 61 01 62 02 02");
  block.insert(block.end(), zeros, 0x00);
  block.push_back(0xFF);
  return block;
}

TEST(He3Stream, MatchesTheWholeBlockDecoder) {
  Bytes text;
  for (int i = 0; i < 9000; ++i) {
    const char* word = (i % 3 == 0) ? "alpha " : (i % 5 == 0) ? "be " : "gamma ";
    text.insert(text.end(), word, word + std::char_traits<char>::length(word));
  }
  const Bytes coded = Encoded(text);
  ASSERT_EQ(coded[3], 0x0D);
  ASSERT_EQ(coded[2], 0x33);
  Bytes bad_checksum = coded;
  bad_checksum[4] ^= 0x5A;
  Bytes short_data = coded;
  short_data.resize(short_data.size() - 2000);

  struct Case {
    const char* name;
    Bytes block;
  };
  const Case cases[] = {
      {"coded, several polls", coded},
      {"checksum mismatch", bad_checksum},
      {"data ends before n bytes", short_data},
      {"stored", Hex("48 45 30 0D 61 62 63 64 65")},
      {"length field 0", Hex("48 45 33 0D 00 00 00 00 00 01 00 61 01 00")},
      {"not HE3", Hex("48 45 37 0D 00 00 00 00 00 01")},
      {"too short", Hex("48 45")},
      {"code section cut", Hex("48 45 33 0D 60 03 00 00 00 03 00 61 02 62 02 63 01")},
      {"missing child after three decoding polls", MissingChildAfter(35000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome expected = OneShot(c.block, -1);
    for (std::size_t stretch :
         {std::size_t{1}, std::size_t{7}, std::size_t{9999}, std::size_t{10001}, c.block.size()}) {
      SCOPED_TRACE(stretch);
      EXPECT_EQ(Streamed(c.block, stretch, -1), expected);
    }
  }
}

TEST(He3Stream, LongBlocksGoOutWholeThroughTheBoundedWindow) {
  std::mt19937 rng(7);
  // One value takes most of the input: codes of one bit, eight bytes out of each data byte.
  const Bytes skewed = SkewedInput(rng, std::size_t{5} << 20, 8, 0.02);
  const Bytes varied = SkewedInput(rng, std::size_t{3} << 20, 256, 1.0);
  for (const Bytes& content : {skewed, varied}) {
    const Bytes block = Encoded(content);
    for (std::size_t stretch : {std::size_t{65536}, std::size_t{1} << 20, std::size_t{1000003}}) {
      SCOPED_TRACE(stretch);
      const Outcome streamed = Streamed(block, stretch, -1);
      EXPECT_EQ(streamed.status, 0);
      EXPECT_EQ(streamed.buffer, content);
    }
  }
}

TEST(He3Stream, AbortAtEveryPollMatches) {
  Bytes varied(25000);
  for (std::size_t i = 0; i < varied.size(); ++i) varied[i] = static_cast<std::uint8_t>(i * 7);
  const Bytes blocks[] = {Encoded(varied), MissingChildAfter(25000)};
  for (const Bytes& block : blocks) {
    const int polls = OneShot(block, -1).polls;
    ASSERT_GE(polls, 2);
    for (int abort_at = 0; abort_at < polls; ++abort_at) {
      SCOPED_TRACE(abort_at);
      const Outcome expected = OneShot(block, abort_at);
      EXPECT_EQ(expected.buffer, block);
      EXPECT_EQ(Streamed(block, 4096, abort_at), expected);
    }
  }
}

}  // namespace
}  // namespace skarnel::compress::testing
