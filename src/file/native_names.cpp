/*
 * Defines the same functions as file/file_names.cpp on native byte strings, so a program can link
 * just one of the two. The stem's bytes pass through unconverted, even where they are not valid
 * UTF-8; only the extension is turned into text and back.
 */
#include <algorithm>

#include "platform/codepage.hpp"
#include "platform/errors.hpp"
#include "platform/files.hpp"
#include "skarnel/file_names.hpp"

namespace skarnel {

String StoredExtensionOf(const std::filesystem::path& file) {
  std::string dotted = file.filename().extension().native();
  if (dotted.size() <= 1) return {};
  String extension;
  // An extension that is not valid UTF-8 counts as none.
  if (!platform::TextFromUtf8(std::string_view(dotted).substr(1), extension)) return {};
  return platform::ToLower(extension);
}

std::filesystem::path EncryptedNameOf(const std::filesystem::path& file) {
  return file.filename().stem().native() + ".zqk";
}

std::filesystem::path WholeEncryptedNameOf(const std::filesystem::path& file) {
  return file.filename().native() + ".zqk";
}

bool UsableInName(const String& extension) {
  return std::none_of(extension.begin(), extension.end(),
                      [](char16_t c) { return c == u'/' || c < 0x20 || (c >= 0x7F && c <= 0x9F); });
}

std::filesystem::path DecryptedNameOf(const std::filesystem::path& file, const String& extension) {
  std::string name = file.filename().stem().native();
  // An empty or unusable extension adds no dot either: a.zqk becomes a.
  if (!extension.empty() && UsableInName(extension)) {
    name.push_back('.');
    name.append(platform::Utf8FromText(extension));
  }
  return name;
}

bool IsUnfinishedOutputName(const std::filesystem::path& file) {
  return platform::IsStagingName(file);
}

}  // namespace skarnel
