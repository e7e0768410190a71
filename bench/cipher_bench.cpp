// Throughput of the byte-array transforms over 64 MiB, polls included (bytes_per_second,
// in units of 2^20 bytes).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "cipher/cipher.hpp"
#include "component/poll.hpp"

namespace skarnel::cipher {
namespace {

constexpr std::size_t kBytes = std::size_t{64} << 20;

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

void BM_EncodeByteArray(benchmark::State& st) {
  Fixture f;
  for (auto _ : st) {
    EncodeByteArray(f.state, f.array, f.poll);
    benchmark::DoNotOptimize(f.array.bytes().data());
  }
  st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * kBytes));
}
BENCHMARK(BM_EncodeByteArray)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_DecodeByteArray(benchmark::State& st) {
  Fixture f;
  for (auto _ : st) {
    DecodeByteArray(f.state, f.array, f.poll);
    benchmark::DoNotOptimize(f.array.bytes().data());
  }
  st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * kBytes));
}
BENCHMARK(BM_DecodeByteArray)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace skarnel::cipher
