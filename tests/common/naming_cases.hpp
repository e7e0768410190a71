// One table of tricky names and kinds, run through every host: the file job, KesmoFile, the
// tool and the desktop must name each output alike and refuse the same files with the same
// status. Names are base names in one directory; "\" and ":" are ordinary characters there,
// as on POSIX systems; where a backslash separates a path's parts, a case with one is a path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "skarnel/clsDecryption.hpp"

namespace skarnel::naming_cases {

enum class Kind { kPlain, kEncrypted, kEmpty };

struct Case {
  const char* name;
  Kind kind;
  const char16_t* stored;  // encrypted: the extension its header stores
  const char* output;      // the output beside it; nullptr when the file is refused
  Integer status;          // the refusal's status, 0 when the file runs
  // The output's name is taken before the run (by another file, or by the source itself):
  // the job reports it, the tool refuses, the desktop asks, KesmoFile replaces it.
  bool taken;
};

inline const Case kCases[] = {
    {"C:\\data\\Report.TXT", Kind::kPlain, u"", "C:\\data\\Report.zqk", 0, false},
    {"C:\\my.dir\\notes", Kind::kPlain, u"", "C:\\my.zqk", 0, false},
    {"archive.tar.GZ", Kind::kPlain, u"", "archive.tar.zqk", 0, false},
    {"notes", Kind::kPlain, u"", "notes.zqk", 0, false},
    {"Shouting.ZQK", Kind::kPlain, u"", nullptr, 20, false},
    {"empty.txt", Kind::kEmpty, u"", nullptr, 6, false},
    {"Photo.ZQK", Kind::kEncrypted, u"JPG", "Photo.JPG", 0, false},
    {"renamed.bin", Kind::kEncrypted, u"txt", "renamed.txt", 0, false},
    {"several.dots.v2.zqk", Kind::kEncrypted, u"tar", "several.dots.v2.tar", 0, false},
    {"bare.zqk", Kind::kEncrypted, u"", "bare", 0, false},
    {"taken.txt", Kind::kPlain, u"", "taken.zqk", 0, true},
    {"self.zqk", Kind::kEncrypted, u"zqk", "self.zqk", 0, true},
};

// Whether the case's names are paths on this system, not base names.
inline bool IsPathHere(const Case& c) {
  if (std::filesystem::path::preferred_separator != '\\') return false;
  return std::string_view(c.name).find('\\') != std::string_view::npos ||
         (c.output && std::string_view(c.output).find('\\') != std::string_view::npos);
}

// The first plain file that runs, a base name on this system.
inline const Case& FirstPlainName() {
  for (const Case& c : kCases) {
    if (c.kind == Kind::kPlain && c.status == 0 && !c.taken && !IsPathHere(c)) return c;
  }
  return kCases[0];
}

// The plain content every case holds (or, encrypted, decrypts to).
inline std::vector<std::uint8_t> PlainContent() {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 3000; ++i) bytes.push_back(static_cast<std::uint8_t>("naming "[i % 7]));
  return bytes;
}

// The bytes of the case's file, encrypted with `key` when it is an encrypted one.
inline std::vector<std::uint8_t> FileBytes(const Case& c, const String& key) {
  if (c.kind == Kind::kEmpty) return {};
  std::vector<std::uint8_t> bytes = PlainContent();
  if (c.kind == Kind::kEncrypted) clsDecryption().EncryptContent(bytes, c.stored, key, String());
  return bytes;
}

// What holds the output's name before the run of a taken case that is not its own source.
inline const char kTakenContent[] = "was here first";

}  // namespace skarnel::naming_cases
