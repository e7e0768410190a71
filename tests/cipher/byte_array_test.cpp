// The byte-array transforms: progress reports, abort, bounds and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "cipher/cipher.hpp"
#include "cipher/reference.hpp"
#include "engine/poll.hpp"
#include "skarnel/error.hpp"

namespace skarnel::cipher {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The host side of the poll step: counts yields, records reports, may abort.
struct Host {
  Integer last_progress = 0;
  Boolean abort = kFalse;
  std::vector<Single> reports;
  int yields = 0;
  std::function<void()> on_yield;
  // The lambdas capture `this` and the poll works on this object's flag and progress, so a Host
  // must stay where it was built. `poll` is declared last because it is initialised from the
  // members above it.
  HostHooks hooks{nullptr, nullptr,
                  [this] {
                    ++yields;
                    if (on_yield) on_yield();
                  },
                  [this](Single p) { reports.push_back(p); }};
  engine::Poll poll{last_progress, abort, hooks};
};

// Shares its default `pcc` with ReferenceEncrypt, so both sides of a comparison are keyed alike.
CipherState Keyed(std::u16string_view key, std::u16string_view pcc = u"pcc") {
  CipherState s;
  SetKey(s, key, pcc);
  return s;
}

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
Bytes RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(rng());
  return b;
}

// Encrypts byte by byte with one running state, which makes the result depend on the position of
// each byte: expected values must start at the first byte the tested call transforms.
Bytes ReferenceEncrypt(std::u16string_view key, Bytes data, std::u16string_view pcc = u"pcc") {
  reference::State r;
  reference::SetKey(r, key, pcc);
  for (auto& b : data) b = reference::EncryptByte(r, b);
  return data;
}

// Passes only on a RuntimeError with this number; a call that returns normally is recorded as a
// failure.
void ExpectError(std::int32_t number, auto&& call) {
  try {
    call();
    ADD_FAILURE() << "no error raised";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), number);
  }
}

// The last index is 10000, so polls fall on 0, 5000 and 10000. Encoding maps them to 56 + 44 * i /
// 10000, giving 56, 78 and 100; decoding maps them to 50 * i / 10000, giving 0, 25 and 50.
TEST(Progress, TenThousandAndOneBytes) {
  const Bytes plain = RandomBytes(10001, 1);
  Host host;
  host.last_progress = 7;
  CipherState s = Keyed(u"progress key");
  ByteArray array(plain);
  EncodeByteArray(s, array, host.poll);
  EXPECT_EQ(host.reports, (std::vector<Single>{56, 78, 100}));
  EXPECT_EQ(host.yields, 3);
  EXPECT_EQ(host.last_progress, 100);
  EXPECT_EQ(array.bytes(), ReferenceEncrypt(u"progress key", plain));

  host.reports.clear();
  // Encoding advanced the state, so decoding needs a freshly keyed one to start from the same
  // point.
  s = Keyed(u"progress key");
  DecodeByteArray(s, array, host.poll);
  EXPECT_EQ(host.reports, (std::vector<Single>{0, 25, 50}));
  EXPECT_EQ(host.last_progress, 50);
  EXPECT_EQ(array.bytes(), plain);
}

// The last index is 9999 and the next poll would fall on 10000, so the phase ends after two polls
// without a closing report.
TEST(Progress, TenThousandBytesNeverReachThe100) {
  Host host;
  CipherState s = Keyed(u"progress key");
  ByteArray array(Bytes(10000, 0));
  EncodeByteArray(s, array, host.poll);
  EXPECT_EQ(host.reports, (std::vector<Single>{56, 78}));  // 5000 / 9999 * 44 + 56 = 78.002
  EXPECT_EQ(host.yields, 2);
}

// A poll yields to the host even when its value equals LastProgress and nothing is reported. Index
// 1 of the two-byte array has no poll of its own.
TEST(Progress, LastProgressIsNeitherResetNorRepeated) {
  Host host;
  host.last_progress = 56;
  CipherState s = Keyed(u"k");
  ByteArray two(Bytes{1, 2});
  EncodeByteArray(s, two, host.poll);  // the only poll, at 0, computes 56
  EXPECT_TRUE(host.reports.empty());
  EXPECT_EQ(host.yields, 1);

  host.last_progress = 50;
  DecodeByteArray(s, two, host.poll);  // computes 0
  EXPECT_EQ(host.reports, (std::vector<Single>{0}));
  EXPECT_EQ(host.last_progress, 0);
}

