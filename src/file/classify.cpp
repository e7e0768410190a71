// CheckKesmoFile and the same classification of a native name, and the file layer's rule
// for an output name that exists.
#include <algorithm>
#include <optional>

#include "file/file_ops.hpp"
#include "file/format.hpp"
#include "platform/codepage.hpp"
#include "platform/files.hpp"

namespace fs = std::filesystem;

namespace skarnel::file {

platform::OnExisting OnExistingOf(ExistingOutput existing) {
  return existing == ExistingOutput::kRefuse ? platform::OnExisting::kFail
                                             : platform::OnExisting::kReplace;
}

namespace {

// Whether the file starts with the banner; a file that cannot be read does not.
bool StartsWithBanner(const std::filesystem::path& file) {
  std::vector<std::uint8_t> head(kBannerLength, 0);
  try {
    std::vector<std::uint8_t> read = platform::ReadFirstBytes(file, kBannerLength);
    std::copy(read.begin(), read.end(), head.begin());
  } catch (...) {
    // A file that cannot be read is classified by its name alone.
  }
  return platform::TextOfBytes(head) == kFileBanner;
}

}  // namespace

Integer CheckKesmoFile(const String& source) {
  std::optional<fs::path> native;
  try {
    native = platform::NativeName(source);
  } catch (...) {
    // A name no file can have (a NUL in it) is classified by its name alone too.
  }
  if (native && StartsWithBanner(*native)) return kFileEncrypted;
  std::u16string_view tail = source;
  if (tail.size() > 4) tail.remove_prefix(tail.size() - 4);
  return platform::ToUpper(tail) == u".ZQK" ? kFileBadVersion : kFilePlain;
}

Integer ClassifyFile(const std::filesystem::path& file) {
  if (StartsWithBanner(file)) return kFileEncrypted;
  std::basic_string_view<fs::path::value_type> tail = file.native();  // wchar_t on Windows
  if (tail.size() > 4) tail.remove_prefix(tail.size() - 4);
  const bool zqk = tail.size() == 4 && tail[0] == '.' && (tail[1] | 0x20) == 'z' &&
                   (tail[2] | 0x20) == 'q' && (tail[3] | 0x20) == 'k';
  return zqk ? kFileBadVersion : kFilePlain;
}

}  // namespace skarnel::file
