// Writes the seed corpora of the fuzz targets into <dir>/<target>/, made with the library
// itself from a few sample contents: HE3 blocks, Base64 texts, armoured texts, text messages
// and encrypted files under the fuzz key, and the decrypted streams of the last two.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cipher/cipher.hpp"
#include "compress/he3.hpp"
#include "engine/poll.hpp"
#include "fuzz_support.hpp"
#include "platform/codepage.hpp"
#include "skarnel/clsDecryption.hpp"
#include "text/base64.hpp"

using namespace skarnel;
using Bytes = std::vector<std::uint8_t>;

namespace {

// One target's seed directory. Construction deletes whatever the directory held, so seeds of an
// earlier run do not linger; Add then names the files 0, 1, 2 and so on in call order.
class Corpus {
 public:
  Corpus(std::filesystem::path dir) : dir_(std::move(dir)) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void Add(const Bytes& seed) {
    std::ofstream out(dir_ / std::to_string(count_++), std::ios::binary);
    out.write(reinterpret_cast<const char*>(seed.data()),
              static_cast<std::streamsize>(seed.size()));
  }

 private:
  std::filesystem::path dir_;
  int count_ = 0;
};

Bytes Ascii(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The generator has a fixed seed, so each run gives the same samples. Their order matters: main
// picks the sentence as samples[6] and all_values as samples[7].
std::vector<Bytes> Samples() {
  std::mt19937 random(2718);
  Bytes noise(3000), skewed(12000), all_values;
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  // The literal has 19 characters before its NUL, which % 19 therefore never picks; five of them
  // are "e", which makes the distribution uneven.
  for (auto& b : skewed) b = "eeeeetaoin shrdlu\r\n"[random() % 19];
  for (int round = 0; round < 2; ++round) {
    for (int v = 0; v < 256; ++v) all_values.push_back(static_cast<std::uint8_t>(v));
  }
  return {{},
          Ascii("a"),
          Ascii("ab"),
          Ascii("abc"),
          Ascii("aaa"),
          Ascii("aaaaabbbc"),
          Ascii("The quick brown fox jumps over the lazy dog.\r\n"),
          all_values,
          noise,
          skewed};
}

Bytes Encoded(Bytes bytes) {
  Integer last_progress = 0;
  Boolean abort = kFalse;
  HostHooks hooks;
  engine::Poll poll(last_progress, abort, hooks);
  compress::HuffmanEncode(bytes, static_cast<Long>(bytes.size()), poll);
  return bytes;
}

// Undoes the fuzz key's encryption of `bytes` from `offset` on.
Bytes Decrypted(Bytes bytes, std::size_t offset) {
  // A freshly keyed cipher starts at `offset`, so the bytes before it do not advance its state.
  // `offset` must not exceed the size, or the length passed on would wrap around.
  cipher::CipherState cipher;
  cipher::SetKey(cipher, fuzz::kKey, fuzz::kPcc);
  cipher::DecryptRun(cipher, bytes.data() + offset, bytes.data() + offset, bytes.size() - offset);
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end());
}

// Low byte first: 60 gives 3C 00, and -1 gives FF FF.
Bytes LineLength(Integer len) {
  return {static_cast<std::uint8_t>(len & 0xFF), static_cast<std::uint8_t>((len >> 8) & 0xFF)};
}

// The footer brings its own leading line break, so a body placed between these pieces needs none.
const std::string kHeader = "--- BEGIN KESMO MESSAGE ---\r\n";
const std::string kVersion = "Version: KESMO v1.0.3\r\n";
const std::string kFooter = "\r\n--- END OF MESSAGE ---";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const std::vector<Bytes> samples = Samples();
  const Bytes text_mode = {0};
  clsDecryption obj;

  Corpus he3_decode(root / "he3_decode"), he3_roundtrip(root / "he3_roundtrip");
  for (const Bytes& s : samples) {
    Bytes block = Encoded(s);
    he3_decode.Add(block);
    // Only a coded block has its checksum in byte 4; a stored one has data there, or ends before
    // it. Flipping one bit is enough to make the checksum differ.
    if (block[2] == 0x33) {
      block[4] ^= 1;  // checksum mismatch
      he3_decode.Add(block);
    }
    // The round-trip target takes the low two bits of the first byte as the count of extra bytes,
    // so with 1 the sample's last byte lies past the compressed length. For the empty sample the
    // target lowers the count to 0.
    he3_roundtrip.Add(Join({1}, s));
  }

