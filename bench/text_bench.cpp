// Throughput of the text path over 16 MiB: Base64 each way on random bytes, and the text
// entry operations on an English-like text next to their stages on the same data. Every
// figure of the stage group is per byte of the 16 MiB text, so the stage times add up to
// what the entry operation should take. Then small texts: a text of 100 bytes and one of
// 10 KB through EncDataSym and back, texts a second (each with its salt).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "cipher/cipher.hpp"
#include "component/object_state.hpp"
#include "component/text_entry.hpp"
#include "compress/he3.hpp"
#include "platform/codepage.hpp"
#include "text/base64.hpp"
#include "text/message.hpp"

namespace skarnel::text {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 16 × 2^20 = 16,777,216. It counts bytes for the random input and UTF-16 characters for the text,
// so the text takes twice as much memory as the figure that the rates are based on.
constexpr std::size_t kSize = std::size_t{16} << 20;
const String kKey = u"a bench key of some length";
const String kPcc = u"bench pcc";

Bytes RandomBytes(std::size_t n) {
  // The fixed seed makes the input the same on every run, so that figures from different runs can
  // be compared.
  std::mt19937 gen(1);
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(gen());
  return out;
}

// Draws words at equal odds until the text reaches n characters, then cuts it to exactly n; n must
// be at least 1, since the last character is overwritten.
String EnglishText(std::size_t n) {
  static const char16_t* const kWords[] = {
      u"the",      u"of",     u"and",     u"a",     u"to",    u"in",     u"is",     u"you",
      u"that",     u"it",     u"he",      u"was",   u"for",   u"on",     u"are",    u"as",
      u"with",     u"his",    u"they",    u"at",    u"be",    u"this",   u"have",   u"from",
      u"or",       u"one",    u"had",     u"by",    u"word",  u"but",    u"not",    u"what",
      u"all",      u"were",   u"we",      u"when",  u"your",  u"can",    u"said",   u"there",
      u"use",      u"an",     u"each",    u"which", u"she",   u"do",     u"how",    u"their",
      u"if",       u"will",   u"up",      u"other", u"about", u"out",    u"many",   u"then",
      u"them",     u"these",  u"so",      u"some",  u"her",   u"would",  u"make",   u"like",
      u"him",      u"into",   u"time",    u"has",   u"look",  u"two",    u"more",   u"write",
      u"go",       u"see",    u"number",  u"no",    u"way",   u"could",  u"people", u"my",
      u"than",     u"first",  u"water",   u"been",  u"call",  u"who",    u"oil",    u"its",
      u"now",      u"find",   u"long",    u"down",  u"day",   u"did",    u"get",    u"come",
      u"made",     u"may",    u"part",    u"Café",  u"naïve", u"garden", u"river",  u"window",
      u"Monday,u", u"1984.u", u"message", u"cipher"};
  std::mt19937 gen(2);
  String out;
  // The loop stops at the first size of n or more, so it overshoots by less than one word and its
  // separator. The longest word has 8 characters, so the text grows to at most n + 8 and never
  // reallocates.
  out.reserve(n + 16);
  while (out.size() < n) {
    out += kWords[gen() % std::size(kWords)];
    // About one separator in 14 is a line break.
    out += (gen() % 14 == 0) ? u'\n' : u' ';
  }
  // The cut can fall inside a word or just after a separator; the full stop then gives the text a
  // fixed, visible last character.
  out.resize(n);
  out.back() = u'.';
  return out;
}

// Built on the first call and kept for the whole process, so every benchmark works on the same
// text.
const String& Text() {
  static const String text = EnglishText(kSize);
  return text;
}

// Call it after the timing loop, when the iteration count is final. The bytes are those of one
// iteration.
void Report(benchmark::State& st, std::size_t bytes) {
  st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) *
                       static_cast<std::int64_t>(bytes));
}

// The codec into a reused buffer, and with a fresh result each time: a fresh 45 MB text
// costs the page faults of its new memory on top.
void BM_Base64Encode(benchmark::State& st) {
  const Bytes bytes = RandomBytes(kSize);
  String out;
  for (auto _ : st) {
    Base64EncodeInto(bytes, kMessageLineLength, out);
    benchmark::DoNotOptimize(out.data());
  }
  Report(st, kSize);
}
BENCHMARK(BM_Base64Encode)->Unit(benchmark::kMillisecond);

void BM_Base64EncodeFreshResult(benchmark::State& st) {
  const Bytes bytes = RandomBytes(kSize);
  // 16,777,216 bytes make 5,592,406 groups of four characters, which is 44,739,248 bytes at two
  // bytes a character, before any line breaks. The result is destroyed within the iteration, so
  // its release is timed too.
  for (auto _ : st) benchmark::DoNotOptimize(Base64EncodeBytes(bytes, kMessageLineLength));
  Report(st, kSize);
}
BENCHMARK(BM_Base64EncodeFreshResult)->Unit(benchmark::kMillisecond);

void BM_Base64Decode(benchmark::State& st) {
  // Encoded before the loop and so not timed. The rate counts the decoded bytes, not the longer
  // encoded text.
  const String encoded = Base64EncodeBytes(RandomBytes(kSize), kMessageLineLength);
  Bytes out;
  for (auto _ : st) {
    Base64DecodeInto(encoded, out);
    benchmark::DoNotOptimize(out.data());
  }
  Report(st, kSize);
}
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMillisecond);

void BM_Base64DecodeFreshResult(benchmark::State& st) {
  const String encoded = Base64EncodeBytes(RandomBytes(kSize), kMessageLineLength);
  for (auto _ : st) benchmark::DoNotOptimize(Base64DecodeBytes(encoded));
  Report(st, kSize);
}
BENCHMARK(BM_Base64DecodeFreshResult)->Unit(benchmark::kMillisecond);

