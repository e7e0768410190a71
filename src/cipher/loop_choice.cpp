// The choice among the loop forms: each form in turn on one run of kTrialBytes from one
// state, kTrialRounds times, each round from the next form; the fastest of its best times
// wins. Timing picks what is fastest on this processor under its load now; a table by
// processor model would still need the timing to confirm it. A form must give the first
// form's bytes and state to be chosen at all.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

#include "cipher/kernels.hpp"

namespace skarnel::cipher {
namespace {

constexpr std::size_t kTrialBytes = 1024;
constexpr int kTrialRounds = 3;
constexpr std::size_t kUnchosen = std::numeric_limits<std::size_t>::max();

constinit std::atomic<std::size_t> encrypt_form{kUnchosen};
constinit std::atomic<std::size_t> decrypt_form{kUnchosen};

// A state in the middle of a stream, made without SetKey (which would ask for the choice):
// each table a permutation (its size is prime), the counters apart.
CipherState TrialState() {
  CipherState s;
  for (unsigned k = 0; k < kSize1; ++k)
    s.perm1[k] = static_cast<std::uint16_t>((k * 97 + 5) % kSize1);
  for (unsigned k = 0; k < kSize2; ++k)
    s.perm2[k] = static_cast<std::uint16_t>((k * 61 + 7) % kSize2);
  for (unsigned k = 0; k < kSize3; ++k)
    s.perm3[k] = static_cast<std::uint16_t>((k * 43 + 3) % kSize3);
  s.i1 = 400, s.j1 = 17, s.i2 = 9, s.j2 = 200, s.i3 = 170, s.j3 = 90, s.feedback = 0x5A;
  return s;
}

using Trial = std::array<std::uint8_t, kTrialBytes>;

Trial TrialBytes() {
  Trial t;
  std::uint32_t x = 2463534242u;
  for (auto& b : t) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    b = static_cast<std::uint8_t>(x);
  }
  return t;
}

void RunForm(const LoopForm<EncryptLoop>& form, CipherState& s, const Trial&, Trial& out) {
  form.run(s, out.data(), out.size());
}
void RunForm(const LoopForm<DecryptLoop>& form, CipherState& s, const Trial& in, Trial& out) {
  form.run(s, in.data(), out.data(), in.size());
}

template <class Loop>
std::size_t Fastest(std::span<const LoopForm<Loop>> forms) {
  const CipherState start = TrialState();
  const Trial input = TrialBytes();
  CipherState expected_state = start;
  Trial expected = input;
  RunForm(forms[0], expected_state, input, expected);

  std::vector<double> best(forms.size(), std::numeric_limits<double>::infinity());
  std::vector<bool> agrees(forms.size(), true);
  for (int round = 0; round < kTrialRounds; ++round) {
    for (std::size_t k = 0; k < forms.size(); ++k) {
      const std::size_t f = (k + static_cast<std::size_t>(round)) % forms.size();
      CipherState s = start;
      Trial out = input;
      const auto t0 = std::chrono::steady_clock::now();
      RunForm(forms[f], s, input, out);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
      best[f] = std::min(best[f], took.count());
      if (out != expected || !(s == expected_state)) agrees[f] = false;
    }
  }
  std::size_t chosen = 0;
  for (std::size_t f = 1; f < forms.size(); ++f) {
    if (agrees[f] && best[f] < best[chosen]) chosen = f;
  }
  return chosen;
}

}  // namespace

std::size_t FastestOf(std::span<const LoopForm<EncryptLoop>> forms) {
  return Fastest(forms);
}

std::size_t FastestOf(std::span<const LoopForm<DecryptLoop>> forms) {
  return Fastest(forms);
}

LoopChoice FastestLoops() {
  return {FastestOf(EncryptForms()), FastestOf(DecryptForms())};
}

LoopChoice ChosenLoops() {
  std::size_t e = encrypt_form.load(std::memory_order_acquire);
  std::size_t d = decrypt_form.load(std::memory_order_acquire);
  if (e == kUnchosen || d == kUnchosen) {
    static std::once_flag timed;
    std::call_once(timed, [] {
      const LoopChoice fastest = FastestLoops();
      std::size_t none = kUnchosen;
      encrypt_form.compare_exchange_strong(none, fastest.encrypt, std::memory_order_acq_rel);
      none = kUnchosen;
      decrypt_form.compare_exchange_strong(none, fastest.decrypt, std::memory_order_acq_rel);
    });
    e = encrypt_form.load(std::memory_order_acquire);
    d = decrypt_form.load(std::memory_order_acquire);
  }
  return {e, d};
}

void UseLoops(LoopChoice choice) {
  encrypt_form.store(choice.encrypt, std::memory_order_release);
  decrypt_form.store(choice.decrypt, std::memory_order_release);
}

}  // namespace skarnel::cipher