  Corpus base64_decode(root / "base64_decode"), base64_roundtrip(root / "base64_roundtrip");
  for (const Bytes& s : samples) {
    String text = platform::TextOfBytes(s);
    base64_decode.Add(Join(text_mode, platform::KeyBytes(text::Base64Encode(text, 60))));
    base64_roundtrip.Add(Join(LineLength(60), s));
  }
  // The extremes of the line length: zero, negative and the largest Integer. 3 * 8192 bytes make
  // 32768 Base64 characters, one more than a line of 32767 holds.
  base64_roundtrip.Add(Join(LineLength(0), samples[6]));
  base64_roundtrip.Add(Join(LineLength(-1), samples[7]));
  base64_roundtrip.Add(Join(LineLength(32767), Bytes(3 * 8192, 'x')));

  // Runs of the lengths around the cipher's thresholds and counter wraps, each kind.
  Corpus cipher_loops(root / "cipher_loops");
  for (unsigned kind = 0; kind < 4; ++kind) {
    Bytes seed = Ascii("\x0Bseed cipher key");
    for (unsigned n : {1u, 3u, 4u, 127u, 128u, 181u, 251u, 463u, 1000u, 5000u}) {
      // Three bytes per run: the kind in the low two bits of the first, then the length, low byte
      // first. Kind 2 with n = 1000 gives A2 E8 03, as the first cast keeps only the low byte of
      // 4002.
      seed.insert(seed.end(), {static_cast<std::uint8_t>(kind + 4 * n),
                               static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)});
    }
    cipher_loops.Add(seed);
  }

  Corpus armour_check(root / "armour_check");
  // In order: a one-character body, an empty body, another version, no footer, and no BEGIN line
  // but blanks around the text.
  for (const std::string& t :
       {kHeader + kVersion + "Q" + kFooter, kHeader + kVersion + kFooter,
        kHeader + "Version: KESMO v2.0.0\r\n" + "QUJD" + kFooter, kHeader + kVersion + "QUJD",
        " \t" + kVersion + "QUJD" + kFooter + "\r\n"}) {
    armour_check.Add(Join(text_mode, Ascii(t)));
  }

  Corpus text_decode(root / "text_decode"), text_plain(root / "text_plain");
  Corpus file_decrypt(root / "file_decrypt"), file_plain(root / "file_plain");
  Corpus file_check(root / "file_check");
  for (const Bytes& s : samples) {
    String message = obj.EncDataSym(platform::TextOfBytes(s), fuzz::kKey, fuzz::kPcc);
    Bytes message_bytes = platform::KeyBytes(message);
    // The comma operator makes the decoding finish before its status is read; the decoded text
    // itself is dropped.
    if (obj.DecDataSym(message, fuzz::kKey, fuzz::kPcc), obj.KesmoReturnValue() != 0) {
      fuzz::Fail("a seed message does not decode");
    }
    text_decode.Add(Join(text_mode, message_bytes));
    if (s.empty()) text_decode.Add(Join({2}, message_bytes));  // the filler text, cse 1
    // Base64 is undone first, then the cipher from byte 0, which leaves the salt, body and trailer
    // that the text_plain target encrypts again.
    text_plain.Add(Decrypted(platform::KeyBytes(text::Base64Decode(message)), 0));

    // The empty sample yields text seeds but no file seeds.
    if (s.empty()) continue;
    Bytes file = s;
    obj.EncryptContent(file, u"txt", fuzz::kKey, fuzz::kPcc);
    // Both content calls work in place, so the trial decryption gets a copy and `file` stays
    // encrypted for the corpora below.
    Bytes check = file;
    String extension;
    if (obj.DecryptContent(check, extension, fuzz::kKey, fuzz::kPcc) != 0 || check != s) {
      fuzz::Fail("a seed file does not decrypt");
    }
    file_decrypt.Add(file);
    file_plain.Add(Decrypted(file, 29));
    file_check.Add(Join({0}, file));
    file_check.Add(Join({1}, s));
  }
  Bytes banner = platform::KeyBytes(fuzz::kFileBanner);
  file_check.Add(Join({0}, banner));
  banner[2] = 'z';  // the banner in another letter case
  file_check.Add(Join({1}, banner));
  file_check.Add({0x81});

  // One well-typed call of each member, its arguments made from a repeated five-letter text.
  Corpus dispatch(root / "dispatch");
  // A length of 5 and then five UTF-16 units, low byte first: 11 bytes, so a call with its three
  // leading bytes and four arguments has 47.
  const Bytes text_arg = {5, 'k', 0, 'e', 0, 'y', 0, 's', 0, '1', 0};
  for (std::uint8_t member = 0; member < 27; ++member) {
    Bytes call = {member, 0, 1};
    // Four arguments are enough for the longest parameter list among members 1 to 27, that of
    // KesmoFile.
    for (int i = 0; i < 4; ++i) call = Join(call, text_arg);
    dispatch.Add(call);
  }
  return 0;
}
