// HE3 throughput on 64 MiB of English-like text and of random bytes. Figures are MB/s of
// uncompressed data (10^6 bytes a second), the block included in neither direction.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "component/poll.hpp"
#include "compress/he3.hpp"

namespace {

using skarnel::Boolean;
using skarnel::Integer;
using skarnel::Long;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kSize = 64u << 20;

// Words drawn with Zipf-like weights, some capitalised, with punctuation and line breaks.
Bytes EnglishLikeText() {
  constexpr std::array<std::string_view, 64> kWords{
      "the",     "of",      "and",     "to",    "a",     "in",    "is",    "that",  "it",    "was",
      "for",     "on",      "are",     "as",    "with",  "his",   "they",  "at",    "be",    "this",
      "from",    "have",    "or",      "by",    "one",   "had",   "not",   "but",   "what",  "all",
      "were",    "when",    "we",      "there", "can",   "an",    "your",  "which", "their", "said",
      "if",      "do",      "will",    "each",  "about", "how",   "up",    "out",   "them",  "then",
      "she",     "many",    "some",    "so",    "these", "would", "other", "into",  "has",   "more",
      "country", "journey", "quickly", "zephyr"};
  std::vector<double> weights;
  for (std::size_t k = 0; k < kWords.size(); ++k) weights.push_back(1.0 / (k + 1));
  std::mt19937 rng(1998);
  std::discrete_distribution<std::size_t> word(weights.begin(), weights.end());
  std::uniform_int_distribution<int> roll(0, 99);
  Bytes text;
  text.reserve(kSize + 16);
  bool sentence_start = true;
  while (text.size() < kSize) {
    const std::string_view w = kWords[word(rng)];
    for (std::size_t i = 0; i < w.size(); ++i) {
      char c = w[i];
      if (i == 0 && sentence_start) c = static_cast<char>(c - 'a' + 'A');
      text.push_back(static_cast<std::uint8_t>(c));
    }
    sentence_start = false;
    const int r = roll(rng);
    if (r < 6) {
      text.push_back('.');
      sentence_start = true;
    } else if (r < 10) {
      text.push_back(',');
    }
    text.push_back(r == 0 ? '\n' : ' ');
  }
  text.resize(kSize);
  return text;
}

Bytes RandomBytes() {
  std::mt19937_64 rng(7);
  Bytes data(kSize);
  for (std::size_t i = 0; i < kSize; i += 8) {
    const std::uint64_t v = rng();
    for (int k = 0; k < 8; ++k) data[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
  }
  return data;
}

struct Host {
  Integer last = 0;
  Boolean abort = skarnel::kFalse;
  skarnel::HostHooks hooks;
  skarnel::component::Poll poll{last, abort, hooks};
};

const Bytes& Input(bool text) {
  static const Bytes kText = EnglishLikeText();
  static const Bytes kRandom = RandomBytes();
  return text ? kText : kRandom;
}

void SetRate(benchmark::State& state) {
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(kSize) * state.iterations() / 1e6,
                                              benchmark::Counter::kIsRate);
}

void BM_Encode(benchmark::State& state) {
  const Bytes& input = Input(state.range(0) == 1);
  Host host;
  Bytes buffer;
  for (auto _ : state) {
    state.PauseTiming();
    buffer = input;
    state.ResumeTiming();
    skarnel::he3::HuffmanEncode(buffer, static_cast<Long>(kSize), host.poll);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["ratio"] = static_cast<double>(buffer.size()) / kSize;
  SetRate(state);
}

void BM_Decode(benchmark::State& state) {
  const Bytes& input = Input(state.range(0) == 1);
  Host host;
  Bytes block = input;
  skarnel::he3::HuffmanEncode(block, static_cast<Long>(kSize), host.poll);
  Bytes buffer;
  for (auto _ : state) {
    state.PauseTiming();
    buffer = block;
    state.ResumeTiming();
    Integer status = 0;
    skarnel::he3::HuffmanDecode(buffer, static_cast<Long>(block.size()), host.poll, status);
    benchmark::DoNotOptimize(buffer.data());
    if (status != 0 || buffer != input) state.SkipWithError("round trip failed");
  }
  SetRate(state);
}

// Argument 1: English-like text; 0: random bytes.
BENCHMARK(BM_Encode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Decode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
