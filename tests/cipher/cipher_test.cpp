// The key schedule and the byte transform: known answers first, then the fast loops against
// the plain transcription over many keys, lengths and states, then the properties.
#include "cipher/cipher.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cipher/reference.hpp"
#include "platform/codepage.hpp"
#include "skarnel/error.hpp"

namespace skarnel::cipher {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Lets the reference start from any state the fast code is in, including ones that no successful
// SetKey gives, and gives ExpectSame a common form to compare.
reference::State ToReference(const CipherState& s) {
  reference::State r;
  for (unsigned k = 0; k < kSize1; ++k) r.perm1[k] = s.perm1[k];
  for (unsigned k = 0; k < kSize2; ++k) r.perm2[k] = s.perm2[k];
  for (unsigned k = 0; k < kSize3; ++k) r.perm3[k] = s.perm3[k];
  r.i1 = s.i1, r.j1 = s.j1, r.i2 = s.i2, r.j2 = s.j2, r.i3 = s.i3, r.j3 = s.j3;
  r.feedback = s.feedback;
  return r;
}

// Compares the tables one by one so that a failure names the table, then the six counters and the
// feedback in one list. Equal output alone would not do: a wrong counter may show only in later
// bytes.
void ExpectSame(const CipherState& s, const reference::State& r) {
  const reference::State got = ToReference(s);
  EXPECT_EQ(got.perm1, r.perm1);
  EXPECT_EQ(got.perm2, r.perm2);
  EXPECT_EQ(got.perm3, r.perm3);
  EXPECT_EQ((std::vector<int>{got.i1, got.j1, got.i2, got.j2, got.i3, got.j3, got.feedback}),
            (std::vector<int>{r.i1, r.j1, r.i2, r.j2, r.i3, r.j3, r.feedback}));
}

// The pcc defaults to an empty one here, so a test that names only a key runs SetKey without any
// pcc characters.
CipherState Keyed(std::u16string_view key, std::u16string_view pcc = {}) {
  CipherState s;
  SetKey(s, key, pcc);
  return s;
}

// Wraps after 255: element 256 is 0 again, so the 3000 bytes used below repeat the full byte
// range.
Bytes Counting(std::size_t n) {
  Bytes b(n);
  for (std::size_t k = 0; k < n; ++k) b[k] = static_cast<std::uint8_t>(k);
  return b;
}

// Draws from the caller's generator and advances it. Adding or reordering draws in a test
// therefore changes the data of all later steps in it.
Bytes RandomBytes(std::mt19937& rng, std::size_t n) {
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(rng());
  return b;
}

// About one character in eight lies between 0x100 and 0x20FF, to exercise the replacement of
// characters outside the code page; the others are 0 to 255, so embedded zero characters occur
// too.
String RandomText(std::mt19937& rng, std::size_t n) {
  String s(n, u'\0');
  for (auto& c : s) {
    const unsigned r = rng() % 8;
    c = r == 0 ? static_cast<char16_t>(0x100 + rng() % 0x2000)  // mostly outside the code page
               : static_cast<char16_t>(rng() % 256);
  }
  return s;
}

// ---- Known answers (from the plain transcription). ----

struct KnownAnswer {
  const char16_t* key;
  const char16_t* pcc;
  std::vector<int> perm1, perm2, perm3;  // entries 0 to 7 after SetKey
  Bytes cipher;                          // of the bytes 0 to 31
  Bytes keystream;                       // NextKeyByte with the feedback left at 0
};

// In both rows cipher and keystream share their first byte, as plain byte 0 is 0 and the feedback
// starts at 0. They part from the second on: in the first row 0xC5 is not 0x74 xor 1, because the
// cipher has fed 0x55 back by then. The second key has characters above 0x7F and no pcc, so it
// also pins the code page conversion.
const KnownAnswer kAnswers[] = {
    {u"Skarnel test key",
     u"PCC 7",
     {83, 312, 290, 435, 244, 109, 278, 317},
     {23, 5, 199, 77, 85, 148, 89, 15},
     {94, 85, 12, 11, 171, 153, 27, 35},
     {0x55, 0xC5, 0xFF, 0x47, 0xE3, 0x1A, 0xC3, 0xE0, 0x8B, 0x9C, 0x84,
      0xBB, 0x20, 0x53, 0x3C, 0x2D, 0x18, 0x45, 0x12, 0x72, 0x0E, 0x81,
      0xC4, 0x0D, 0x05, 0x62, 0xBB, 0xF4, 0x2E, 0x89, 0xDD, 0x20},
     {0x55, 0x74, 0xC1, 0x09, 0x06, 0xA2, 0x14, 0x6C, 0xC9, 0x15, 0x7C, 0xC9, 0xBF, 0x30, 0x07,
      0x85}},
    {u"cl\u00e9 \u20acuro",
     u"",
     {99, 208, 443, 241, 317, 283, 389, 88},
     {117, 87, 53, 162, 27, 30, 151, 235},
     {46, 161, 101, 145, 158, 31, 92, 143},
     {0x42, 0x24, 0x35, 0x0B, 0xBA, 0xA5, 0xFE, 0x76, 0xA2, 0xD5, 0x81,
      0xD1, 0x0F, 0xC5, 0x01, 0xEF, 0xC4, 0x6A, 0x1D, 0xD6, 0xF6, 0x14,
      0xE7, 0xC5, 0x12, 0x18, 0xB4, 0x40, 0x90, 0xCF, 0x2B, 0x8A},
     {0x42, 0x65, 0xBC, 0xB5, 0xDE, 0x7B, 0x16, 0x4C, 0xBA, 0xD0, 0x55, 0xA7, 0x1A, 0xE4, 0x18,
      0x78}},
};

TEST(KnownAnswers, KeySchedule) {
  for (const KnownAnswer& ka : kAnswers) {
    const CipherState s = Keyed(ka.key, ka.pcc);
    for (unsigned k = 0; k < 8; ++k) {
      EXPECT_EQ(s.perm1[k], ka.perm1[k]) << k;
      EXPECT_EQ(s.perm2[k], ka.perm2[k]) << k;
      EXPECT_EQ(s.perm3[k], ka.perm3[k]) << k;
    }
    // The OR of the seven values is 0 just when each of them is 0: a keyed state starts with its
    // counters and feedback cleared.
    EXPECT_EQ(s.i1 | s.j1 | s.i2 | s.j2 | s.i3 | s.j3 | s.feedback, 0);
  }
}

TEST(KnownAnswers, CiphertextAndRoundTrip) {
  for (const KnownAnswer& ka : kAnswers) {
    CipherState s = Keyed(ka.key, ka.pcc);
    Bytes data = Counting(32);
    for (auto& b : data) b = EncryptByte(s, b);
    EXPECT_EQ(data, ka.cipher);
    // The feedback after encrypting is the ciphertext byte, not the plain one; decryption can
    // follow it because it reads the same byte as input.
    EXPECT_EQ(s.feedback, ka.cipher.back());

    // The same through the run loops, in place and apart.
    s = Keyed(ka.key, ka.pcc);
    data = Counting(32);
    EncryptRun(s, data.data(), data.size());
    EXPECT_EQ(data, ka.cipher);

    // Each pass needs a freshly keyed state, since the one before moved the counters and the
    // feedback. `data` keeps the ciphertext because this decryption writes elsewhere; the
    // byte-wise pass below then uses it up.
    s = Keyed(ka.key, ka.pcc);
    Bytes plain(32);
    DecryptRun(s, data.data(), plain.data(), data.size());
    EXPECT_EQ(plain, Counting(32));
    s = Keyed(ka.key, ka.pcc);
    for (auto& b : data) b = DecryptByte(s, b);
    EXPECT_EQ(data, Counting(32));
  }
}

TEST(KnownAnswers, Keystream) {
  for (const KnownAnswer& ka : kAnswers) {
    CipherState s = Keyed(ka.key, ka.pcc);
    Bytes ks;
    // With the feedback fixed at 0, this sequence depends on the tables and counters alone, so a
    // mismatch here points at the stepping and not at the feedback.
    for (int k = 0; k < 16; ++k) ks.push_back(NextKeyByte(s));
    EXPECT_EQ(ks, ka.keystream);
    EXPECT_EQ(s.feedback, 0);  // NextKeyByte reads the feedback, never writes it
  }
}

// ---- The fast loops against the transcription. ----

TEST(Oracle, SetKeyOverManyKeys) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 300; ++trial) {
    // The first 200 trials use keys of 1 to 40 characters, the last 100 up to 600, which goes past
    // the 463 that SetKey uses. The length is at least 1 because an empty key raises an error.
    const std::size_t key_len = 1 + rng() % (trial < 200 ? 40 : 600);
    const String key = RandomText(rng, key_len);
    // 0 to 39 characters, so both sides of the 23-character limit of the pcc occur.
    const String pcc = RandomText(rng, rng() % 40);
    reference::State r;
    reference::SetKey(r, key, pcc);
    SCOPED_TRACE(trial);
    ExpectSame(Keyed(key, pcc), r);
  }
}

