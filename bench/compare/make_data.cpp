// Seeded input files for the comparison driver, the same bytes on every machine for a seed.
//
//   make_data text   BYTES SEED OUT   English-like prose from a made-up word list
//   make_data random BYTES SEED OUT   uniformly random bytes
//   make_data many   DIR COUNT MIN MAX SEED
//                                     COUNT prose files f0000.txt... of MIN to MAX bytes
//
// The prose draws words by a Zipf law from a vocabulary of pseudo-English words built from
// syllables, so that letter and word frequencies, and so compressibility, resemble real text.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// splitmix64: small, fast and fully determined by its seed.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n).
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

 private:
  std::uint64_t state_;
};

constexpr std::array<std::string_view, 28> kOnsets = {
    "",  "",  "",  "b", "c",  "d",  "f",  "g",  "h",  "l",  "m",  "n",  "p",  "r",
    "s", "t", "t", "w", "th", "st", "ch", "sh", "br", "tr", "pl", "gr", "wh", "v"};
constexpr std::array<std::string_view, 14> kVowels = {"a", "e", "e",  "i",  "o",  "u",  "a",
                                                      "o", "e", "ea", "ou", "ai", "io", "y"};
constexpr std::array<std::string_view, 18> kCodas = {
    "", "", "", "", "n", "r", "s", "t", "l", "d", "nd", "st", "ng", "rs", "nt", "m", "ck", "ll"};
// The commonest words of real English, ranked first so that they dominate as they do there.
constexpr std::array<std::string_view, 24> kFunctionWords = {
    "the", "of",   "and", "to", "a",  "in", "is",   "that", "it",  "was", "for", "on",
    "as",  "with", "he",  "be", "at", "by", "this", "had",  "not", "are", "but", "from"};

std::vector<std::string> Vocabulary(Rng& rng, std::size_t size) {
  std::vector<std::string> words(kFunctionWords.begin(), kFunctionWords.end());
  std::vector<std::string> made;
  while (made.size() + words.size() < size) {
    std::string w;
    const std::size_t syllables = 1 + rng.Below(3) + (rng.Below(4) == 0);
    for (std::size_t s = 0; s < syllables; ++s) {
      w += kOnsets[rng.Below(kOnsets.size())];
      w += kVowels[rng.Below(kVowels.size())];
      w += kCodas[rng.Below(kCodas.size())];
    }
    made.push_back(std::move(w));
  }
  // Shorter words are the commoner ones.
  std::stable_sort(made.begin(), made.end(),
                   [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  words.insert(words.end(), made.begin(), made.end());
  return words;
}

// Cumulative Zipf weights (exponent 1) over the ranks of the vocabulary.
std::vector<double> ZipfTable(std::size_t size) {
  std::vector<double> cumulative(size);
  double sum = 0;
  for (std::size_t r = 0; r < size; ++r) cumulative[r] = sum += 1.0 / static_cast<double>(r + 1);
  for (double& c : cumulative) c /= sum;
  return cumulative;
}

// Sentences of 4 to 22 words with commas, paragraphs of 3 to 8 sentences, lines of at most 72
// characters.
std::string Prose(std::size_t bytes, std::uint64_t seed) {
  Rng rng(seed);
  const std::vector<std::string> words = Vocabulary(rng, 6000);
  const std::vector<double> zipf = ZipfTable(words.size());
  std::string out;
  out.reserve(bytes + 128);
  std::size_t line = 0;
  auto put_word = [&](std::string w) {
    if (line > 0 && line + 1 + w.size() > 72) {
      out += '\n';
      line = 0;
    } else if (line > 0) {
      out += ' ';
      ++line;
    }
    out += w;
    line += w.size();
  };
  while (out.size() < bytes) {
    const std::size_t sentences = 3 + rng.Below(6);
    for (std::size_t s = 0; s < sentences && out.size() < bytes; ++s) {
      const std::size_t length = 4 + rng.Below(19);
      for (std::size_t i = 0; i < length; ++i) {
        const auto rank = static_cast<std::size_t>(
            std::lower_bound(zipf.begin(), zipf.end(), rng.Unit()) - zipf.begin());
        std::string w = words[std::min(rank, words.size() - 1)];
        if (i == 0) w[0] = static_cast<char>(w[0] - 'a' + 'A');
        if (i + 1 == length)
          w += rng.Below(8) == 0 ? "?" : ".";
        else if (rng.Below(9) == 0)
          w += ",";
        put_word(std::move(w));
      }
    }
    out += "\n\n";
    line = 0;
  }
  out.resize(bytes);
  return out;
}

std::string RandomBytes(std::size_t bytes, std::uint64_t seed) {
  Rng rng(seed);
  std::string out(bytes, '\0');
  for (std::size_t i = 0; i < bytes; i += 8) {
    const std::uint64_t v = rng.Next();
    for (std::size_t k = 0; k < 8 && i + k < bytes; ++k)
      out[i + k] = static_cast<char>(v >> (8 * k));
  }
  return out;
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file.flush()) {
    std::cerr << "make_data: cannot write " << path << "\n";
    std::exit(1);
  }
}

std::uint64_t Number(const char* text) {
  return std::strtoull(text, nullptr, 10);
}

int Usage() {
  std::cerr << "usage: make_data text|random BYTES SEED OUT\n"
               "       make_data many DIR COUNT MIN MAX SEED\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string_view kind = argv[1];
  if ((kind == "text" || kind == "random") && argc == 5) {
    const std::size_t bytes = Number(argv[2]);
    const std::uint64_t seed = Number(argv[3]);
    Write(argv[4], kind == "text" ? Prose(bytes, seed) : RandomBytes(bytes, seed));
    return 0;
  }
  if (kind == "many" && argc == 7) {
    const std::filesystem::path dir = argv[2];
    const std::size_t count = Number(argv[3]), min = Number(argv[4]), max = Number(argv[5]);
    if (min > max) return Usage();
    Rng sizes(Number(argv[6]));
    std::filesystem::create_directories(dir);
    for (std::size_t i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "f%04zu.txt", i);
      const std::size_t bytes = min + sizes.Below(max - min + 1);
      Write(dir / name, Prose(bytes, sizes.Next()));
    }
    return 0;
  }
  return Usage();
}