// One element: the only poll reports the end of the phase instead of failing on 0 / 0.
TEST(Progress, OneElementCompletesAndReportsTheEnd) {
  Host host;
  CipherState s = Keyed(u"one");
  ByteArray one(Bytes{0x41});
  EncodeByteArray(s, one, host.poll);
  EXPECT_EQ(one.bytes(), ReferenceEncrypt(u"one", Bytes{0x41}));
  EXPECT_EQ(host.reports, (std::vector<Single>{100}));
  EXPECT_EQ(host.yields, 1);

  s = Keyed(u"one");
  DecodeByteArray(s, one, host.poll);
  EXPECT_EQ(one.bytes(), Bytes{0x41});
  EXPECT_EQ(host.reports, (std::vector<Single>{100, 50}));

  // Reported only when it differs from LastProgress.
  host.reports.clear();
  // The state has moved on since it was keyed, so this call checks the reports and not the decoded
  // byte.
  DecodeByteArray(s, one, host.poll);
  EXPECT_TRUE(host.reports.empty());
  EXPECT_EQ(host.last_progress, 50);
}

// With the default lower bound of 0 an empty array has no index to visit, so there is neither an
// error nor a poll, and the state stays as it was.
TEST(Progress, EmptyArrayDoesNothing) {
  Host host;
  CipherState s = Keyed(u"empty");
  const CipherState before = s;
  ByteArray empty(Bytes{});
  EncodeByteArray(s, empty, host.poll);
  DecodeByteArray(s, empty, host.poll);
  EXPECT_EQ(host.yields, 0);
  EXPECT_TRUE(host.reports.empty());
  EXPECT_EQ(s, before);
}

// The poll comes after its element is transformed, so one byte changes even when the flag was set
// beforehand. The yield is counted but the 56 due when encoding is not reported, which shows that
// an abort is seen before the report.
TEST(Abort, FlagAlreadySetStopsAfterElementZero) {
  const Bytes plain = RandomBytes(12000, 2);
  for (bool encode : {true, false}) {
    Host host;
    host.abort = kTrue;
    CipherState s = Keyed(u"abort");
    ByteArray array(plain);
    if (encode) {
      EncodeByteArray(s, array, host.poll);
    } else {
      DecodeByteArray(s, array, host.poll);
    }
    EXPECT_EQ(host.yields, 1);
    EXPECT_TRUE(host.reports.empty());
    // Element 0 transformed, the state advanced by exactly that byte, the rest untouched.
    CipherState one = Keyed(u"abort");
    const std::uint8_t first = encode ? EncryptByte(one, plain[0]) : DecryptByte(one, plain[0]);
    EXPECT_EQ(array.bytes()[0], first);
    EXPECT_TRUE(std::equal(plain.begin() + 1, plain.end(), array.bytes().begin() + 1));
    EXPECT_EQ(s, one);
  }
}

// The flag is set inside the second yield and takes effect at that same poll. Indices 0 to 5000
// are done by then, hence 5001 encrypted bytes and an unchanged rest.
TEST(Abort, OnlyTrueCountsAndAnAbortAtAPollKeepsItsByte) {
  const Bytes plain = RandomBytes(12000, 3);
  Host host;
  host.abort = 1;  // not True: goes on
  CipherState s = Keyed(u"abort");
  ByteArray array(plain);
  host.on_yield = [&] {
    if (host.yields == 2) host.abort = kTrue;  // at the poll of index 5000
  };
  EncodeByteArray(s, array, host.poll);
  EXPECT_EQ(host.yields, 2);
  const Bytes expected = ReferenceEncrypt(u"abort", Bytes(plain.begin(), plain.begin() + 5001));
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), array.bytes().begin()));
  EXPECT_TRUE(std::equal(plain.begin() + 5001, plain.end(), array.bytes().begin() + 5001));
}

