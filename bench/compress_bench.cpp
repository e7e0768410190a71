// HE3 throughput on 64 MiB of English-like text and of random bytes. Figures are MB/s of
// uncompressed data (10^6 bytes a second), the block included in neither direction.
//
// BM_Decode also times, on the same blocks, a plain table decoder (below) that gives up to
// three bytes a lookup, its tables built beforehand: "table MB/s" is its figure and
// "vs table" the library's figure divided by it.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "compress/he3.hpp"
#include "compress/he3_buffer.hpp"
#include "engine/poll.hpp"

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

// A plain decoder of the coded blocks that HuffmanEncode writes: a table of 2^12 entries
// gives up to three bytes for the next 12 bits; longer codes are matched one by one.
class TableDecoder {
 public:
  explicit TableDecoder(const Bytes& block) {
    std::uint32_t n;
    std::memcpy(&n, &block[5], sizeof n);
    n_ = n;
    const int pairs = block[9] | (block[10] << 8);
    std::array<int, 256> lengths{};
    for (int k = 0; k < pairs; ++k) lengths[block[11 + 2 * k]] = block[12 + 2 * k];
    std::uint64_t bit = 8 * (11 + 2 * static_cast<std::uint64_t>(pairs));
    std::vector<Code> codes;
    for (int v = 0; v < 256; ++v) {
      if (lengths[v] == 0) continue;
      std::uint64_t bits = 0;
      for (int k = 0; k < lengths[v]; ++k, ++bit) {
        bits |= std::uint64_t{(block[bit / 8] >> (bit % 8)) & 1u} << k;
      }
      codes.push_back({bits, lengths[v], static_cast<std::uint8_t>(v)});
    }
    // The data section, and zero bytes so that every refill can load 8 bytes.
    data_.assign(block.begin() + static_cast<std::ptrdiff_t>((bit + 7) / 8), block.end());
    data_.resize(data_.size() + 16);
    std::vector<Entry> single(kSize);
    for (const Code& c : codes) {
      if (c.length > kBits) {
        long_codes_.push_back(c);
        continue;
      }
      for (std::uint64_t x = c.bits; x < kSize; x += std::uint64_t{1} << c.length) {
        single[x] = {{c.value}, 1, static_cast<std::uint8_t>(c.length)};
      }
    }
    table_.resize(kSize);
    for (std::uint64_t x = 0; x < kSize; ++x) {
      Entry& e = table_[x];
      while (e.count < 3) {
        const Entry& next = single[x >> e.length];
        if (next.count == 0 || e.length + next.length > kBits) break;
        e.bytes[e.count++] = next.bytes[0];
        e.length = static_cast<std::uint8_t>(e.length + next.length);
      }
    }
  }

  // The block's bytes, in a buffer allocated as HuffmanDecode allocates its own, so that the
  // two differ in decoding only. A bit buffer holds 56 to 63 bits after each refill, enough
  // for four lookups.
  Bytes Decode() const {
    Bytes out = skarnel::compress::NewBuffer(n_ + 12);
    std::size_t produced = 0;
    const std::uint8_t* p = data_.data();
    std::uint64_t bits = 0;
    unsigned count = 0;
    while (produced < n_) {
      bits |= Read64(p) << count;
      p += (63 - count) >> 3;
      count |= 56;
      for (int k = 0; k < 4; ++k) {
        const Entry& e = table_[bits & (kSize - 1)];
        if (e.count == 0) {
          if (k > 0) break;  // refill first: a long code may need all 56 bits
          out[produced++] = DecodeLong(bits, count);
          break;
        }
        std::memcpy(&out[produced], e.bytes, 3);
        produced += e.count;
        bits >>= e.length;
        count -= e.length;
      }
    }
    out.resize(n_);
    return out;
  }

 private:
  static constexpr int kBits = 12;
  static constexpr std::uint64_t kSize = std::uint64_t{1} << kBits;

  struct Code {
    std::uint64_t bits;
    int length;
    std::uint8_t value;
  };
  struct Entry {
    std::uint8_t bytes[3] = {};
    std::uint8_t count = 0;
    std::uint8_t length = 0;
  };

  static std::uint64_t Read64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  // Codes longer than the table, from a compressor's tree over 64 MiB, fit in 56 bits.
  std::uint8_t DecodeLong(std::uint64_t& bits, unsigned& count) const {
    for (const Code& c : long_codes_) {
      if ((bits & ((std::uint64_t{1} << c.length) - 1)) == c.bits) {
        bits >>= c.length;
        count -= c.length;
        return c.value;
      }
    }
    return 0;
  }

  Bytes data_;
  std::size_t n_ = 0;
  std::vector<Code> long_codes_;
  std::vector<Entry> table_;
};

struct Host {
  Integer last = 0;
  Boolean abort = skarnel::kFalse;
  skarnel::HostHooks hooks;
  skarnel::engine::Poll poll{last, abort, hooks};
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
    skarnel::compress::HuffmanEncode(buffer, static_cast<Long>(kSize), host.poll);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["ratio"] = static_cast<double>(buffer.size()) / kSize;
  SetRate(state);
}

// Each iteration runs the library's decoder and then the table decoder on the same block;
// the iteration's time is the library's.
void BM_Decode(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const Bytes& input = Input(state.range(0) == 1);
  Host host;
  Bytes block = input;
  skarnel::compress::HuffmanEncode(block, static_cast<Long>(kSize), host.poll);
  const TableDecoder table(block);
  Bytes buffer;
  double library_seconds = 0;
  double table_seconds = 0;
  for (auto _ : state) {
    buffer = block;
    const auto start = Clock::now();
    Integer status = 0;
    skarnel::compress::HuffmanDecode(buffer, static_cast<Long>(block.size()), host.poll, status);
    benchmark::DoNotOptimize(buffer.data());
    const auto middle = Clock::now();
    const Bytes plain = table.Decode();
    benchmark::DoNotOptimize(plain.data());
    const auto end = Clock::now();
    if (status != 0 || buffer != input || plain != input) state.SkipWithError("round trip failed");
    const double library = std::chrono::duration<double>(middle - start).count();
    library_seconds += library;
    table_seconds += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(library);
  }
  SetRate(state);
  const double megabytes = static_cast<double>(kSize) * state.iterations() / 1e6;
  state.counters["table MB/s"] = megabytes / table_seconds;
  state.counters["vs table"] = table_seconds / library_seconds;
}

// Argument 1: English-like text; 0: random bytes.
BENCHMARK(BM_Encode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Decode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