// Runs of every length that matters to the loops (the short paths, the thresholds of the
// encrypting copy and the decrypting pipeline, the wraps of the counters, several thousand),
// in place and apart, checked byte for byte and state for state.
TEST(Oracle, RunsOverManyKeysAndLengths) {
  std::mt19937 rng(11);
  const std::size_t lengths[] = {0,   1,   2,   3,   4,   5,   7,   127,  128,  129,  180,
                                 181, 182, 250, 251, 462, 463, 464, 1000, 4999, 5000, 12345};
  for (int trial = 0; trial < 12; ++trial) {
    const String key = RandomText(rng, 1 + rng() % 100);
    const String pcc = RandomText(rng, rng() % 30);
    // One state pair serves all lengths of a trial without being keyed again. Each run so starts
    // at the counters the earlier ones left, and the loops meet their wraps at varying offsets.
    CipherState fast = Keyed(key, pcc);
    reference::State ref;
    reference::SetKey(ref, key, pcc);
    for (std::size_t n : lengths) {
      SCOPED_TRACE(testing::Message() << "trial " << trial << " length " << n);
      const Bytes plain = RandomBytes(rng, n);

      Bytes expected = plain;
      for (auto& b : expected) b = reference::EncryptByte(ref, b);
      Bytes got = plain;
      EncryptRun(fast, got.data(), got.size());
      EXPECT_EQ(got, expected);
      ExpectSame(fast, ref);

      // Decrypt a random buffer: apart, in place, and shifted to the front of its buffer.
      const Bytes cipher = RandomBytes(rng, n);
      // The input is random and not the output of the encryption above: any bytes can be
      // decrypted, and the two implementations need only agree on the result.
      expected = cipher;
      for (auto& b : expected) b = reference::DecryptByte(ref, b);
      Bytes out(n);
      // Twelve trials give four to each of the three buffer arrangements.
      const int how = trial % 3;
      if (how == 0) {
        DecryptRun(fast, cipher.data(), out.data(), n);
      } else if (how == 1) {
        out = cipher;
        DecryptRun(fast, out.data(), out.data(), n);
      } else {
        // Source and destination overlap once n exceeds 9, with the destination 9 bytes ahead of
        // the source. Writing output k overwrites input k - 9, which must have been read by then;
        // a loop that stores ahead of its reads by more than that would corrupt its own input.
        Bytes buffer(n + 9, 0xEE);
        std::copy(cipher.begin(), cipher.end(), buffer.begin() + 9);
        DecryptRun(fast, buffer.data() + 9, buffer.data(), n);
        std::copy(buffer.begin(), buffer.begin() + n, out.begin());
      }
      EXPECT_EQ(out, expected);
      ExpectSame(fast, ref);
    }
  }
}

