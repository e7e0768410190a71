// What a host needs to know of the formats: the kinds CheckKesmoFile and CheckKesmoText
// tell apart, and the encrypted file's banner and its name's extension.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "skarnel/export.h"
#include "skarnel/types.hpp"

namespace skarnel {

// CheckKesmoFile's results.
namespace file_kind {
inline constexpr Integer kPlain = 0;
inline constexpr Integer kEncrypted = 1;   // starts with the banner
inline constexpr Integer kBadVersion = 2;  // named .zqk, without the banner
}  // namespace file_kind

// CheckKesmoText's results.
namespace text_armour {
inline constexpr Integer kNone = 0;        // neither header nor footer
inline constexpr Integer kValid = 1;       // header, version line, body, footer
inline constexpr Integer kBadVersion = 2;  // another line after the header
inline constexpr Integer kIncomplete = 3;  // a header without footer, or the reverse
}  // namespace text_armour

// The plain text an encrypted file starts with; its 29 characters are 29 bytes there.
inline constexpr std::u16string_view kFileBanner = u"= ZQK KESMO v1.0.3 \u00A9 VORSAN =";
// No encrypted file is shorter: the banner, the shortest salt (32 bytes), the end of an
// empty stored extension, the head of an HE3 block (9 bytes) and the trailer (2 bytes).
inline constexpr std::uintmax_t kSmallestEncryptedFile = 29 + 32 + 1 + 9 + 2;
// The extension of an encrypted file's name, without its dot.
inline constexpr std::u16string_view kEncryptedExtension = u"zqk";

// Whether the encrypted `file`, which failed to decrypt with the two key strings (status 22
// or 23), ends before its own content says it should: its header decrypts to one the
// decryption accepts, its compressed block opens as a coded block, and the lengths there
// need more bytes than the file holds. The key is then right and the file cut short. A
// block stored uncompressed carries no length and never tells. Reads only the file's first
// bytes; never fails.
SKARNEL_CXX_API bool FileEndsEarly(const std::filesystem::path& file, std::u16string_view key,
                                   std::u16string_view pcc);

}  // namespace skarnel
