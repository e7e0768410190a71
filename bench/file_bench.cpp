// Throughput of the file engine over native paths (EncryptFileTo, DecryptFileTo) on a
// 200 MiB random file and a 200 MiB text file, next to the same compression and cipher
// work in memory, in MB/s. Each run also reports its peak resident memory as a multiple of
// the file's size ("peak_x").
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cipher/cipher.hpp"
#include "component/file_entry.hpp"
#include "component/object_state.hpp"
#include "compress/he3.hpp"
#include "file/file_ops.hpp"
#include "platform/files.hpp"

namespace skarnel::file {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kBytes = std::size_t{200} << 20;
const String kKey = u"a bench key of some length";
const String kPcc = u"bench pcc";

Bytes Content(bool text) {
  Bytes b(kBytes);
  std::mt19937 gen(42);
  if (!text) {
    for (auto& x : b) x = static_cast<std::uint8_t>(gen());
    return b;
  }
  static constexpr std::string_view kWords[] = {
      "the ",    "encrypted ", "file ",   "holds ", "a ",        "text ", "of ",   "many ",
      "words, ", "and ",       "lines\n", "which ", "compress ", "well ", "into ", "blocks. "};
  std::size_t i = 0;
  while (i < b.size()) {
    for (char c : kWords[gen() % std::size(kWords)]) {
      if (i == b.size()) break;
      b[i++] = static_cast<std::uint8_t>(c);
    }
  }
  return b;
}

// The plain and the encrypted form of one kind of content, made once.
struct Corpus {
  fs::path dir, plain, encrypted, output;
  Corpus(bool text) {
    std::string templ = (fs::temp_directory_path() / "skbenchXXXXXX").string();
    dir = ::mkdtemp(templ.data());
    plain = dir / "plain";
    encrypted = dir / "encrypted";
    output = dir / "output";
    {
      Bytes bytes = Content(text);
      std::ofstream(plain, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    }
    detail::ObjectState obj;
    component::EncryptFileTo(obj, plain, encrypted, u"txt", kKey, kPcc, ExistingOutput::kReplace);
  }
  ~Corpus() { fs::remove_all(dir); }
};

Corpus& CorpusOf(bool text) {
  static Corpus random_corpus(false), text_corpus(true);
  return text ? text_corpus : random_corpus;
}

// Peak resident memory since the last reset, in bytes.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}
double PeakBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024;
  }
  return 0;
}

void Report(benchmark::State& st, double peak) {
  st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * kBytes));
  st.counters["peak_x"] = peak / kBytes;
}

void BM_EncryptFileTo(benchmark::State& st) {
  Corpus& c = CorpusOf(st.range(0));
  detail::ObjectState obj;
  double peak = 0;
  for (auto _ : st) {
    ResetPeak();
    Integer status = component::EncryptFileTo(obj, c.plain, c.output, u"txt", kKey, kPcc,
                                              ExistingOutput::kReplace);
    if (status != 0) st.SkipWithError("status not 0");
    peak = std::max(peak, PeakBytes());
  }
  Report(st, peak);
}

void BM_DecryptFileTo(benchmark::State& st) {
  Corpus& c = CorpusOf(st.range(0));
  detail::ObjectState obj;
  double peak = 0;
  for (auto _ : st) {
    ResetPeak();
    Integer status = component::DecryptFileTo(
        obj, c.encrypted, [&](const String&) { return c.output; }, kKey, kPcc,
        ExistingOutput::kReplace, nullptr);
    if (status != 0) st.SkipWithError("status not 0");
    peak = std::max(peak, PeakBytes());
  }
  Report(st, peak);
}

// The compression and cipher work of EncryptFileTo, without files.
void BM_EncryptInMemory(benchmark::State& st) {
  Bytes content = Content(st.range(0));
  detail::ObjectState obj;
  auto poll = obj.poll();
  for (auto _ : st) {
    st.PauseTiming();
    Bytes data = content;
    st.ResumeTiming();
    compress::HuffmanEncode(data, static_cast<Long>(data.size()), poll);
    cipher::SetKey(obj.cipher, kKey, kPcc);
    cipher::EncryptRun(obj.cipher, data.data(), data.size());
    benchmark::DoNotOptimize(data.data());
  }
  Report(st, 0);
}

// The cipher and decompression work of DecryptFileTo, without files.
void BM_DecryptInMemory(benchmark::State& st) {
  Bytes block = Content(st.range(0));
  detail::ObjectState obj;
  auto poll = obj.poll();
  compress::HuffmanEncode(block, static_cast<Long>(block.size()), poll);
  cipher::SetKey(obj.cipher, kKey, kPcc);
  cipher::EncryptRun(obj.cipher, block.data(), block.size());
  for (auto _ : st) {
    st.PauseTiming();
    Bytes data = block;
    st.ResumeTiming();
    cipher::SetKey(obj.cipher, kKey, kPcc);
    cipher::DecryptRun(obj.cipher, data.data(), data.data(), data.size());
    compress::HuffmanDecode(data, static_cast<Long>(data.size()), poll, obj.KesmoReturnValue);
    benchmark::DoNotOptimize(data.data());
  }
  Report(st, 0);
}

// The whole file, read by position in chunks of 1 MiB.
Bytes ReadInChunks(const std::filesystem::path& name) {
  platform::ReadableFile file(name);
  Bytes bytes(static_cast<std::size_t>(file.length()));
  for (std::size_t at = 0; at < bytes.size(); at += std::size_t{1} << 20) {
    file.ReadAt(static_cast<std::int64_t>(at), bytes.data() + at,
                std::min(bytes.size() - at, std::size_t{1} << 20));
  }
  return bytes;
}

// The file layer alone: one read of the file in chunks, and one write with its flush and
// rename.
void BM_ReadInChunks(benchmark::State& st) {
  Corpus& c = CorpusOf(false);
  for (auto _ : st) benchmark::DoNotOptimize(ReadInChunks(c.plain).data());
  Report(st, 0);
}

void BM_WriteFile(benchmark::State& st) {
  Corpus& c = CorpusOf(false);
  Bytes bytes = ReadInChunks(c.plain);
  std::span<const std::uint8_t> piece = bytes;
  for (auto _ : st) platform::WriteFile(c.output, {&piece, 1}, platform::OnExisting::kReplace);
  Report(st, 0);
}

// Argument: 0 random content, 1 text.
BENCHMARK(BM_EncryptInMemory)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_EncryptFileTo)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_DecryptInMemory)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_DecryptFileTo)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_ReadInChunks)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WriteFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace skarnel::file
