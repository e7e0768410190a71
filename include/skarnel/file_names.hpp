// The names of encrypted and decrypted files on a native file system, read the POSIX way:
// only the base name has an extension (a "." in a directory name never counts), and a
// leading "." belongs to the name. Hosts name outputs with these, so that every host names
// them alike.
//
//   dir/report.TXT  encrypts to  report.zqk, storing the extension "txt"
//   dir/report.zqk  storing "txt" decrypts to  report.txt
//   dir/report.TXT  encrypts after its whole name to  report.TXT.zqk, storing none,
//                   which decrypts to  report.TXT
#pragma once

#include <filesystem>

#include "skarnel/export.h"
#include "skarnel/types.hpp"

namespace skarnel {

// The extension to store for `file`: its base name after the last ".", lower-cased; empty
// when there is none or it is not UTF-8.
SKARNEL_CXX_API String StoredExtensionOf(const std::filesystem::path& file);
// The base name of `file` without its extension, followed by ".zqk".
SKARNEL_CXX_API std::filesystem::path EncryptedNameOf(const std::filesystem::path& file);
// The whole base name of `file`, followed by ".zqk": with no extension stored, it decrypts to
// the base name of `file` again.
SKARNEL_CXX_API std::filesystem::path WholeEncryptedNameOf(const std::filesystem::path& file);
// Whether a stored extension may become part of a name: no "/" and no control character
// (C0, DEL or C1). An empty extension is usable.
SKARNEL_CXX_API bool UsableInName(const String& extension);
// The base name of `file` without its extension, followed by "." and `extension` when that
// is not empty and usable.
SKARNEL_CXX_API std::filesystem::path DecryptedNameOf(const std::filesystem::path& file,
                                                      const String& extension);
// Whether `file` is named as an output still being written: on a file system without unnamed
// files, what a run stopped by force leaves behind (readable by its owner only). Never an
// input.
SKARNEL_CXX_API bool IsUnfinishedOutputName(const std::filesystem::path& file);

}  // namespace skarnel