// Single bytes of both directions and keystream bytes mixed with runs on one state.
TEST(Oracle, MixedOperations) {
  std::mt19937 rng(13);
  CipherState fast = Keyed(u"mixed operations", u"x");
  reference::State ref;
  reference::SetKey(ref, u"mixed operations", u"x");
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    // Drawn on each step, even for the cases that do not use it, so the sequence of draws before
    // the switch is the same for all cases.
    const std::uint8_t b = static_cast<std::uint8_t>(rng());
    switch (rng() % 5) {
      case 0:
        EXPECT_EQ(EncryptByte(fast, b), reference::EncryptByte(ref, b));
        break;
      case 1:
        EXPECT_EQ(DecryptByte(fast, b), reference::DecryptByte(ref, b));
        break;
      case 2:
        // The reference takes the feedback as an argument, while NextKeyByte takes it from its
        // state. Here it is usually not 0, unlike in the keystream test above.
        EXPECT_EQ(NextKeyByte(fast), reference::NextKeyByte(ref, ref.feedback));
        break;
      case 3: {
        // `expected` is copied from `data` in the same declaration, so the order of the two
        // matters. Length 0 can occur and must leave the state alone.
        Bytes data = RandomBytes(rng, rng() % 300), expected = data;
        for (auto& x : expected) x = reference::EncryptByte(ref, x);
        EncryptRun(fast, data.data(), data.size());
        EXPECT_EQ(data, expected);
        break;
      }
      default: {
        Bytes data = RandomBytes(rng, rng() % 300), expected = data;
        for (auto& x : expected) x = reference::DecryptByte(ref, x);
        DecryptRun(fast, data.data(), data.data(), data.size());
        EXPECT_EQ(data, expected);
        break;
      }
    }
    // Comparing after each step names the first operation that goes wrong, before its error
    // spreads through the later ones.
    ExpectSame(fast, ref);
  }
}

