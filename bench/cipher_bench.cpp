// The cipher's speeds: the byte-array transforms over 1 MiB in every loop form, polls
// included (bytes_per_second in units of 2^20 bytes, and cycles/B from the core clock
// measured beside each run), every form in turn run for run with the form the process chose,
// the time the choice takes, the key schedule (key schedules a second on one core, us a
// schedule), and the cipher's share of a salt: 16 schedules with a pass over the body each,
// then the caller's key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cipher/cipher.hpp"
#include "cipher/kernels.hpp"
#include "engine/poll.hpp"

namespace skarnel::cipher {
namespace {

constexpr std::size_t kBytes = std::size_t{1} << 20;

// The processor time of this thread in seconds: on a shared machine it leaves out the time
// the thread waits for a processor, which the wall clock counts. Windows counts a thread's
// processor time in scheduler ticks (Wine in 10 ms ones), too coarse for runs of
// microseconds, so there it is the wall clock, which a run kept to one idle core makes fair.
#ifdef _WIN32
constexpr clockid_t kRunClock = CLOCK_MONOTONIC;
#else
constexpr clockid_t kRunClock = CLOCK_THREAD_CPUTIME_ID;
#endif

double RunSeconds() {
  timespec t;
  clock_gettime(kRunClock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The core clock in Hz: the time of a chain of dependent additions, one cycle each (the
// empty statement after each keeps the compiler from merging them), about 2 ms.
double MeasuredClockHz() {
  constexpr std::uint64_t kAdds = 5'000'000;
  std::uint64_t x = 0;
  const double start = RunSeconds();
  for (std::uint64_t k = 0; k < kAdds / 8; ++k) {
    for (int r = 0; r < 8; ++r) {
      x += 1;
      asm volatile("" : "+r"(x));
    }
  }
  const double took = RunSeconds() - start;
  benchmark::DoNotOptimize(x);
  return static_cast<double>(kAdds) / took;
}

// Runs `work` once an iteration and reports bytes a second and cycles a byte. On a shared
// machine the clock drifts, so it is measured between the iterations, outside the timing,
// and each iteration counted at the mean of the clocks before and after it.
template <class Work>
void RunTimed(benchmark::State& st, std::size_t bytes_per_iteration, Work&& work) {
  double cycles = 0, seconds = 0;
  double before = MeasuredClockHz();
  for (auto _ : st) {
    const double start = RunSeconds();
    work();
    const double took = RunSeconds() - start;
    st.PauseTiming();
    const double after = MeasuredClockHz();
    cycles += took * (before + after) / 2;
    seconds += took;
    before = after;
    st.ResumeTiming();
  }
  const double bytes = static_cast<double>(st.iterations()) * bytes_per_iteration;
  st.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  st.counters["cycles/B"] = cycles / bytes;
  st.counters["GHz"] = cycles / seconds / 1e9;
}

struct Fixture {
  Integer last_progress = 0;
  Boolean abort = kFalse;
  HostHooks hooks;
  engine::Poll poll{last_progress, abort, hooks};
  CipherState state;
  ByteArray array;

  Fixture() {
    std::vector<std::uint8_t> bytes(kBytes);
    std::uint32_t x = 12345;
    for (auto& b : bytes) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    array = ByteArray(std::move(bytes));
    SetKey(state, u"a bench key of some length", u"bench pcc");
  }
};

// The name of a form each way, as the counters and labels show it.
std::string FormName(bool encrypt, std::size_t form) {
  return encrypt ? EncryptForms()[form].name : DecryptForms()[form].name;
}

std::string ChoiceLabel() {
  const LoopChoice c = ChosenLoops();
  return "chosen: encrypt " + FormName(true, c.encrypt) + ", decrypt " + FormName(false, c.decrypt);
}

// range(0): the form, an index into its direction's table.
template <bool kEncrypt>
void BM_Transform(benchmark::State& st) {
  Fixture f;
  const LoopChoice chosen = ChosenLoops();
  LoopChoice form = chosen;
  (kEncrypt ? form.encrypt : form.decrypt) = static_cast<std::size_t>(st.range(0));
  UseLoops(form);
  RunTimed(st, kBytes, [&] {
    if (kEncrypt) {
      EncodeByteArray(f.state, f.array, f.poll);
    } else {
      DecodeByteArray(f.state, f.array, f.poll);
    }
    benchmark::DoNotOptimize(f.array.bytes().data());
  });
  UseLoops(chosen);
  st.SetLabel(FormName(kEncrypt, static_cast<std::size_t>(st.range(0))));
}
BENCHMARK(BM_Transform<true>)
    ->Name("BM_EncodeByteArray")
    ->ArgName("form")
    ->DenseRange(0, static_cast<int>(EncryptForms().size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_Transform<false>)
    ->Name("BM_DecodeByteArray")
    ->ArgName("form")
    ->DenseRange(0, static_cast<int>(DecryptForms().size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// Runs of range(0) bytes without polls, on the loops as built: the cost of the working copy
// each run makes shows against its length.
template <bool kEncrypt>
void BM_Run(benchmark::State& st) {
  const std::size_t n = static_cast<std::size_t>(st.range(0));
  Fixture f;
  std::uint8_t* data = f.array.bytes().data();
  RunTimed(st, kBytes, [&] {
    for (std::size_t at = 0; at + n <= kBytes; at += n) {
      if (kEncrypt) {
        EncryptRun(f.state, data + at, n);
      } else {
        DecryptRun(f.state, data + at, data + at, n);
      }
    }
    benchmark::DoNotOptimize(data);
  });
}
BENCHMARK(BM_Run<true>)
    ->Name("BM_EncryptRun")
    ->Arg(128)
    ->Arg(1000)
    ->Arg(4999)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Run<false>)
    ->Name("BM_DecryptRun")
    ->Arg(128)
    ->Arg(1000)
    ->Arg(4999)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond);

// Every form in turn, run for run of 4999 bytes (a stretch between two polls), each on a
// state of its own: on a shared machine the fairest comparison. Reports the cycles a byte of
// each form and its time over the chosen form's; the label names the choice.
template <bool kEncrypt>
void BM_Alternating(benchmark::State& st) {
  constexpr std::size_t kRun = 4999;
  const std::size_t forms = kEncrypt ? EncryptForms().size() : DecryptForms().size();
  const LoopChoice chosen = ChosenLoops();
  Fixture f;
  std::vector<CipherState> states(forms, f.state);
  std::uint8_t* data = f.array.bytes().data();
  std::vector<double> seconds(forms, 0), cycles(forms, 0);
  for (auto _ : st) {
    st.PauseTiming();
    const double clock_hz = MeasuredClockHz();
    st.ResumeTiming();
    for (std::size_t at = 0; at + kRun <= kBytes; at += kRun) {
      for (std::size_t form = 0; form < forms; ++form) {
        LoopChoice use = chosen;
        (kEncrypt ? use.encrypt : use.decrypt) = form;
        UseLoops(use);
        const double start = RunSeconds();
        if (kEncrypt) {
          EncryptRun(states[form], data + at, kRun);
        } else {
          DecryptRun(states[form], data + at, data + at, kRun);
        }
        const double took = RunSeconds() - start;
        seconds[form] += took;
        cycles[form] += took * clock_hz;
      }
    }
    benchmark::DoNotOptimize(data);
  }
  UseLoops(chosen);
  const double bytes = static_cast<double>(st.iterations()) * (kBytes / kRun * kRun);
  const std::size_t mine = kEncrypt ? chosen.encrypt : chosen.decrypt;
  for (std::size_t form = 0; form < forms; ++form) {
    const std::string name = FormName(kEncrypt, form);
    st.counters[name + "_cycles/B"] = cycles[form] / bytes;
    st.counters[name + "/chosen"] = seconds[form] / seconds[mine];
  }
  st.SetLabel(ChoiceLabel());
}
BENCHMARK(BM_Alternating<true>)
    ->Name("BM_EncryptAlternating")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_Alternating<false>)
    ->Name("BM_DecryptAlternating")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The choice itself: every form of both directions timed on its short run, as a process
// does once at its first key. The label names what it picks here now.
void BM_Choice(benchmark::State& st) {
  LoopChoice fastest;
  for (auto _ : st) benchmark::DoNotOptimize(fastest = FastestLoops());
  st.SetLabel("picks: encrypt " + FormName(true, fastest.encrypt) + ", decrypt " +
              FormName(false, fastest.decrypt));
}
BENCHMARK(BM_Choice)->Unit(benchmark::kMicrosecond);

// Keys of 16 characters, as the salt passes use: a fresh one each schedule.
std::vector<String> PassKeys(std::size_t count) {
  std::mt19937 rng(5);
  std::vector<String> keys(count, String(16, u'\0'));
  for (auto& key : keys) {
    for (auto& c : key) c = static_cast<char16_t>(rng() % 256);
  }
  return keys;
}

void BM_SetKey(benchmark::State& st) {
  const std::vector<String> keys = PassKeys(64);
  CipherState s;
  std::size_t k = 0;
  for (auto _ : st) {
    SetKey(s, keys[k++ % keys.size()], u"");
    benchmark::DoNotOptimize(s);
  }
  st.counters["schedules/s"] =
      benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SetKey)->Unit(benchmark::kMicrosecond);

// The cipher's work for one salt of a body of range(0) bytes and the key that follows it.
void BM_SaltPasses(benchmark::State& st) {
  const std::vector<String> keys = PassKeys(16);
  std::vector<std::uint8_t> body(static_cast<std::size_t>(st.range(0)), 0x5A);
  CipherState s;
  for (auto _ : st) {
    for (int pass = 1; pass <= 16; ++pass) {
      SetKey(s, keys[pass - 1], u"");
      if (pass % 3 != 0) {
        EncryptRun(s, body.data(), body.size());
      } else {
        DecryptRun(s, body.data(), body.data(), body.size());
      }
    }
    SetKey(s, u"a bench key of some length", u"bench pcc");
    benchmark::DoNotOptimize(body.data());
  }
}
BENCHMARK(BM_SaltPasses)->Arg(31)->Arg(143)->Arg(254)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace skarnel::cipher
