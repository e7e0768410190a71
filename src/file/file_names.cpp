/*
 * Derives bare output names and the extension to store from a path's last component, dropping the
 * directory. Going out and back, b.tar.gz gives b.tar.zqk with gz stored, and DecryptedNameOf
 * joins the two into b.tar.gz again.
 */
#include <algorithm>

#include "platform/codepage.hpp"
#include "platform/errors.hpp"
#include "platform/files.hpp"
#include "skarnel/file_names.hpp"

namespace skarnel {

String StoredExtensionOf(const std::filesystem::path& file) {
  const std::optional<String> dotted = platform::ComponentName(file.filename().extension());
  // A name ending in a bare dot has the extension ".", of size 1, and counts as having none.
  if (!dotted || dotted->size() <= 1) return {};
  return platform::ToLower(dotted->substr(1));
}

std::filesystem::path EncryptedNameOf(const std::filesystem::path& file) {
  std::filesystem::path name = file.filename().stem();
  return name += ".zqk";
}

std::filesystem::path WholeEncryptedNameOf(const std::filesystem::path& file) {
  std::filesystem::path name = file.filename();
  return name += ".zqk";
}

bool UsableInName(const String& extension) {
  return std::none_of(extension.begin(), extension.end(),
                      [](char16_t c) { return c == u'/' || c < 0x20 || (c >= 0x7F && c <= 0x9F); });
}

std::filesystem::path DecryptedNameOf(const std::filesystem::path& file, const String& extension) {
  std::filesystem::path name = file.filename().stem();
  // An unusable extension is dropped whole, since a "/" would split the name into two components.
  if (!extension.empty() && UsableInName(extension)) name += platform::NativeName(u"." + extension);
  return name;
}

bool IsUnfinishedOutputName(const std::filesystem::path& file) {
  return platform::IsStagingName(file);
}

}  // namespace skarnel
