/*
 * Drives HuffmanEncode over small in-memory inputs and checks both the block left in the caller's
 * vector and the polls made on the way. PollRecorder stands in for the host: it records
 * percentages and can abort at a chosen poll. The cases share one rule: after an abort or an error
 * the vector still holds the input, because the encoder replaces it only on success.
 */
#include <gtest/gtest.h>

#include "he3_test_util.hpp"
#include "skarnel/error.hpp"

namespace skarnel::compress::testing {
namespace {

// 25000 bytes cycling through all 256 values: every code is 8 bits long, so the block has
// 11 + 512 + 256 + 25000 bytes.
Bytes Cycle(std::size_t n) {
  Bytes data(n);
  // The cast wraps at 256. For n = 25000, values 0 to 167 occur 98 times and the rest 97, close
  // enough for a balanced tree.
  for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>(i);
  return data;
}

TEST(He3Encode, PollsEachPassAtItsIntervalWithItsPercentages) {
  Bytes data = Cycle(25000);
  PollRecorder host;
  HuffmanEncode(data, 25000, host.poll);
  // Counting polls every 1000 bytes (i / n * 3), the checksum and coding passes every
  // 10000 (i / n * 3 + 3 and i / n * 44 + 3 + 3).
  const std::pair<int, int> runs[] = {{0, 5}, {1, 8},  {2, 8}, {3, 4},  // counting
                                      {3, 1}, {4, 1},  {5, 1},          // checksum
                                      {6, 1}, {24, 1}, {41, 1}};        // coding
  // Percentages are rounded to the nearest whole number: counting at byte 5000 gives 0.6, recorded
  // as 1.
  std::vector<int> expected;
  for (auto [percent, times] : runs) expected.insert(expected.end(), times, percent);
  EXPECT_EQ(host.percents, expected);
  EXPECT_EQ(data.size(), 25779u);
}

TEST(He3Encode, ReportsOnlyChangedPercentages) {
  Bytes data = Cycle(25000);
  // Starting at 0 suppresses the five opening polls at 0 percent; the 3 that ends counting and
  // starts the checksum is reported once.
  Integer last = 0;
  Boolean abort = kFalse;
  std::vector<Single> reports;
  HostHooks hooks{nullptr, nullptr, nullptr, [&](Single p) { reports.push_back(p); }};
  engine::Poll poll(last, abort, hooks);
  HuffmanEncode(data, 25000, poll);
  EXPECT_EQ(reports, (std::vector<Single>{1, 2, 3, 4, 5, 6, 24, 41}));
  EXPECT_EQ(last, 41);
}

TEST(He3Encode, StoredFormPollsOnlyWhileCounting) {
  Bytes data(2500, 0x41);
  PollRecorder host;
  HuffmanEncode(data, 2500, host.poll);
  // One distinct value selects the stored form: polls at bytes 0, 1000 and 2000, then four header
  // bytes before the data.
  EXPECT_EQ(host.polls, 3);
  EXPECT_EQ(data.size(), 2504u);
}

TEST(He3Encode, AbortInAnyPassLeavesTheInput) {
  // Polls 0-24 count, 25-27 sum, 28-30 code.
  for (int abort_at : {0, 24, 25, 27, 28, 30}) {
    const Bytes input = Cycle(25000);
    Bytes data = input;
    PollRecorder host(abort_at);
    HuffmanEncode(data, 25000, host.poll);
    EXPECT_EQ(data, input) << abort_at;
    // Poll numbers start at 0, so this also proves that no poll follows the abort.
    EXPECT_EQ(host.polls, abort_at + 1) << abort_at;
  }
}

TEST(He3Encode, AbortSetBeforehandStopsAtTheFirstByteButNotOnEmptyInput) {
  PollRecorder host;
  host.abort = kTrue;
  Bytes data = Hex("61 62 63");
  HuffmanEncode(data, 3, host.poll);
  EXPECT_EQ(data, Hex("61 62 63"));
  Bytes empty;
  HuffmanEncode(empty, 0, host.poll);
  EXPECT_EQ(empty, Hex("48 45 30 0D"));
  // The count spans both calls: the empty input has no byte to poll at, so the abort flag goes
  // unseen.
  EXPECT_EQ(host.polls, 1);
}

TEST(He3Encode, CompressesOnlyTheFirstBufferLenBytes) {
  Bytes data = Hex("61 62 63 7A 7A 7A 7A");
  PollRecorder host;
  HuffmanEncode(data, 3, host.poll);
  EXPECT_EQ(data, Encoded(Hex("61 62 63")));
  // The fourth byte would add a second value and force the coded form if it were counted.
  Bytes stored = Hex("61 61 61 62");
  HuffmanEncode(stored, 3, host.poll);
  EXPECT_EQ(stored, Hex("48 45 30 0D 61 61 61"));
}

TEST(He3Encode, LengthBeyondTheArrayFailsAtTheFirstMissingByte) {
  const Bytes input = Cycle(2500);
  Bytes data = input;
  PollRecorder host;
  try {
    HuffmanEncode(data, 5000, host.poll);
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), error_number::kSubscriptOutOfRange);
  }
  EXPECT_EQ(data, input);
  // The read at index 2500 fails before the poll due at byte 3000.
  EXPECT_EQ(host.polls, 3);  // bytes 0, 1000 and 2000 were read

  PollRecorder aborting(2);  // an abort at byte 2000 comes before the failing read
  EXPECT_NO_THROW(HuffmanEncode(data, 5000, aborting.poll));
  EXPECT_EQ(data, input);
}

TEST(He3Encode, NegativeLengthFails) {
  Bytes data = Hex("61 62");
  PollRecorder host;
  try {
    HuffmanEncode(data, -1, host.poll);
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), error_number::kSubscriptOutOfRange);
  }
  EXPECT_EQ(data, Hex("61 62"));
  // The length is rejected before counting starts.
  EXPECT_EQ(host.polls, 0);
}

}  // namespace
}  // namespace skarnel::compress::testing