// The states that are neither keyed nor new: after a failed SetKey the tables can be the
// identity, a permutation or all zero side by side.
TEST(Oracle, PartlyRebuiltStates) {
  CipherState fresh;
  EXPECT_THROW(SetKey(fresh, u"", u"pcc"), RuntimeError);  // Perm1 identity, the rest zero
  CipherState keyed = Keyed(u"first key");
  // 40000 characters exceed the limit of 32767, so SetKey stops after rebuilding Perm1 and Perm2
  // for the second key. Perm3 still belongs to the first key.
  EXPECT_THROW(SetKey(keyed, u"second key", String(40000, u'p')), RuntimeError);
  // `start` is a copy, so the runs below do not alter the two prepared states. The reference takes
  // over the same contents, as it cannot be keyed into them.
  for (CipherState start : {fresh, keyed}) {
    reference::State ref = ToReference(start);
    std::mt19937 rng(17);
    for (std::size_t n : {1u, 3u, 200u, 3000u}) {
      Bytes data = RandomBytes(rng, n), expected = data;
      for (auto& x : expected) x = reference::EncryptByte(ref, x);
      EncryptRun(start, data.data(), n);
      EXPECT_EQ(data, expected);
      // This is no round trip: decryption goes on from the state the encryption left, so the
      // result is not the plain data and is checked against the reference alone.
      expected = data;
      for (auto& x : expected) x = reference::DecryptByte(ref, x);
      DecryptRun(start, data.data(), data.data(), n);
      EXPECT_EQ(data, expected);
      ExpectSame(start, ref);
    }
  }
}

// ---- Properties. ----

TEST(Keystream, FreshStateIsZero) {
  // Key bytes stay 0 even when the feedback does not: the 3000 bytes pass through it, and the last
  // one, 2999 mod 256 = 183, is still there when decryption starts. A never keyed object therefore
  // copies its input.
  CipherState s;
  for (int k = 0; k < 1000; ++k) ASSERT_EQ(NextKeyByte(s), 0) << k;
  Bytes data = Counting(3000);
  EncryptRun(s, data.data(), data.size());
  EXPECT_EQ(data, Counting(3000));
  DecryptRun(s, data.data(), data.data(), data.size());
  EXPECT_EQ(data, Counting(3000));
  EXPECT_EQ(EncryptByte(s, 0x5A), 0x5A);
}

TEST(Keystream, RoundTripsUnderSeveralKeys) {
  std::mt19937 rng(19);
  const Bytes plain = RandomBytes(rng, 20000);
  for (const char16_t* key : {u"k", u"short", u"a somewhat longer key with spaces",
                              u"\u00e9\u00e8\u00ea\u00eb\u20ac\u00a9", u"0123456789abcdef"}) {
    // Covers no pcc, a short one, and one beyond the 23 characters that SetKey uses.
    for (const char16_t* pcc : {u"", u"pcc", u"a pcc of more than twenty-three characters"}) {
      CipherState s = Keyed(key, pcc);
      Bytes data = plain;
      EncryptRun(s, data.data(), data.size());
      EXPECT_NE(data, plain);
      // Decryption must begin at the keyed starting state; the state left by EncryptRun would give
      // another keystream.
      s = Keyed(key, pcc);
      DecryptRun(s, data.data(), data.data(), data.size());
      EXPECT_EQ(data, plain);
    }
  }
}

