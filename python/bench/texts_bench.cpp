// Small texts through the C++ interface, each the way the Python module takes one: a new
// object with its entropy pool fed, the keys judged, then EncryptText and the armour, or the
// message found and opened. The Python module's figures (bench/compare.py) stand beside these.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "skarnel/clsDecryption.hpp"
#include "skarnel/keys.hpp"
#include "skarnel/system_entropy.hpp"
#include "skarnel/text_armour.hpp"
#include "skarnel/texts.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

const skarnel::String kKey = u"Tulip-Harbour-4417-Quay";
constexpr std::string_view kText =
    "Meet at the north gate at noon. Bring the ledger and the keys to the boathouse; we leave "
    "at dusk. Meet at the north gate at noon. Bring the ledger and the keys to the boathouse; "
    "we leave at dusk. Meet at the north gate at noon. Bring the ledger and the keys to the "
    "boathouse; we leave at dusk. ";

Bytes Encrypted() {
  skarnel::clsDecryption obj;
  skarnel::FeedSystemEntropy(obj);
  Bytes text(kText.begin(), kText.end());
  obj.EncryptText(text, kKey, u"");
  return skarnel::ArmourMessage(text);
}

void BM_EncryptSmallText(benchmark::State& st) {
  for (auto _ : st) {
    skarnel::clsDecryption obj;
    skarnel::FeedSystemEntropy(obj);
    benchmark::DoNotOptimize(skarnel::JudgeKey(kKey).accepted);
    Bytes text(kText.begin(), kText.end());
    obj.cse(0);
    obj.EncryptText(text, kKey, u"");
    benchmark::DoNotOptimize(skarnel::ArmourMessage(text));
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_EncryptSmallText);

void BM_DecryptSmallText(benchmark::State& st) {
  const Bytes message = Encrypted();
  for (auto _ : st) {
    skarnel::clsDecryption obj;
    skarnel::FeedSystemEntropy(obj);
    benchmark::DoNotOptimize(skarnel::OpenText(obj, message, kKey, u"").text);
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_DecryptSmallText);

}  // namespace
