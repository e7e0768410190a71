#include "header_peek.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <span>
#include <vector>

#include "byte_transform.hpp"
#include "skarnel/clsDecryption.hpp"
#include "skarnel/codepage.hpp"

namespace skarnel::cli {
namespace {

constexpr std::size_t kBannerSize = 29;
// Header offsets are signed 16-bit: no terminator lies further out.
constexpr std::size_t kHeaderReach = 32768;
// Most headers end within the first few hundred bytes: the cipher stream is decrypted in
// growing steps, from this one on, only as far as the terminator.
constexpr std::size_t kFirstStep = 512;

// The plain bytes of the start of `cipher`, at least as far as the terminator of the stored
// extension; all of them when there is none.
std::vector<std::uint8_t> DecryptHeader(std::span<const std::uint8_t> cipher, const Keys& keys) {
  clsDecryption obj;
  obj.SetKey(keys.key.text(), keys.pcc.text());
  std::vector<std::uint8_t> plain;
  for (std::size_t step = kFirstStep; plain.size() < cipher.size(); step *= 2) {
    const std::size_t from = plain.size();
    const auto next = cipher.subspan(from, std::min(step, cipher.size() - from));
    std::vector<std::uint8_t> piece(next.begin(), next.end());
    DecodeBytes(obj, piece);  // the stream goes on from where the last step left it
    plain.insert(plain.end(), piece.begin(), piece.end());
    const std::size_t salt = plain[0];
    const auto scan = plain.begin() + static_cast<std::ptrdiff_t>(std::max(salt, from));
    if (salt < plain.size() && std::find(scan, plain.end(), 0) != plain.end()) break;
  }
  return plain;
}

}  // namespace

std::optional<String> PeekStoredExtension(const std::filesystem::path& file, const Keys& keys) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> head(kBannerSize + kHeaderReach);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  std::error_code error;
  const auto total = std::filesystem::file_size(file, error);
  if (error || head.size() <= kBannerSize) return std::nullopt;

  const std::vector<std::uint8_t> plain =
      DecryptHeader(std::span<const std::uint8_t>(head).subspan(kBannerSize), keys);

  const std::size_t salt = plain[0];
  if (kBannerSize + salt > total - 1) return std::nullopt;
  const auto end = std::find(plain.begin() + std::min(salt, plain.size()), plain.end(), 0);
  if (end == plain.end()) return std::nullopt;
  String extension = TextOfBytes(std::span<const std::uint8_t>(plain.begin() + salt, end));
  if (extension.find(u'.') != String::npos) return std::nullopt;
  return extension;
}

}  // namespace skarnel::cli
