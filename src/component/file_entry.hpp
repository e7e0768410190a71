// The file entry operation and the file format engine on the object: its status, ErrorDetail
// and message around the file runs (file/jobs.hpp).
//
// KesmoFile tests the key, the source's existence, its length and its classification, in
// that order, then encrypts or decrypts the named file; it ends with a status and its
// message, and returns the written file's name on status 0 and the source otherwise. The
// four engine functions are the host extras of clsDecryption and keep its contract.
// DecryptFileTo asks `output_for` for the output (empty: write nothing) once it has read the
// stored extension, before it decrypts the block, since the output is written while the
// block is decrypted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "component/object_state.hpp"
#include "skarnel/clsDecryption.hpp"
#include "skarnel/pending_output.hpp"
#include "skarnel/streams.hpp"
#include "skarnel/types.hpp"

namespace skarnel::component {

String KesmoFile(detail::ObjectState& obj, const String& source, const String& target,
                 std::u16string_view key, std::u16string_view pcc);

Integer EncryptContent(detail::ObjectState& obj, std::vector<std::uint8_t>& content,
                       const String& extension, std::u16string_view key, std::u16string_view pcc);
Integer DecryptContent(detail::ObjectState& obj, std::vector<std::uint8_t>& data, String& extension,
                       std::u16string_view key, std::u16string_view pcc);
Integer EncryptFileTo(detail::ObjectState& obj, const FileInput& source, const FileOutput& output,
                      const String& extension, std::u16string_view key, std::u16string_view pcc,
                      ExistingOutput existing, PendingOutput* pending = nullptr,
                      std::span<const std::uint8_t> salt_note = {});
// EncryptFileTo of content the caller holds in memory.
Integer EncryptBytesTo(detail::ObjectState& obj, std::span<const std::uint8_t> content,
                       const FileOutput& output, const String& extension, std::u16string_view key,
                       std::u16string_view pcc, ExistingOutput existing,
                       PendingOutput* pending = nullptr,
                       std::span<const std::uint8_t> salt_note = {});
Integer DecryptFileTo(detail::ObjectState& obj, const FileInput& source,
                      const std::function<FileOutput(const String& extension)>& output_for,
                      std::u16string_view key, std::u16string_view pcc, ExistingOutput existing,
                      std::filesystem::path* written, PendingOutput* pending = nullptr);

}  // namespace skarnel::component
