// The file entry operation, classification, and the file format engine over buffers,
// native paths and streams: the object's layer, which turns the runs' outcomes into its
// status, ErrorDetail and message.
//
// KesmoFile tests the key, the source's existence, its length and its classification, in
// that order, then encrypts or decrypts the named file; it ends with a status and its
// message, and returns the written file's name on status 0 and the source otherwise.
// CheckKesmoFile never fails and never creates a file. The four engine functions are the
// host extras of clsDecryption and keep its contract. DecryptFileTo asks `output_for` for
// the output (empty: write nothing) once it has read the stored extension, before it
// decrypts the block, since the output is written while the block is decrypted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "component/object_state.hpp"
#include "platform/files.hpp"
#include "skarnel/clsDecryption.hpp"
#include "skarnel/formats.hpp"
#include "skarnel/pending_output.hpp"
#include "skarnel/streams.hpp"
#include "skarnel/types.hpp"

namespace skarnel::file {

inline constexpr Integer kFilePlain = file_kind::kPlain;
inline constexpr Integer kFileEncrypted = file_kind::kEncrypted;
inline constexpr Integer kFileBadVersion = file_kind::kBadVersion;

// The file layer's rule for an output name that exists.
platform::OnExisting OnExistingOf(ExistingOutput existing);

Integer CheckKesmoFile(const String& source);
String KesmoFile(detail::ObjectState& obj, const String& source, const String& target,
                 std::u16string_view key, std::u16string_view pcc);

Integer EncryptContent(detail::ObjectState& obj, std::vector<std::uint8_t>& content,
                       const String& extension, std::u16string_view key, std::u16string_view pcc);
Integer DecryptContent(detail::ObjectState& obj, std::vector<std::uint8_t>& data, String& extension,
                       std::u16string_view key, std::u16string_view pcc);
Integer EncryptFileTo(detail::ObjectState& obj, const FileInput& source, const FileOutput& output,
                      const String& extension, std::u16string_view key, std::u16string_view pcc,
                      ExistingOutput existing, PendingOutput* pending = nullptr);
Integer DecryptFileTo(detail::ObjectState& obj, const FileInput& source,
                      const std::function<FileOutput(const String& extension)>& output_for,
                      std::u16string_view key, std::u16string_view pcc, ExistingOutput existing,
                      std::filesystem::path* written, PendingOutput* pending = nullptr);

}  // namespace skarnel::file
