// The classification of files (CheckKesmoFile, and the same on a native name), the header
// read ahead of a decryption, and the file layer's rule for an output name that exists.
// CheckKesmoFile never fails and never creates a file. The object's file operations are in
// component/file_entry.hpp.
#pragma once

#include <filesystem>
#include <optional>

#include "file/volumes.hpp"
#include "platform/files.hpp"
#include "skarnel/clsDecryption.hpp"
#include "skarnel/formats.hpp"
#include "skarnel/types.hpp"

namespace skarnel::file {

inline constexpr Integer kFilePlain = file_kind::kPlain;
inline constexpr Integer kFileEncrypted = file_kind::kEncrypted;
inline constexpr Integer kFileBadVersion = file_kind::kBadVersion;

// The file layer's rule for an output name that exists.
platform::OnExisting OnExistingOf(ExistingOutput existing);

Integer CheckKesmoFile(const String& source);
// CheckKesmoFile of a native name: the name test looks at its last four bytes.
Integer ClassifyFile(const std::filesystem::path& file);
// The extension stored in the encrypted file `file`, decrypted with the two key strings as
// its decryption will decrypt it, so that the output can be named first. Nothing when the
// header holds none that the decryption would accept (a file too short for its salt, no
// terminator within reach, a "."), or the file cannot be read: that file cannot decrypt.
// The banner is not looked at. Never fails.
// `volume` receives the volume record its salt holds, if any.
std::optional<String> ReadStoredExtension(const std::filesystem::path& file,
                                          std::u16string_view key, std::u16string_view pcc,
                                          std::optional<VolumeRecord>* volume = nullptr);

}  // namespace skarnel::file
