/*
 * Runs texts through CompressString and DecompressString and compares the results with fixed
 * blocks or with the text itself. A compressed text is itself a string, so blocks are spelled in
 * hex and passed through TextOf. The poll comes from a PollRecorder local to the test, whose abort
 * flag stays off unless the test sets it.
 */
#include <gtest/gtest.h>

#include "he3_test_util.hpp"
#include "platform/codepage.hpp"
#include "skarnel/error.hpp"

namespace skarnel::compress::testing {
namespace {

String TextOf(const Bytes& bytes) {
  return platform::TextOfBytes(bytes);
}

TEST(He3String, CompressesTheTextsBytes) {
  PollRecorder host;
  EXPECT_EQ(CompressString(u"", host.poll), u"HE0\r");
  EXPECT_EQ(CompressString(u"zzzz", host.poll), u"HE0\rzzzz");
  // The checksum 60 is 61 xor 62 xor 63. Codes 10, 11 and 0 fill five bits, and so does the data,
  // hence 0D twice.
  EXPECT_EQ(CompressString(u"abc", host.poll),
            TextOf(Hex("48 45 33 0D 60 03 00 00 00 03 00 61 02 62 02 63 01 0D 0D")));
}

TEST(He3String, RoundTripsEveryByteValue) {
  Bytes bytes;
  for (int round = 0; round < 3; ++round) {
    // Even values come up four times in all and odd ones twice, so the counts are uneven.
    for (int v = 0; v < 256; ++v) bytes.push_back(static_cast<std::uint8_t>(v * (round + 1)));
  }
  const String text = TextOf(bytes) + u"\u20AC\u00A9 text";
  PollRecorder host;
  Integer status = 0;
  EXPECT_EQ(DecompressString(CompressString(text, host.poll), host.poll, status), text);
  EXPECT_EQ(status, 0);
}

TEST(He3String, ChecksumStatusAndErrorsPassThrough) {
  PollRecorder host;
  Integer status = 0;
  // With checksum 61 instead of 60 the text still comes back; only status tells.
  String block = TextOf(Hex("48 45 33 0D 61 03 00 00 00 03 00 61 02 62 02 63 01 0D 0D"));
  EXPECT_EQ(DecompressString(block, host.poll, status), u"abc");
  EXPECT_EQ(status, 5);
  try {
    DecompressString(u"", host.poll, status);
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), error_number::kSubscriptOutOfRange);
  }
  try {
    DecompressString(u"HE7\r", host.poll, status);
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.source(), u"HuffmanDecode()");
  }
}

TEST(He3String, AbortReturnsTheInputText) {
  PollRecorder host;
  host.abort = kTrue;
  Integer status = 0;
  EXPECT_EQ(CompressString(u"abc", host.poll), u"abc");
  const String block = TextOf(Hex("48 45 33 0D 60 03 00 00 00 03 00 61 02 62 02 63 01 0D 0D"));
  EXPECT_EQ(DecompressString(block, host.poll, status), block);
}

}  // namespace
}  // namespace skarnel::compress::testing