// The cipher state carries over between calls, so cutting the data must change neither the bytes
// nor the final state, although index and polls restart with the second array.
TEST(Split, TwoHalvesEqualTheWhole) {
  const Bytes plain = RandomBytes(23456, 4);
  Host host;
  CipherState whole_state = Keyed(u"split");
  ByteArray whole(plain);
  EncodeByteArray(whole_state, whole, host.poll);

  CipherState split_state = Keyed(u"split");
  // The cuts cover a single byte, both sides of the 5000-byte poll step and the exact half of
  // 23456.
  for (std::size_t cut : {1u, 4999u, 5000u, 11728u}) {
    split_state = Keyed(u"split");
    ByteArray first(Bytes(plain.begin(), plain.begin() + cut));
    ByteArray second(Bytes(plain.begin() + cut, plain.end()));
    EncodeByteArray(split_state, first, host.poll);
    EncodeByteArray(split_state, second, host.poll);
    Bytes joined = first.bytes();
    joined.insert(joined.end(), second.bytes().begin(), second.bytes().end());
    EXPECT_EQ(joined, whole.bytes()) << cut;
    EXPECT_EQ(split_state, whole_state) << cut;
  }
}

// A default-constructed ByteArray has no bounds at all, unlike one built from an empty vector,
// which is accepted. The error must come before the state moves or the host is polled.
TEST(Bounds, UndimensionedArrayFailsBeforeAnything) {
  Host host;
  CipherState s = Keyed(u"bounds");
  const CipherState before = s;
  ByteArray never;
  ExpectError(9, [&] { EncodeByteArray(s, never, host.poll); });
  ExpectError(9, [&] { DecodeByteArray(s, never, host.poll); });
  EXPECT_EQ(s, before);
  EXPECT_EQ(host.yields, 0);
}

// The transforms start at index 0 whatever the lower bound is, so an array that begins at 1 or 3
// fails on its first access, with bytes and state untouched.
TEST(Bounds, LowerBoundAboveZeroFailsAtIndexZero) {
  Host host;
  CipherState s = Keyed(u"bounds");
  const CipherState before = s;
  const Bytes plain = RandomBytes(10, 5);
  for (Long lower : {1, 3}) {
    ByteArray array(plain, lower);
    ExpectError(9, [&] { EncodeByteArray(s, array, host.poll); });
    ExpectError(9, [&] { DecodeByteArray(s, array, host.poll); });
    EXPECT_EQ(array.bytes(), plain);
  }
  ByteArray none_at_all(Bytes{}, 1);  // bounds 1 to 0: index 0 is still out of range
  ExpectError(9, [&] { EncodeByteArray(s, none_at_all, host.poll); });
  EXPECT_EQ(s, before);
  EXPECT_EQ(host.yields, 0);
}

// Elements below index 0 are skipped without using up cipher state: the reference starts fresh at
// offset 3, which is index 0, and covers the five bytes up to index 4.
TEST(Bounds, LowerBoundBelowZeroTransformsOnlyZeroToTheUpperBound) {
  Host host;
  CipherState s = Keyed(u"bounds");
  const Bytes plain = RandomBytes(8, 6);
  ByteArray array(plain, -3);  // indices -3 to 4
  EncodeByteArray(s, array, host.poll);
  const Bytes expected = ReferenceEncrypt(u"bounds", Bytes(plain.begin() + 3, plain.end()));
  EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 3, array.bytes().begin()));
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), array.bytes().begin() + 3));
  EXPECT_EQ(host.reports, (std::vector<Single>{56}));  // u = 4

  // All elements below 0: the upper bound is negative, nothing to do.
  ByteArray below(plain, -20);
  // Eight elements from -20 end at -13, so the state must not advance either.
  const CipherState before = s;
  EncodeByteArray(s, below, host.poll);
  EXPECT_EQ(below.bytes(), plain);
  EXPECT_EQ(s, before);
}

// A state that was never given a key leaves the data as it is in both directions; 6000 bytes carry
// the check past the second poll at index 5000.
TEST(FreshObject, TransformsLeaveBytesUnchanged) {
  Host host;
  CipherState fresh;
  const Bytes plain = RandomBytes(6000, 7);
  ByteArray array(plain);
  EncodeByteArray(fresh, array, host.poll);
  EXPECT_EQ(array.bytes(), plain);
  DecodeByteArray(fresh, array, host.poll);
  EXPECT_EQ(array.bytes(), plain);
}

}  // namespace
}  // namespace skarnel::cipher
