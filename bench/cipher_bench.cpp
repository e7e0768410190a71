// The cipher's speeds: the byte-array transforms over 1 MiB, polls included (bytes_per_second
// in units of 2^20 bytes, and cycles/B from the core clock measured beside each run), the key
// schedule (key schedules a second on one core, us a schedule), and the cipher's share of a
// salt: 16 schedules with a pass over the body each, then the caller's key.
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
// the thread waits for a processor, which the wall clock counts.
double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The core clock in Hz: the time of a chain of dependent additions, one cycle each (the
// empty statement after each keeps the compiler from merging them), about 2 ms.
double MeasuredClockHz() {
  constexpr std::uint64_t kAdds = 5'000'000;
  std::uint64_t x = 0;
  const double start = ThreadSeconds();
  for (std::uint64_t k = 0; k < kAdds / 8; ++k) {
    for (int r = 0; r < 8; ++r) {
      x += 1;
      asm volatile("" : "+r"(x));
    }
  }
  const double took = ThreadSeconds() - start;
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
    const double start = ThreadSeconds();
    work();
    const double took = ThreadSeconds() - start;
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
  component::Poll poll{last_progress, abort, hooks};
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

// range(0): 0 for the loops as built (the kernels on x86-64), 1 for the portable loops.
template <void (*kTransform)(CipherState&, ByteArray&, component::Poll&)>
void BM_Transform(benchmark::State& st) {
  Fixture f;
  UsePortableLoops(st.range(0) == 1);
  RunTimed(st, kBytes, [&] {
    kTransform(f.state, f.array, f.poll);
    benchmark::DoNotOptimize(f.array.bytes().data());
  });
  UsePortableLoops(false);
}
BENCHMARK(BM_Transform<EncodeByteArray>)
    ->Name("BM_EncodeByteArray")
    ->ArgName("portable")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_Transform<DecodeByteArray>)
    ->Name("BM_DecodeByteArray")
    ->ArgName("portable")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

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

// The kernels and the portable loops in turn, run for run of 4999 bytes (a stretch between
// two polls), each on a state of its own: on a shared machine the fairest comparison. Reports
// the cycles a byte of each and the kernels' share of the portable loops' time.
template <bool kEncrypt>
void BM_Alternating(benchmark::State& st) {
  constexpr std::size_t kRun = 4999;
  Fixture f;
  CipherState states[2] = {f.state, f.state};
  std::uint8_t* data = f.array.bytes().data();
  double seconds[2] = {0, 0}, cycles[2] = {0, 0};
  for (auto _ : st) {
    st.PauseTiming();
    const double clock_hz = MeasuredClockHz();
    st.ResumeTiming();
    for (std::size_t at = 0; at + kRun <= kBytes; at += kRun) {
      for (int portable = 0; portable < 2; ++portable) {
        UsePortableLoops(portable == 1);
        const double start = ThreadSeconds();
        if (kEncrypt) {
          EncryptRun(states[portable], data + at, kRun);
        } else {
          DecryptRun(states[portable], data + at, data + at, kRun);
        }
        const double took = ThreadSeconds() - start;
        seconds[portable] += took;
        cycles[portable] += took * clock_hz;
      }
    }
    benchmark::DoNotOptimize(data);
  }
  UsePortableLoops(false);
  const double bytes = static_cast<double>(st.iterations()) * (kBytes / kRun * kRun);
  st.counters["kernel_cycles/B"] = cycles[0] / bytes;
  st.counters["portable_cycles/B"] = cycles[1] / bytes;
  st.counters["kernel/portable"] = seconds[0] / seconds[1];
}
BENCHMARK(BM_Alternating<true>)
    ->Name("BM_EncryptAlternating")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_Alternating<false>)
    ->Name("BM_DecryptAlternating")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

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