// The stages of EncDataSym and DecDataSym, each on its own part of the data.
struct Stages {
  detail::ObjectState obj;
  engine::Poll poll = obj.poll();
  Bytes block;
  Bytes cipher_text;
  String message;

  Stages() {
    block = platform::KeyBytes(Text());
    compress::HuffmanEncode(block, static_cast<Long>(block.size()), poll);
    cipher_text = block;
    cipher::SetKey(obj.cipher, kKey, kPcc);
    cipher::EncryptRun(obj.cipher, cipher_text.data(), cipher_text.size());
    message = Base64EncodeBytes(cipher_text, kMessageLineLength);
  }
};

// The stage benchmarks share this one object, its cipher state included. Those that use the cipher
// set the key in each iteration, so they don't depend on which ran before. Fetching it ahead of
// the loop keeps its construction out of the timing.
Stages& SharedStages() {
  static Stages stages;
  return stages;
}

void BM_StageCompress(benchmark::State& st) {
  Stages& s = SharedStages();
  for (auto _ : st) {
    Bytes b = platform::KeyBytes(Text());
    compress::HuffmanEncode(b, static_cast<Long>(b.size()), s.poll);
    benchmark::DoNotOptimize(b.data());
  }
  Report(st, kSize);
  st.counters["ratio"] = static_cast<double>(s.block.size()) / kSize;
}
BENCHMARK(BM_StageCompress)->Unit(benchmark::kMillisecond);

void BM_StageEncrypt(benchmark::State& st) {
  Stages& s = SharedStages();
  for (auto _ : st) {
    // The transform changes the array, so each iteration builds a new one, and that cost is part
    // of the figure.
    ByteArray a(s.block);
    cipher::SetKey(s.obj.cipher, kKey, kPcc);
    // Unlike the plain run in the constructor, this form takes the poll, so the cost of polling is
    // counted.
    cipher::EncodeByteArray(s.obj.cipher, a, s.poll);
    benchmark::DoNotOptimize(a.bytes().data());
  }
  Report(st, kSize);
}
BENCHMARK(BM_StageEncrypt)->Unit(benchmark::kMillisecond);

void BM_StageBase64Encode(benchmark::State& st) {
  Stages& s = SharedStages();
  for (auto _ : st) {
    benchmark::DoNotOptimize(Base64EncodeBytes(s.cipher_text, kMessageLineLength));
  }
  Report(st, kSize);
}
BENCHMARK(BM_StageBase64Encode)->Unit(benchmark::kMillisecond);

void BM_EncDataSym(benchmark::State& st) {
  detail::ObjectState obj;
  for (auto _ : st) benchmark::DoNotOptimize(component::EncDataSym(obj, Text(), kKey, kPcc));
  Report(st, kSize);
}
BENCHMARK(BM_EncDataSym)->Unit(benchmark::kMillisecond);

void BM_StageBase64Decode(benchmark::State& st) {
  Stages& s = SharedStages();
  for (auto _ : st) benchmark::DoNotOptimize(Base64DecodeBytes(s.message));
  Report(st, kSize);
}
BENCHMARK(BM_StageBase64Decode)->Unit(benchmark::kMillisecond);

void BM_StageDecrypt(benchmark::State& st) {
  Stages& s = SharedStages();
  for (auto _ : st) {
    ByteArray a(s.cipher_text);
    // The key and second string must be those the constructor encrypted with, and they are set
    // again each time so that decryption starts where encryption did.
    cipher::SetKey(s.obj.cipher, kKey, kPcc);
    cipher::DecodeByteArray(s.obj.cipher, a, s.poll);
    benchmark::DoNotOptimize(a.bytes().data());
  }
  Report(st, kSize);
}
BENCHMARK(BM_StageDecrypt)->Unit(benchmark::kMillisecond);

void BM_StageDecompress(benchmark::State& st) {
  Stages& s = SharedStages();
  Integer status = 0;
  for (auto _ : st) {
    Bytes b = s.block;
    compress::HuffmanDecode(b, static_cast<Long>(b.size()), s.poll, status);
    benchmark::DoNotOptimize(platform::TextOfBytes(b));
  }
  Report(st, kSize);
}
BENCHMARK(BM_StageDecompress)->Unit(benchmark::kMillisecond);

void BM_DecDataSym(benchmark::State& st) {
  detail::ObjectState obj;
  const String message = component::EncDataSym(obj, Text(), kKey, kPcc);
  for (auto _ : st) benchmark::DoNotOptimize(component::DecDataSym(obj, message, kKey, kPcc));
  if (obj.KesmoReturnValue != 0) st.SkipWithError("the message did not decode");
  Report(st, kSize);
}
BENCHMARK(BM_DecDataSym)->Unit(benchmark::kMillisecond);

// range(0) bytes of the text through EncDataSym and DecDataSym: a salt, its 16 key
// schedules and the caller's key each way, on texts too short for the cipher's long loops
// to make up for their set-up.
void BM_SmallTextRoundTrip(benchmark::State& st) {
  detail::ObjectState obj;
  const String text = Text().substr(0, static_cast<std::size_t>(st.range(0)));
  for (auto _ : st) {
    const String message = component::EncDataSym(obj, text, kKey, kPcc);
    benchmark::DoNotOptimize(component::DecDataSym(obj, message, kKey, kPcc));
  }
  if (obj.KesmoReturnValue != 0) st.SkipWithError("the message did not decode");
  st.counters["texts/s"] =
      benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SmallTextRoundTrip)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace skarnel::text