TEST(Keystream, SameKeySameCiphertextOtherKeyOther) {
  // The third key differs from the others in its last character alone, so this also shows that a
  // small change of the key reaches the output.
  const Bytes plain = Counting(256);
  Bytes a = plain, b = plain, c = plain;
  CipherState s1 = Keyed(u"same key"), s2 = Keyed(u"same key"), s3 = Keyed(u"same kez");
  EncryptRun(s1, a.data(), a.size());
  EncryptRun(s2, b.data(), b.size());
  EncryptRun(s3, c.data(), c.size());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

// One changed ciphertext byte: the bytes before it decrypt as before, the byte itself is
// off by the change, and the rest is garbled through the feedback.
TEST(Keystream, FeedbackPropagatesChanges) {
  std::mt19937 rng(23);
  const Bytes plain = RandomBytes(rng, 4000);
  Bytes cipher = plain;
  CipherState s = Keyed(u"feedback key", u"f");
  EncryptRun(s, cipher.data(), cipher.size());
  // The last position, 3998, leaves a single byte after the change; there the bound below is 1 * 9
  // / 10 = 0 in integer division, so a chance match cannot fail the test. At 0 it is 3999 * 9 / 10
  // = 3599.
  for (std::size_t at : {0u, 1u, 1000u, 3998u}) {
    Bytes changed = cipher;
    changed[at] ^= 0x10;
    s = Keyed(u"feedback key", u"f");
    DecryptRun(s, changed.data(), changed.data(), changed.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + at, changed.begin())) << at;
    // The key byte for a position depends on earlier ciphertext but not on the byte itself, so
    // flipping a bit flips the same bit of the plain text.
    EXPECT_EQ(changed[at], plain[at] ^ 0x10) << at;
    std::size_t differing = 0;
    for (std::size_t k = at + 1; k < plain.size(); ++k) differing += changed[k] != plain[k];
    // The rest is a fresh keystream: nearly every byte differs (255 in 256 on average).
    EXPECT_GE(differing + 1, (plain.size() - at - 1) * 9 / 10) << at;
  }

  // A changed plaintext byte changes the ciphertext from the byte after it on.
  Bytes other = plain;
  // Byte 500 itself changes too, by the same bit, so the comparisons below stop before it and
  // resume at 501. Of the 3499 bytes that follow, at least 3149 have to differ.
  other[500] ^= 1;
  s = Keyed(u"feedback key", u"f");
  EncryptRun(s, other.data(), other.size());
  EXPECT_TRUE(std::equal(cipher.begin(), cipher.begin() + 500, other.begin()));
  std::size_t differing = 0;
  for (std::size_t k = 501; k < plain.size(); ++k) differing += other[k] != cipher[k];
  EXPECT_GE(differing, (plain.size() - 501) * 9 / 10);
}

TEST(SetKey, PccOf24EqualsItsFirst23) {
  const String pcc24 = u"abcdefghijklmnopqrstuvwx";
  ASSERT_EQ(pcc24.size(), 24u);
  EXPECT_EQ(Keyed(u"key", pcc24), Keyed(u"key", pcc24.substr(0, 23)));
  // The 5003 characters count as 23 times q: the cut is made from the front, so the different
  // ending has no effect.
  EXPECT_EQ(Keyed(u"key", String(5000, u'q') + u"abc"), Keyed(u"key", String(23, u'q')));
  // The 23rd character does count, which fixes the limit from below as well.
  EXPECT_NE(Keyed(u"key", pcc24.substr(0, 22)), Keyed(u"key", pcc24.substr(0, 23)));
}

// The mirror of the pcc limit for the key: characters from the 464th on are ignored, whether one
// or 1001 of them, while the 463rd still changes the state. The fixed seed keeps the inequality
// from depending on luck.
TEST(SetKey, KeyOf464EqualsItsFirst463) {
  std::mt19937 rng(29);
  const String key = RandomText(rng, 464);
  EXPECT_EQ(Keyed(key, u"p"), Keyed(key.substr(0, 463), u"p"));
  EXPECT_EQ(Keyed(key + RandomText(rng, 1000), u"p"), Keyed(key.substr(0, 463), u"p"));
  EXPECT_NE(Keyed(key.substr(0, 462), u"p"), Keyed(key.substr(0, 463), u"p"));
}

// The default view has a null data pointer and the literal does not; SetKey must go by the length
// and not by the pointer.
TEST(SetKey, EmptyAndMissingPccAgree) {
  EXPECT_EQ(Keyed(u"some key", u""), Keyed(u"some key", std::u16string_view{}));
  EXPECT_EQ(Keyed(u"some key", u""), Keyed(u"some key"));
}

