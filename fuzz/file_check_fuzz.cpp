// CheckKesmoFile on files of arbitrary first bytes and a few names: FileEncrypted exactly when
// the file starts with the banner, else FileBadVersion exactly when the name ends in ".zqk"
// in any letter case; it never fails and leaves the file as it was. The first input byte
// picks the name (its top bit: no such file), the rest is the file.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "platform/codepage.hpp"
#include "skarnel/clsDecryption.hpp"

using namespace skarnel;

namespace {

struct Name {
  const char* suffix;
  Integer plain_class;  // what a file without the banner is classified as
};
constexpr Name kNames[] = {{"", 0}, {".zqk", 2}, {".ZqK", 2}, {".txt", 0}, {"zqk", 0}};

// A directory of this process for the probe files, removed at exit.
const std::filesystem::path& WorkDir() {
  static const std::filesystem::path dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "skarnel-fuzz-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) fuzz::Fail("cannot make a temporary directory");
    std::atexit([] { std::filesystem::remove_all(WorkDir()); });
    return std::filesystem::path(tmpl);
  }();
  return dir;
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Name& name = kNames[(data[0] & 0x7F) % std::size(kNames)];
  bool missing = data[0] & 0x80;
  const std::vector<std::uint8_t> content(data + 1, data + size);
  std::filesystem::path path = WorkDir() / (std::string("probe") + name.suffix);
  std::filesystem::remove(path);
  if (!missing) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()),
              static_cast<std::streamsize>(content.size()));
  }

  clsDecryption obj;
  Integer found = -1;
  fuzz::Expect([&] { found = obj.CheckKesmoFile(path.u16string()); }, fuzz::kNoErrors);
  const std::vector<std::uint8_t> banner = platform::KeyBytes(fuzz::kFileBanner);
  bool has_banner = !missing && content.size() >= banner.size() &&
                    std::equal(banner.begin(), banner.end(), content.begin());
  fuzz::Check(found == (has_banner ? 1 : name.plain_class), "wrong classification");
  if (!missing) fuzz::Check(ReadAll(path) == content, "classifying changed the file");
  return 0;
}
