/*
 * Runs the text entry points of the component against a host object whose hooks record cursor and
 * progress events. The string forms EncDataSym and DecDataSym come first: trimming, the filler for
 * empty texts, the order in which key and cse are checked, and the status left behind. The
 * in-place byte forms EncryptText and DecryptText are then held to the same results. Each result
 * is read from two places, the returned text or buffer and the status fields of the object.
 * Failures are provoked with bad keys, hand-sealed plaintexts and an abort flag set from the yield
 * hook.
 */
#include <gtest/gtest.h>

#include <random>

#include "component/text_entry.hpp"
#include "engine/status.hpp"
#include "platform/codepage.hpp"
#include "platform/errors.hpp"
#include "skarnel/error.hpp"
#include "text/armour.hpp"
#include "text/message.hpp"
#include "text_support.hpp"

namespace skarnel::text {
namespace {

using namespace testing;

// The entry turns this key down before any cipher work, so the refusal tests can pair it with any
// text or cse.
const String kRefusedKey = u"abcabc";

String Enc(RecordingHost& h, const String& text, const String& key = kKey,
           const String& pcc = kPcc) {
  return component::EncDataSym(h.obj, text, key, pcc);
}
String Dec(RecordingHost& h, const String& text, const String& key = kKey,
           const String& pcc = kPcc) {
  return component::DecDataSym(h.obj, text, key, pcc);
}

// The expected wording is looked up by code instead of being repeated here. The lookup is
// dereferenced, so the code must be one that has a message.
void ExpectStatus(const RecordingHost& h, Integer code) {
  EXPECT_EQ(h.obj.KesmoReturnValue, code);
  EXPECT_EQ(h.obj.KesmoReturnString, *engine::StatusMessage(code, u""));
}

TEST(TextEntry, RoundTripOfTheTrimmedTextResetsAStaleStatus) {
  RecordingHost h;
  h.obj.KesmoReturnValue = 13;
  h.obj.KesmoReturnString = u"stale";
  h.obj.ErrorDetail = u"stale";
  // Blanks, tabs, CR and LF go from both ends, while the CRLF between the two words must survive.
  const String message = Enc(h, u" \t\r\n  two\r\nlines \t\r\n");
  ExpectStatus(h, 0);
  EXPECT_TRUE(h.obj.ErrorDetail.empty());
  // Made stale once more, so that the zero seen below comes from the decode and not from the
  // encode before it.
  h.obj.KesmoReturnValue = 13;
  EXPECT_EQ(Dec(h, u"\r\n" + message + u"  "), u"two\r\nlines");
  ExpectStatus(h, 0);
  EXPECT_EQ(Dec(h, Enc(h, u"x", kKey, u""), kKey, u""), u"x");  // an empty PCC is accepted
}

TEST(TextEntry, AnEmptyTextTravelsAsTheFillerText) {
  RecordingHost h;
  for (const String& empty : {String(), String(u" \t\r\n")}) {
    const String message = Enc(h, empty);
    ExpectStatus(h, 0);
    // DecodeString sits below the entry and shows what really travelled: the filler, not an empty
    // text.
    EXPECT_EQ(component::DecodeString(h.obj, message, kKey, kPcc), kFillerText);
    // The same message reads differently by cse: under kArmourValid the filler becomes an empty
    // text again, under kArmourNone it is handed out as it stands.
    h.obj.cse = kArmourValid;
    EXPECT_EQ(Dec(h, message), u"");
    ExpectStatus(h, 0);
    h.obj.cse = kArmourNone;
    EXPECT_EQ(Dec(h, message), kFillerText);
  }
  // A real text equal to the filler cannot be told from an empty one, so it too decodes to
  // nothing.
  const String filler_message = Enc(h, String(kFillerText));
  h.obj.cse = kArmourValid;
  EXPECT_EQ(Dec(h, filler_message), u"");
}

TEST(TextEntry, ARefusedKeyWinsOverCseAndReturnsTheInput) {
  // On their own, 2, 3 and 4 give other outcomes (see the next test); getting kKeyRefused for them
  // shows that the key is checked first.
  for (Integer cse : {0, 1, 2, 3, 4}) {
    RecordingHost h;
    h.obj.cse = cse;
    EXPECT_EQ(Enc(h, u"  text ", kRefusedKey), u"  text ") << cse;
    ExpectStatus(h, engine::status::kKeyRefused);
    EXPECT_EQ(Dec(h, u" text\r\n", u"abcd"), u" text\r\n") << cse;
    ExpectStatus(h, engine::status::kKeyRefused);
    EXPECT_TRUE(h.events.empty()) << cse;  // the codec never ran
  }
}

TEST(TextEntry, CseSelectsTheCodecOrARefusal) {
  struct Case {
    Integer cse;
    Integer status;
  };
  // 2 and 3 are refusals that hand the input back with its blanks; 4 and -1 select nothing and
  // give an empty text with status 0.
  const Case cases[] = {
      {2, engine::status::kTextVersion}, {3, engine::status::kTextArmour}, {4, 0}, {-1, 0}};
  for (const Case& c : cases) {
    for (bool decrypt : {false, true}) {
      RecordingHost h;
      h.obj.cse = c.cse;
      h.obj.AbortKesmoRun = kTrue;  // the codec would clear it
      const String in = u" some text ";
      const String out = decrypt ? Dec(h, in) : Enc(h, in);
      EXPECT_EQ(out, c.status == 0 ? String() : in) << c.cse;
      ExpectStatus(h, c.status);
      EXPECT_EQ(h.obj.AbortKesmoRun, kTrue) << c.cse;
      EXPECT_TRUE(h.events.empty()) << c.cse;
    }
  }
}

TEST(TextEntry, RefusedMessagesReturnTheInputWithStatus33) {
  RecordingHost h;
  const String message = Enc(h, EnglishText(500));
  // The entry does not cut armour lines off. A sound message still wrapped in them is refused just
  // like one with a wrong key.
  const String armoured =
      String(kArmourHeader) + String(kArmourVersionLine) + message + String(kArmourFooter);
  struct Case {
    String text, key, pcc;
  };
  // The first key differs from kKey in the case of its last letter alone.
  const Case cases[] = {{message, u"Tr0ub4dor&3X", kPcc},
                        {message, kKey, u"another"},
                        {armoured, kKey, kPcc},
                        {u"plainly not a message", kKey, kPcc}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Dec(h, cases[i].text, cases[i].key, cases[i].pcc), cases[i].text) << "case " << i;
    ExpectStatus(h, engine::status::kTextRefused);
  }
}

TEST(TextEntry, ChecksumMismatchReturnsTheInputWithStatus5) {
  Bytes block = CompressedBytes(u"abracadabra abracadabra");
  ASSERT_EQ(block[2], '3');
  // Byte 4 belongs to the stored checksum and not to the coded data, so the block still
  // decompresses and just the comparison fails.
  block[4] ^= 1;
  const String message = SealMessage(PlaintextWith(32, block), kKey, kPcc);
  RecordingHost h;
  // The entry gives the message back here, whereas DecodeString hands out the decompressed text in
  // the same situation.
  EXPECT_EQ(Dec(h, message), message);
  ExpectStatus(h, engine::status::kChecksum);
}

TEST(TextEntry, AbortReturnsTheInput) {
  const String text = EnglishText(40000);
  RecordingHost h;
  const String message = Enc(h, text);
  // Set after the message is made, since it stops every later run at its first yield. The text
  // must be long enough to yield at least once each way.
  h.on_yield = [&h](int) { h.obj.AbortKesmoRun = kTrue; };
  EXPECT_EQ(Enc(h, text), text);
  ExpectStatus(h, engine::status::kEncodeAborted);
  EXPECT_EQ(Dec(h, message), message);
  ExpectStatus(h, engine::status::kDecodeAborted);
}

TEST(TextEntry, ErrorsPassThroughWithoutAMessage) {
  const Bytes not_a_block = {'n', 'o', 'p', 'e', '!'};
  const String message = SealMessage(PlaintextWith(32, not_a_block), kKey, kPcc);
  RecordingHost h;
  h.obj.KesmoReturnString = u"stale";
  // The error leaves the entry after the status was reset but before a new one was set, hence 0
  // and no stale text below.
  EXPECT_THROW(Dec(h, message), RuntimeError);
  EXPECT_EQ(h.obj.KesmoReturnValue, 0);
  EXPECT_EQ(h.obj.KesmoReturnString, u"");
}

TEST(TextEntry, HugeGarbageEndsInARefusalOrAnError) {
  std::mt19937 gen(5);
  const std::u16string_view alphabet =
      u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  String garbage(4 << 20, u'A');
  // The fixed seed of the generator makes the same garbage on every run.
  for (char16_t& c : garbage) c = alphabet[gen() % alphabet.size()];
  for (const String& input : {garbage, String(1 << 20, u'\u00E9')}) {
    RecordingHost h;
    try {
      EXPECT_EQ(Dec(h, input), input);
      ExpectStatus(h, engine::status::kTextRefused);
    } catch (const RuntimeError&) {
      // By chance garbage may pass the salt check and fail in the decompressor; the cursor must be
      // restored on that path as well.
      EXPECT_EQ(h.events.back(), "restore");
    }
  }
}

// The byte forms: the text's KeyBytes in, the message's characters out, and back; a body
// given as UTF-8 with characters outside ASCII among its lines decodes as its UTF-16 form.
TEST(TextEntryOverBytes, AgreesWithTheStringForms) {
  RecordingHost h;
  const String text = EnglishText(30000) + u" \u00E9t\u00E9 \u20AC";
  Bytes bytes = platform::KeyBytes(u" \r\n" + text + u"\t\n");
  EXPECT_EQ(component::EncryptText(h.obj, bytes, kKey, kPcc), 0);
  ExpectStatus(h, 0);
  // The message is plain ASCII, so widening byte by byte gives the string form.
  EXPECT_EQ(Dec(h, String(bytes.begin(), bytes.end())), text);

  String noisy = u"\u00E9 " + Enc(h, text);
  // The insertion is 3 UTF-16 units long, the emoji being a surrogate pair. A CRLF found at 62
  // moves to 65, and the next search starts at 66, past its CR, so it is not found twice.
  for (std::size_t at = 0; (at = noisy.find(u"\r\n", at)) != String::npos; at += 4) {
    noisy.insert(at, u"\u4E2D\U0001F600");
  }
  h.events.clear();
  EXPECT_EQ(Dec(h, noisy), text);
  const auto string_events = h.events;
  const std::string utf8 = platform::Utf8FromText(noisy);
  Bytes message(utf8.begin(), utf8.end());
  h.events.clear();
  EXPECT_EQ(component::DecryptText(h.obj, message, kKey, kPcc), 0);
  EXPECT_EQ(message, platform::KeyBytes(text));
  // Equal events mean that both forms move the cursor and report progress at the same steps.
  EXPECT_EQ(h.events, string_events);
}

TEST(TextEntryOverBytes, AnEmptyTextTravelsAsTheFillerText) {
  RecordingHost h;
  Bytes bytes = {' ', '\r', '\n'};
  ASSERT_EQ(component::EncryptText(h.obj, bytes, kKey, kPcc), 0);
  // Kept aside because each decryption overwrites its buffer.
  const Bytes message = bytes;
  h.obj.cse = kArmourValid;
  EXPECT_EQ(component::DecryptText(h.obj, bytes, kKey, kPcc), 0);
  EXPECT_TRUE(bytes.empty());
  bytes = message;
  h.obj.cse = kArmourNone;
  EXPECT_EQ(component::DecryptText(h.obj, bytes, kKey, kPcc), 0);
  EXPECT_EQ(bytes, Bytes(kFillerText.begin(), kFillerText.end()));
}

// Every refusal and abort gives the string form's status and message, and an empty buffer.
TEST(TextEntryOverBytes, FailuresLeaveTheBufferEmpty) {
  Bytes block = CompressedBytes(u"abracadabra abracadabra");
  block[4] ^= 1;
  const String bad_checksum = SealMessage(PlaintextWith(32, block), kKey, kPcc);
  RecordingHost sealer;
  const String text = EnglishText(40000);
  const String message = Enc(sealer, text);
  struct Case {
    bool decrypt;
    Integer cse;
    String key;
    String input;
    bool abort;
  };
  // The cases cover the key, cse, garbage, checksum and abort outcomes; cse 4 has status 0 and
  // still must empty the buffer.
  const Case cases[] = {
      {false, 0, kRefusedKey, u"text", false}, {true, 0, kRefusedKey, message, false},
      {false, 2, kKey, u"text", false},        {true, 3, kKey, message, false},
      {false, 4, kKey, u"text", false},        {true, 0, kKey, u"plainly no message", false},
      {true, 1, kKey, bad_checksum, false},    {false, 0, kKey, text, true},
      {true, 0, kKey, message, true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // Two fresh hosts per case, so the event lists compare one run with one run.
    RecordingHost by_string, by_bytes;
    for (RecordingHost* h : {&by_string, &by_bytes}) {
      h->obj.cse = c.cse;
      if (c.abort) h->on_yield = [h](int) { h->obj.AbortKesmoRun = kTrue; };
    }
    (c.decrypt ? Dec : Enc)(by_string, c.input, c.key, kPcc);
    Bytes bytes = platform::KeyBytes(c.input);
    const Integer status = (c.decrypt ? component::DecryptText : component::EncryptText)(
        by_bytes.obj, bytes, c.key, kPcc);
    EXPECT_EQ(status, by_string.obj.KesmoReturnValue) << "case " << i;
    EXPECT_EQ(by_bytes.obj.KesmoReturnString, by_string.obj.KesmoReturnString) << "case " << i;
    EXPECT_EQ(by_bytes.events, by_string.events) << "case " << i;
    // On a refusal the string form returns its input; the byte form must not leave that input in
    // the buffer.
    EXPECT_TRUE(bytes.empty()) << "case " << i;
  }
}

}  // namespace
}  // namespace skarnel::text
