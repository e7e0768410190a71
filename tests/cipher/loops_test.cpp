// Every loop form against the plain transcription, run for run, and the choice among them.
// SKARNEL_CIPHER=portable makes the whole test program use the portable forms (CTest runs it
// once each way); the tests here run every form regardless.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cipher/cipher.hpp"
#include "cipher/kernels.hpp"
#include "cipher/reference.hpp"
#include "engine/poll.hpp"

namespace skarnel::cipher {
namespace {

bool PortableAsked() {
  const char* value = std::getenv("SKARNEL_CIPHER");
  return value != nullptr && std::string_view(value) == "portable";
}

// The forms the program runs on: the portable ones when asked, else the timed choice.
LoopChoice ProgramLoops() {
  static const LoopChoice loops = PortableAsked() ? LoopChoice{} : ChosenLoops();
  return loops;
}

// Applies SKARNEL_CIPHER before any test runs.
const bool kChosen = [] {
  UseLoops(ProgramLoops());
  return true;
}();

// Uses some forms for its scope, then the program's again.
class LoopsFor {
 public:
  explicit LoopsFor(LoopChoice choice) { UseLoops(choice); }
  ~LoopsFor() { UseLoops(ProgramLoops()); }
};

// One choice for each form of either direction: every form runs under one of them.
std::vector<LoopChoice> EveryForm() {
  const std::size_t e = EncryptForms().size(), d = DecryptForms().size();
  std::vector<LoopChoice> choices;
  for (std::size_t k = 0; k < std::max(e, d); ++k) {
    choices.push_back({std::min(k, e - 1), std::min(k, d - 1)});
  }
  return choices;
}

std::string NameOf(LoopChoice c) {
  return std::string(EncryptForms()[c.encrypt].name) + " / " + DecryptForms()[c.decrypt].name;
}

using Bytes = std::vector<std::uint8_t>;

Bytes RandomBytes(std::mt19937& rng, std::size_t n) {
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(rng());
  return b;
}

String RandomKey(std::mt19937& rng) {
  String key(1 + rng() % 40, u'\0');
  for (auto& c : key) c = static_cast<char16_t>(rng() % 256);
  return key;
}

bool Same(const CipherState& s, const reference::State& r) {
  for (unsigned k = 0; k < kSize1; ++k) {
    if (s.perm1[k] != r.perm1[k]) return false;
  }
  for (unsigned k = 0; k < kSize2; ++k) {
    if (s.perm2[k] != r.perm2[k]) return false;
  }
  for (unsigned k = 0; k < kSize3; ++k) {
    if (s.perm3[k] != r.perm3[k]) return false;
  }
  return s.i1 == r.i1 && s.j1 == r.j1 && s.i2 == r.i2 && s.j2 == r.j2 && s.i3 == r.i3 &&
         s.j3 == r.j3 && s.feedback == r.feedback;
}

TEST(Loops, TheFormsAndTheChoice) {
  for (const auto forms : {EncryptForms().size(), DecryptForms().size()}) EXPECT_GE(forms, 2u);
  EXPECT_EQ(std::string_view(EncryptForms()[0].name), "portable");
  EXPECT_EQ(std::string_view(DecryptForms()[0].name), "portable");
  std::set<std::string_view> names;
  for (const auto& f : EncryptForms()) names.insert(f.name);
  EXPECT_EQ(names.size(), EncryptForms().size());
  names.clear();
  for (const auto& f : DecryptForms()) names.insert(f.name);
  EXPECT_EQ(names.size(), DecryptForms().size());

  const LoopChoice fastest = FastestLoops();
  EXPECT_LT(fastest.encrypt, EncryptForms().size());
  EXPECT_LT(fastest.decrypt, DecryptForms().size());
  EXPECT_EQ(ChosenLoops(), ProgramLoops());
  for (const LoopChoice c : EveryForm()) {
    LoopsFor loops(c);
    EXPECT_EQ(ChosenLoops(), c);
  }
  EXPECT_EQ(ChosenLoops(), ProgramLoops());
}

// An x86-64 build, on ELF systems and on Win64 alike, has the kernels among its forms unless
// it was asked for the portable loops only: without them every other test here would pass
// on the portable forms alone.
TEST(Loops, X64BuildsHaveTheKernels) {
#if defined(__x86_64__) && (defined(__ELF__) || defined(_WIN64))
  constexpr bool kKernels = !SKARNEL_PORTABLE_CIPHER;
#else
  constexpr bool kKernels = false;
#endif
  const auto named = [](auto forms, std::string_view name) {
    return std::any_of(forms.begin(), forms.end(), [&](const auto& f) { return f.name == name; });
  };
  EXPECT_EQ(named(EncryptForms(), "kernel"), kKernels);
  EXPECT_EQ(named(EncryptForms(), "kernel-ordered"), kKernels);
  EXPECT_EQ(named(DecryptForms(), "kernel"), kKernels);
}

// Stand-ins for forms: the portable one made slow, and two that are fast but wrong (in the
// bytes, in the state).
void SlowEncrypt(CipherState& s, std::uint8_t* data, std::size_t n) {
  EncryptForms()[0].run(s, data, n);
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
  while (std::chrono::steady_clock::now() < until) {
  }
}
void NoEncrypt(CipherState&, std::uint8_t*, std::size_t) {}
void StaleDecrypt(CipherState& s, const std::uint8_t* src, std::uint8_t* dst, std::size_t n) {
  CipherState copy = s;
  DecryptForms()[ChosenLoops().decrypt].run(copy, src, dst, n);
}

TEST(Loops, TheFastestFormThatAgreesIsChosen) {
  const LoopForm<EncryptLoop> slow_first[] = {{"slow", SlowEncrypt}, EncryptForms()[0]};
  EXPECT_EQ(FastestOf(slow_first), 1u);
  const LoopForm<EncryptLoop> wrong_bytes[] = {EncryptForms()[0], {"none", NoEncrypt}};
  EXPECT_EQ(FastestOf(wrong_bytes), 0u);
  const LoopForm<DecryptLoop> wrong_state[] = {DecryptForms()[0], {"stale", StaleDecrypt}};
  EXPECT_EQ(FastestOf(wrong_state), 0u);
}

// Every run length from 0 to 600 (the short paths, the copy's threshold, wraps of all three
// i counters at every offset) and some long ones, each direction, from states advanced by a
// random amount, on every form: bytes and state equal the transcription's.
TEST(Loops, EveryLengthBothWaysEveryForm) {
  for (const LoopChoice form : EveryForm()) {
    LoopsFor loops(form);
    std::mt19937 rng(static_cast<unsigned>(31 + form.encrypt + 7 * form.decrypt));
    const String key = RandomKey(rng);
    CipherState fast;
    SetKey(fast, key, u"loops");
    reference::State ref;
    reference::SetKey(ref, key, u"loops");
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 600; ++n) lengths.push_back(n);
    for (std::size_t n : {4999u, 5000u, 5001u, 20011u}) lengths.push_back(n);
    for (std::size_t n : lengths) {
      SCOPED_TRACE(testing::Message() << NameOf(form) << " length " << n);
      const bool decrypt = rng() % 2 == 1;
      const Bytes input = RandomBytes(rng, n);
      Bytes expected = input;
      for (auto& b : expected) {
        b = decrypt ? reference::DecryptByte(ref, b) : reference::EncryptByte(ref, b);
      }
      Bytes got = input;
      if (decrypt) {
        DecryptRun(fast, got.data(), got.data(), n);
      } else {
        EncryptRun(fast, got.data(), n);
      }
      ASSERT_EQ(got, expected);
      ASSERT_TRUE(Same(fast, ref));
    }
  }
}

// Decrypting from one buffer into another and into the front of its own buffer.
TEST(Loops, DecryptApartAndShifted) {
  for (const LoopChoice form : EveryForm()) {
    LoopsFor loops(form);
    std::mt19937 rng(41);
    const String key = RandomKey(rng);
    for (std::size_t shift : {0u, 1u, 7u, 300u}) {
      SCOPED_TRACE(testing::Message() << NameOf(form) << " shift " << shift);
      const Bytes cipher = RandomBytes(rng, 3000);
      reference::State ref;
      reference::SetKey(ref, key, u"");
      Bytes expected = cipher;
      for (auto& b : expected) b = reference::DecryptByte(ref, b);

      CipherState apart;
      SetKey(apart, key, u"");
      Bytes out(cipher.size());
      DecryptRun(apart, cipher.data(), out.data(), cipher.size());
      EXPECT_EQ(out, expected);
      EXPECT_TRUE(Same(apart, ref));

      CipherState shifted;
      SetKey(shifted, key, u"");
      Bytes buffer(shift, 0xEE);
      buffer.insert(buffer.end(), cipher.begin(), cipher.end());
      DecryptRun(shifted, buffer.data() + shift, buffer.data(), cipher.size());
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
      EXPECT_TRUE(Same(shifted, ref));
    }
  }
}

// The byte-array transforms stopped at each poll: the bytes up to that index transformed as
// the transcription does, the rest untouched, the state advanced by exactly those bytes.
TEST(Loops, AbortAtEachPollBothWaysEveryForm) {
  for (const LoopChoice form : EveryForm()) {
    LoopsFor loops(form);
    std::mt19937 rng(43);
    const String key = RandomKey(rng);
    const Bytes input = RandomBytes(rng, 17000);
    for (bool encode : {true, false}) {
      for (int stop_at = 1; stop_at <= 5; ++stop_at) {  // the 5th poll never comes: no abort
        SCOPED_TRACE(testing::Message()
                     << NameOf(form) << (encode ? " encode" : " decode") << " poll " << stop_at);
        Integer last_progress = 0;
        Boolean abort = kFalse;
        int yields = 0;
        HostHooks hooks{nullptr, nullptr,
                        [&] {
                          if (++yields == stop_at) abort = kTrue;
                        },
                        nullptr};
        engine::Poll poll(last_progress, abort, hooks);
        CipherState s;
        SetKey(s, key, u"abort");
        ByteArray array(input);
        if (encode) {
          EncodeByteArray(s, array, poll);
        } else {
          DecodeByteArray(s, array, poll);
        }
        const std::size_t done = stop_at <= 4 ? (stop_at - 1) * 5000u + 1 : input.size();
        reference::State ref;
        reference::SetKey(ref, key, u"abort");
        Bytes expected = input;
        for (std::size_t k = 0; k < done; ++k) {
          expected[k] = encode ? reference::EncryptByte(ref, expected[k])
                               : reference::DecryptByte(ref, expected[k]);
        }
        EXPECT_EQ(array.bytes(), expected);
        EXPECT_TRUE(Same(s, ref));
      }
    }
  }
}

}  // namespace
}  // namespace skarnel::cipher
