// DecryptContent on files whose decrypted stream is the input: the input is encrypted with the
// fixed key behind the banner, so the fuzzer steers the salt, stored extension, HE3 block and
// trailer. Where the layout is unambiguous (the extension ends before a block of two bytes or
// more) the outcome must be the one the layout gives: 23 for a bad salt, extension or
// trailer, otherwise what HuffmanDecode makes of the block. A decrypted file encrypts and
// decrypts back to the same content and extension.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "cipher/cipher.hpp"
#include "compress/he3.hpp"
#include "engine/poll.hpp"
#include "fuzz_support.hpp"
#include "platform/codepage.hpp"
#include "skarnel/clsDecryption.hpp"

using namespace skarnel;

namespace {

constexpr std::size_t kBannerSize = 29;
constexpr std::size_t kMaxHeaderOffset = 32767;

struct Expected {
  Integer status = 0;
  std::vector<std::uint8_t> content;
  String extension;
};

Expected Ending(Integer status) {
  Expected e;
  e.status = status;
  return e;
}

// The outcome the layout of the decrypted stream `p` gives, when it is unambiguous.
std::optional<Expected> Outcome(const std::vector<std::uint8_t>& p) {
  if (p.empty()) return std::nullopt;
  std::size_t salt = p[0];
  if (salt >= p.size()) return Ending(23);
  // With a salt length of 0 the extension scan decrypts the length byte a second time.
  if (salt == 0) return std::nullopt;
  auto terminator = std::find(p.begin() + salt, p.end(), 0);
  if (terminator == p.end() || kBannerSize + p.size() > kMaxHeaderOffset) return std::nullopt;
  std::size_t block_start = terminator - p.begin() + 1;
  if (block_start + 4 > p.size()) return std::nullopt;  // no block of two bytes before the trailer
  const std::vector<std::uint8_t> ext(p.begin() + salt, terminator);
  if (std::find(ext.begin(), ext.end(), '.') != ext.end()) return Ending(23);
  std::uint8_t s1 = salt >= 3 ? p[salt - 2] : 0;
  std::uint8_t s2 = salt >= 2 ? p[salt - 1] : 0;
  if (p[p.size() - 2] != s1 || p[p.size() - 1] != s2) return Ending(23);

  Expected e;
  e.content.assign(p.begin() + block_start, p.end() - 2);
  e.extension = platform::TextOfBytes(ext);
  Integer last_progress = 0;
  Boolean abort = kFalse;
  HostHooks hooks;
  engine::Poll poll(last_progress, abort, hooks);
  if (!fuzz::Expect(
          [&] {
            compress::HuffmanDecode(e.content, static_cast<Long>(e.content.size()), poll, e.status);
          },
          fuzz::kDecodeErrors)) {
    return Ending(22);
  }
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> plain(data, data + size);
  std::vector<std::uint8_t> file = platform::KeyBytes(fuzz::kFileBanner);
  std::vector<std::uint8_t> sealed = plain;
  cipher::CipherState cipher;
  cipher::SetKey(cipher, fuzz::kKey, fuzz::kPcc);
  cipher::EncryptRun(cipher, sealed.data(), sealed.size());
  file.insert(file.end(), sealed.begin(), sealed.end());

  clsDecryption obj;
  obj.SetHostHooks(fuzz::CheckedHooks());
  std::vector<std::uint8_t> content = file;
  String extension;
  Integer status = 0;
  fuzz::Expect([&] { status = obj.DecryptContent(content, extension, fuzz::kKey, fuzz::kPcc); },
               fuzz::kNoErrors);
  fuzz::Check(status == 0 || status == 5 || status == 22 || status == 23,
              "status other than 0, 5, 22 or 23");
  if (status != 0) fuzz::Check(content == file, "data changed although not decrypted");

  if (auto expected = Outcome(plain)) {
    fuzz::Check(status == expected->status, "status differs from the layout's");
    if (status == 0) {
      fuzz::Check(content == expected->content, "content differs from the block's");
      fuzz::Check(extension == expected->extension, "extension differs from the stored one");
    }
  }
  if (status != 0 || content.empty()) return 0;

  std::vector<std::uint8_t> again = content;
  Integer encrypted = 0;
  fuzz::Expect([&] { encrypted = obj.EncryptContent(again, extension, fuzz::kKey, fuzz::kPcc); },
               fuzz::kNoErrors);
  fuzz::Check(encrypted == 0, "a decrypted file does not encrypt");
  String extension_again;
  fuzz::Expect(
      [&] { encrypted = obj.DecryptContent(again, extension_again, fuzz::kKey, fuzz::kPcc); },
      fuzz::kNoErrors);
  fuzz::Check(encrypted == 0 && again == content, "re-encrypted content does not come back");
  fuzz::Check(extension_again == extension || extension_again == platform::ToLower(extension),
              "re-encrypted extension does not come back");
  return 0;
}
