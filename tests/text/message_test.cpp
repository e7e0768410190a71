/*
 * Tests EncodeString and DecodeString, the codec beneath the trimming and refusing entry. A text
 * is turned into code page bytes, compressed, set between a random salt and a two-byte trailer,
 * encrypted and written as Base64 lines; decoding goes back through the same stages. Ordinary
 * round trips come first, then hand-made plaintexts sealed with the real cipher, which reach
 * checks that no encoded message would trip. Failures here give an empty text and a number in
 * KesmoReturnValue, and the recorded events show that the cursor is restored on each way out.
 */
#include "text/message.hpp"
#include "component/text_entry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/status.hpp"
#include "skarnel/error.hpp"
#include "text_support.hpp"

namespace skarnel::text {
namespace {

using namespace testing;

String Encode(RecordingHost& h, const String& text, const String& key = kKey,
              const String& pcc = kPcc) {
  return component::EncodeString(h.obj, text, key, pcc);
}
String Decode(RecordingHost& h, const String& message, const String& key = kKey,
              const String& pcc = kPcc) {
  return component::DecodeString(h.obj, message, key, pcc);
}

// Every byte value's character, so that the text carries all 256 bytes.
String AllCodePageCharacters() {
  // Goes through CharOfByte because the characters of the upper half are not simply the byte
  // values.
  String out;
  for (int b = 0; b < 256; ++b) out += platform::CharOfByte(static_cast<std::uint8_t>(b));
  return out;
}

TEST(TextMessage, RoundTripsTextsOfManySizes) {
  RecordingHost h;
  // Sizes on both sides of 5000 are included, and each size is its own seed, so the texts differ
  // in content too.
  for (std::size_t n : {0, 1, 2, 3, 17, 100, 1000, 4999, 5000, 5001, 20000, 100000}) {
    const String text = EnglishText(n, static_cast<unsigned>(n));
    const String message = Encode(h, text);
    EXPECT_EQ(Decode(h, message), text) << n;
    EXPECT_EQ(h.obj.KesmoReturnValue, 0) << n;
  }
  const String all = AllCodePageCharacters();
  EXPECT_EQ(Decode(h, Encode(h, all + all + u"tail")), all + all + u"tail");
}

TEST(TextMessage, TravelsInTheEightBitCodePage) {
  RecordingHost h;
  EXPECT_EQ(Decode(h, Encode(h, u"Café à 5 € © ™ œ")), u"Café à 5 € © ™ œ");
  // A character without a place in the code page is lost on encoding and becomes one question
  // mark, so the two ideographs give two.
  EXPECT_EQ(Decode(h, Encode(h, u"Ωmega 漢字 ok")), u"?mega ?? ok");
}

TEST(TextMessage, LayoutIsSaltBlockTrailerInLinesOfSixty) {
  RecordingHost h;
  const String text = EnglishText(700);
  const String message = Encode(h, text);

  std::size_t start = 0, lines = 0;
  // Each full line is 60 characters, and start then skips the 2 of the CRLF. The last line has no
  // CRLF, so it is measured after the loop.
  for (std::size_t crlf; (crlf = message.find(u"\r\n", start)) != String::npos; ++lines) {
    EXPECT_EQ(crlf - start, 60u);
    start = crlf + 2;
  }
  EXPECT_GT(lines, 0u);
  EXPECT_LE(message.size() - start, 60u);

  const Bytes plain = OpenMessage(message, kKey, kPcc);
  // The first salt byte holds the salt's own length. With 32, the block starts at index 32 and the
  // trailer repeats bytes 30 and 31.
  const std::size_t salt = plain[0];
  ASSERT_GE(salt, 32u);
  // Stops the test before the iterators below could cross: salt and trailer must fit in the
  // plaintext.
  ASSERT_LE(salt + 2, plain.size());
  EXPECT_EQ(plain[plain.size() - 2], plain[salt - 2]);
  EXPECT_EQ(plain[plain.size() - 1], plain[salt - 1]);
  EXPECT_EQ(Bytes(plain.begin() + salt, plain.end() - 2), CompressedBytes(text));
}

TEST(TextMessage, EveryCallHasAFreshSalt) {
  RecordingHost h;
  const String first = Encode(h, u"same text"), second = Encode(h, u"same text");
  EXPECT_NE(first, second);
  // Comparing the decrypted forms shows that the difference lies in the plaintext itself, not just
  // in its encryption.
  EXPECT_NE(OpenMessage(first, kKey, kPcc), OpenMessage(second, kKey, kPcc));
  EXPECT_EQ(Decode(h, first), u"same text");
  EXPECT_EQ(Decode(h, second), u"same text");
  // Even an empty text has 32 salt bytes and 2 of trailer: 34 bytes make 12 Base64 groups, or 48
  // characters.
  EXPECT_GE(Encode(h, u"").size(), 48u);
}

TEST(TextMessage, WrongKeyOrSecondKeyStringIsRefused) {
  RecordingHost h;
  const String message = Encode(h, EnglishText(300));
  // A marker: DecodeString reports by number and leaves the wording to its caller.
  h.obj.KesmoReturnString = u"left alone";
  struct Case {
    String key, pcc;
  };
  // Near misses: one letter in another case in either string, then no second string.
  const Case cases[] = {{u"Tr0ub4dor&3y", kPcc}, {kKey, u"second key strinG"}, {kKey, u""}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Cleared each time, so that a refusal left from the case before cannot pass for this one.
    h.obj.KesmoReturnValue = 0;
    EXPECT_EQ(Decode(h, message, cases[i].key, cases[i].pcc), u"") << "case " << i;
    EXPECT_EQ(h.obj.KesmoReturnValue, engine::status::kTextRefused) << "case " << i;
  }
  EXPECT_EQ(h.obj.KesmoReturnString, u"left alone");
}

TEST(TextMessage, RefusesPlaintextsThatFailTheSaltAndTrailerChecks) {
  const Bytes block = CompressedBytes(u"hi");
  Bytes trailer_off = PlaintextWith(32, block);
  // Breaks the match between the last trailer byte and the last salt byte.
  trailer_off.back() ^= 1;
  Bytes salt_too_long = PlaintextWith(32, block);
  // With this length one byte is left after the salt, too few for the two-byte trailer.
  salt_too_long[0] = static_cast<std::uint8_t>(salt_too_long.size() - 1);
  Bytes first_byte_1 = PlaintextWith(32, block);
  // A salt of one byte has no last two bytes to compare with the trailer, so lengths 0 and 1 are
  // refused outright.
  first_byte_1[0] = 1;
  Bytes first_byte_0 = PlaintextWith(32, block);
  first_byte_0[0] = 0;
  // A salt that claims the whole text, or all of it but one byte, matches its own trailer.
  const Bytes cases[] = {trailer_off,  salt_too_long, first_byte_1,
                         first_byte_0, {4, 4, 4, 4},  {3, 9, 9, 9},
                         {2, 2},       {7},           {}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    RecordingHost h;
    h.obj.KesmoReturnValue = 0;
    EXPECT_EQ(Decode(h, SealMessage(cases[i], kKey, kPcc)), u"") << "case " << i;
    EXPECT_EQ(h.obj.KesmoReturnValue, engine::status::kTextRefused) << "case " << i;
    // A refusal, too, must end with the cursor restored.
    EXPECT_EQ(h.events.back(), "restore") << "case " << i;
  }
  RecordingHost h;
  EXPECT_EQ(Decode(h, u"QQ"), u"");  // fewer than four Base64 characters
  EXPECT_EQ(h.obj.KesmoReturnValue, engine::status::kTextRefused);
}

TEST(TextMessage, AnySaltOfAtLeastTwoBytesIsAccepted) {
  RecordingHost h;
  // The helper makes the salt {2, 37} and the trailer 2, 37. Encoding writes at least 32 salt
  // bytes, but decoding asks for no more than 2.
  EXPECT_EQ(Decode(h, SealMessage(PlaintextWith(2, CompressedBytes(u"hi")), kKey, kPcc)), u"hi");
  EXPECT_EQ(h.obj.KesmoReturnValue, 0);
}

TEST(TextMessage, ChecksumMismatchReturnsTheTextWithStatus5) {
  Bytes block = CompressedBytes(u"abracadabra abracadabra");
  ASSERT_EQ(block[2], '3');  // the coded form, which carries a checksum
  // Alters the stored checksum and not the coded data, so the right text still comes out, together
  // with the error number.
  block[4] ^= 0x5A;
  RecordingHost h;
  EXPECT_EQ(Decode(h, SealMessage(PlaintextWith(40, block), kKey, kPcc)),
            u"abracadabra abracadabra");
  EXPECT_EQ(h.obj.KesmoReturnValue, engine::status::kChecksum);
}

TEST(TextMessage, DecompressorErrorsPassThroughWithTheCursorRestored) {
  RecordingHost h;
  h.obj.KesmoReturnValue = 0;
  // Salt and trailer around these bytes are in order, so the decode gets as far as the
  // decompressor, which throws.
  const Bytes not_a_block = {'n', 'o', 't', ' ', 'H', 'E', '3'};
  EXPECT_THROW(Decode(h, SealMessage(PlaintextWith(32, not_a_block), kKey, kPcc)), RuntimeError);
  EXPECT_EQ(h.events.back(), "restore");
  // An exception is not a status: the number stays as the test set it.
  EXPECT_EQ(h.obj.KesmoReturnValue, 0);
  // An empty block between salt and trailer is no block either.
  EXPECT_THROW(Decode(h, SealMessage(PlaintextWith(32, {}), kKey, kPcc)), RuntimeError);
}

// Garbage, truncated and altered messages: refused with 33 or stopped by a run-time error.
TEST(TextMessage, DamagedOrGarbageInputNeverPasses) {
  RecordingHost h;
  const String text = EnglishText(2000);
  const String message = Encode(h, text);
  std::vector<String> inputs = {u"AA==", u"AAAA", u"Hello, this is not a message at all.",
                                String(100000, u'-'), String(9999, u'A')};
  // Cuts at every 97th character, from the empty message upwards, end inside lines, groups and
  // line breaks alike.
  for (std::size_t cut = 0; cut < message.size(); cut += 97)
    inputs.push_back(message.substr(0, cut));
  std::mt19937 gen(11);
  for (int k = 0; k < 40; ++k) {
    String altered = message;
    char16_t& c = altered[gen() % altered.size()];
    // An A becomes B and anything else becomes A, so each copy differs in one place. Where a line
    // break is hit, an extra Base64 character shifts all that follows.
    c = (c == u'A') ? u'B' : u'A';
    if (altered != message) inputs.push_back(altered);
  }
  const std::u16string_view alphabet =
      u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/= \r\n";
  for (int k = 0; k < 100; ++k) {
    // Lengths run from 0 to 2999, with padding signs and line breaks in odd places.
    String garbage(gen() % 3000, u' ');
    for (char16_t& c : garbage) c = alphabet[gen() % alphabet.size()];
    inputs.push_back(garbage);
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    h.obj.KesmoReturnValue = 0;
    try {
      const String out = Decode(h, inputs[i]);
      // Nothing checks the salt: a change there (or in bits that the padding drops) leaves
      // the text as it was. Any other damage is refused.
      if (out == text && h.obj.KesmoReturnValue == 0) continue;
      EXPECT_EQ(out, u"") << "input " << i;
      EXPECT_EQ(h.obj.KesmoReturnValue, engine::status::kTextRefused) << "input " << i;
    } catch (const RuntimeError&) {
      EXPECT_EQ(h.events.back(), "restore") << "input " << i;
    }
  }
}

TEST(TextMessage, AbortAtTheFirstOrLastYieldOfEachDirection) {
  const String text = EnglishText(60000);
  RecordingHost clean;
  const String message = Encode(clean, text);
  // An undisturbed run counts the yields, which tells the loop below the number of the last one.
  const int encode_yields = clean.yields;
  // Counted from zero again, as the hook adds up over both directions.
  clean.yields = 0;
  ASSERT_EQ(Decode(clean, message), text);
  const int decode_yields = clean.yields;

  for (bool at_last : {false, true}) {
    RecordingHost enc;
    // Yields are numbered from 1. An abort at the very last one, when the work is nearly done,
    // must still throw the result away.
    enc.AbortAtYield(at_last ? encode_yields : 1);
    EXPECT_EQ(Encode(enc, text), u"") << at_last;
    EXPECT_EQ(enc.obj.KesmoReturnValue, engine::status::kEncodeAborted);
    // The two directions close in opposite order: encoding restores the cursor and then reports 0,
    // decoding reports 0 first.
    EXPECT_EQ(std::vector<std::string>(enc.events.end() - 2, enc.events.end()),
              (std::vector<std::string>{"restore", "p0"}));

    RecordingHost dec;
    dec.AbortAtYield(at_last ? decode_yields : 1);
    EXPECT_EQ(Decode(dec, message), u"") << at_last;
    EXPECT_EQ(dec.obj.KesmoReturnValue, engine::status::kDecodeAborted);
    EXPECT_EQ(std::vector<std::string>(dec.events.end() - 2, dec.events.end()),
              (std::vector<std::string>{"p0", "restore"}));
  }
}

TEST(TextMessage, AStaleAbortFlagIsClearedAtTheStart) {
  RecordingHost h;
  // Left set, the flag would stop the run at its first check. A caller therefore cannot abort a
  // run before it starts, just from a hook during it.
  h.obj.AbortKesmoRun = kTrue;
  const String message = Encode(h, EnglishText(20000));
  EXPECT_EQ(h.obj.KesmoReturnValue, 0);
  h.obj.AbortKesmoRun = kTrue;
  EXPECT_EQ(Decode(h, message), EnglishText(20000));
  EXPECT_EQ(h.obj.KesmoReturnValue, 0);
}

TEST(TextMessage, CursorAndProgressAtTheEnds) {
  RecordingHost h;
  const String text = EnglishText(30000);
  const String message = Encode(h, text);
  EXPECT_EQ(h.events.front(), "busy");
  EXPECT_EQ(std::vector<std::string>(h.events.end() - 2, h.events.end()),
            (std::vector<std::string>{"restore", "p0"}));

  // Drops the events of the encode, so front and the counts below speak of the decode alone.
  h.events.clear();
  h.obj.LastProgress = 77;  // reset by the decode, so its first poll (0) reports nothing
  h.obj.KesmoReturnValue = 7;
  ASSERT_EQ(Decode(h, message), text);
  EXPECT_EQ(h.obj.KesmoReturnValue, 7);  // left as it was
  EXPECT_EQ(h.events.front(), "busy");
  EXPECT_EQ(std::vector<std::string>(h.events.end() - 2, h.events.end()),
            (std::vector<std::string>{"p0", "restore"}));
  EXPECT_EQ(std::count(h.events.begin(), h.events.end(), "p0"), 1);
  // Restored once decrypted, before the decompression, and again at the end.
  EXPECT_EQ(std::count(h.events.begin(), h.events.end(), "restore"), 2);
}

}  // namespace
}  // namespace skarnel::text