TEST(SetKey, KeysWithTheSameKeyBytesAgree) {
  // Characters outside the code page all become '?'.
  const String a = u"key \u4E2D\u0100!", b = u"key ?\?!", c = u"key \U0001F600!";
  // These two checks secure the premise, that the key bytes are equal, before the states are
  // compared. The emoji is a surrogate pair in UTF-16, so it becomes two question marks, like the
  // two separate characters of `a`. The backslash in `b` keeps the compiler from reading a
  // trigraph.
  ASSERT_EQ(platform::KeyBytes(a), platform::KeyBytes(b));
  ASSERT_EQ(platform::KeyBytes(a), platform::KeyBytes(c));
  EXPECT_EQ(Keyed(a, u"\u4E2D"), Keyed(b, u"?"));
  EXPECT_EQ(Keyed(c, u"\u4E2D"), Keyed(b, u"?"));
  // The euro sign is byte 0x80 in the code page, so the key built from that byte is the same key.
  EXPECT_EQ(Keyed(u"\u20ac", u""), Keyed(platform::TextOfBytes(Bytes{0x80}), u""));
}

TEST(SetKey, RepeatedSetKeyRestoresTheStartingState) {
  CipherState s = Keyed(u"again", u"and again");
  const CipherState start = s;
  Bytes data = Counting(777);
  EncryptRun(s, data.data(), data.size());
  // Without this check the final comparison would prove nothing if the run had left the state as
  // it was.
  ASSERT_NE(s, start);
  SetKey(s, u"again", u"and again");
  EXPECT_EQ(s, start);
}

TEST(SetKey, EmptyKeyFailsWithDivisionByZeroAfterResettingPerm1) {
  CipherState s = Keyed(u"before", u"pcc");
  Bytes data = Counting(100);
  EncryptRun(s, data.data(), data.size());  // counters and feedback away from 0
  // Taken after some encryption, so that counters reset by SetKey can be told from counters it
  // left alone.
  const CipherState before = s;
  try {
    SetKey(s, u"", u"pcc");
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 11);
    EXPECT_EQ(e.description(), u"Division by zero");
  }
  // The error comes after Perm1 is set to the identity and its two counters are cleared, so a
  // failed call does not leave the old key usable.
  for (unsigned k = 0; k < kSize1; ++k) ASSERT_EQ(s.perm1[k], k);
  EXPECT_EQ(s.i1, 0);
  EXPECT_EQ(s.j1, 0);
  // Puts the three fields that SetKey did change back to their old values; equality of the whole
  // then shows that it touched nothing else.
  CipherState rest = s;
  rest.perm1 = before.perm1;
  rest.i1 = before.i1;
  rest.j1 = before.j1;
  EXPECT_EQ(rest, before);
}

// One character past 32767, the largest value of a 16-bit signed integer. The length is what
// overflows, so the error comes even though no more than 23 characters would be used. It comes
// after Perm2 is finished and before Perm3 is begun.
TEST(SetKey, PccOver32767FailsWithOverflowAtTheMixing) {
  CipherState s = Keyed(u"before", u"pcc");
  Bytes data = Counting(100);
  EncryptRun(s, data.data(), data.size());
  const CipherState before = s;
  try {
    SetKey(s, u"the key", String(32768, u'p'));
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 6);
    EXPECT_EQ(e.description(), u"Overflow");
  }
  // Perm1, Perm2 and their counters do not depend on the pcc: as a successful SetKey makes
  // them. Perm3, its counters and the feedback: as they were.
  const CipherState keyed = Keyed(u"the key", u"");
  EXPECT_EQ(s.perm1, keyed.perm1);
  EXPECT_EQ(s.perm2, keyed.perm2);
  EXPECT_EQ((std::vector<int>{s.i1, s.j1, s.i2, s.j2}), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(s.perm3, before.perm3);
  EXPECT_EQ((std::vector<int>{s.i3, s.j3, s.feedback}),
            (std::vector<int>{before.i3, before.j3, before.feedback}));

  // 32767 characters still fit.
  reference::State r;
  // The greatest length that passes, checked against the reference because no shorter pcc is
  // needed to predict it.
  reference::SetKey(r, u"the key", String(32767, u'p'));
  ExpectSame(Keyed(u"the key", String(32767, u'p')), r);
}

// Wipes a state that has been used, so tables, counters and feedback have contents to lose, and
// compares with a default one: a wiped object behaves like one never keyed.
TEST(CipherState, WipeZeroes) {
  CipherState s = Keyed(u"to be wiped", u"p");
  Bytes data = Counting(10);
  EncryptRun(s, data.data(), data.size());
  s.Wipe();
  EXPECT_EQ(s, CipherState{});
}

}  // namespace
}  // namespace skarnel::cipher
