#include "header_peek.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include "byte_transform.hpp"
#include "skarnel/clsDecryption.hpp"
#include "skarnel/codepage.hpp"

namespace skarnel::cli {
namespace {

constexpr std::size_t kBannerSize = 29;
// Header offsets are signed 16-bit: no terminator lies further out.
constexpr std::size_t kHeaderReach = 32768;

}  // namespace

std::optional<String> PeekStoredExtension(const std::filesystem::path& file, const Keys& keys) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> head(kBannerSize + kHeaderReach);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  std::error_code error;
  const auto total = std::filesystem::file_size(file, error);
  if (error || head.size() <= kBannerSize) return std::nullopt;

  std::vector<std::uint8_t> plain(head.begin() + kBannerSize, head.end());
  clsDecryption obj;
  obj.SetKey(keys.key.text(), keys.pcc.text());
  DecodeBytes(obj, plain);

  const std::size_t salt = plain[0];
  if (kBannerSize + salt > total - 1) return std::nullopt;
  const auto end = std::find(plain.begin() + std::min(salt, plain.size()), plain.end(), 0);
  if (end == plain.end()) return std::nullopt;
  String extension = TextOfBytes(std::span<const std::uint8_t>(plain.begin() + salt, end));
  if (extension.find(u'.') != String::npos) return std::nullopt;
  return extension;
}

}  // namespace skarnel::cli
