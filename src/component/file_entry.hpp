// The file entry operation and the file format engine on the object: its status, ErrorDetail
// and message around the file runs (file/jobs.hpp).
//
// KesmoFile tests the key, then runs the file job under its own rules (EntryJob): it ends
// with a status and its message, and returns the written file's name on status 0 and the
// source otherwise. The four engine functions are the host extras of clsDecryption and keep
// its contract. EncryptFileTo asks `output_for` for the output when it comes to write it;
// DecryptFileTo asks it once it has read the stored extension, before it decrypts the block,
// since the output is written while the block is decrypted. An empty output writes nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "component/object_state.hpp"
#include "skarnel/clsDecryption.hpp"
#include "skarnel/file_identity.hpp"
#include "skarnel/files.hpp"
#include "skarnel/pending_output.hpp"
#include "skarnel/streams.hpp"
#include "skarnel/types.hpp"

namespace skarnel::component {

String KesmoFile(detail::ObjectState& obj, const String& source, const String& target,
                 std::u16string_view key, std::u16string_view pcc);

// The file job under the rules KesmoFile defines, which are not the hosts' (files.cpp):
// - the source is looked at by the component's name: FileExist (4), the length the system
//   reports for it (6; a failed query raises), CheckKesmoFile (20);
// - the output is named after `target` when the run comes to write it: `target` up to its
//   last "." anywhere, followed by ".zqk" (storing the extension after the source's last
//   ".") or by "." and the extension the run reads (nothing when none is stored); a name
//   that cannot be made fails the run;
// - it replaces a file of that name, the source itself included, and takes none of the
//   source's attributes;
// - with `target` equal to `source` (exactly), the run deletes the source once the output
//   is in place, unless the output took its place; a failed deletion is its status 12 or 22.
struct EntryJob {
  static FileJob Plan(const String& source, const String& target);
  // Runs the job through `obj` and puts the output in place. REQUIRES: planned() is ok.
  static FileResult Run(FileJob& job, detail::ObjectState& obj, std::u16string_view key,
                        std::u16string_view pcc);
  // The written file's name, as the component names it.
  static const String& Output(const FileJob& job);
};

// Whether a file, or a link to anything or nothing, holds `name`.
bool NameTaken(const std::filesystem::path& name);
// A run refused with `failure` (its status 12 or 22) under kRefuse because a file holds
// `output`: the result says the output was taken.
void MarkTaken(FileResult& result, Integer failure, ExistingOutput existing,
               const std::filesystem::path& output);

// What a run does for a named output besides writing it: whether the output takes the
// source's permissions and modification time, and a step once it is in place, within the
// run, whose failure is the run's status 12 or 22.
struct OutputRules {
  bool keep_attributes = true;
  std::function<void(const FileIdentity& written)> placed;
};

Integer EncryptContent(detail::ObjectState& obj, std::vector<std::uint8_t>& content,
                       const String& extension, std::u16string_view key, std::u16string_view pcc);
Integer DecryptContent(detail::ObjectState& obj, std::vector<std::uint8_t>& data, String& extension,
                       std::u16string_view key, std::u16string_view pcc);
Integer EncryptFileTo(detail::ObjectState& obj, const FileInput& source,
                      const std::function<FileOutput()>& output_for, const String& extension,
                      std::u16string_view key, std::u16string_view pcc, ExistingOutput existing,
                      PendingOutput* pending = nullptr,
                      std::span<const std::uint8_t> salt_note = {}, const OutputRules& rules = {});
inline Integer EncryptFileTo(detail::ObjectState& obj, const FileInput& source,
                             const FileOutput& output, const String& extension,
                             std::u16string_view key, std::u16string_view pcc,
                             ExistingOutput existing, PendingOutput* pending = nullptr,
                             std::span<const std::uint8_t> salt_note = {}) {
  return EncryptFileTo(
      obj, source, [&] { return output; }, extension, key, pcc, existing, pending, salt_note);
}
// EncryptFileTo of content the caller holds in memory.
Integer EncryptBytesTo(detail::ObjectState& obj, std::span<const std::uint8_t> content,
                       const FileOutput& output, const String& extension, std::u16string_view key,
                       std::u16string_view pcc, ExistingOutput existing,
                       PendingOutput* pending = nullptr,
                       std::span<const std::uint8_t> salt_note = {});
Integer DecryptFileTo(detail::ObjectState& obj, const FileInput& source,
                      const std::function<FileOutput(const String& extension)>& output_for,
                      std::u16string_view key, std::u16string_view pcc, ExistingOutput existing,
                      std::filesystem::path* written, PendingOutput* pending = nullptr,
                      const OutputRules& rules = {});

}  // namespace skarnel::component
