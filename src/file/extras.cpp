// The file format engine for hosts with names of their own: over buffers and native paths,
// each call an entry operation of its own. Outputs are written whole or not at all, and no
// source is ever deleted.
#include "file/file_ops.hpp"
#include "file/file_source.hpp"
#include "file/jobs.hpp"
#include "file/staged_output.hpp"
#include "platform/files.hpp"

namespace skarnel::file {
namespace {

// Any value but kRefuse lets the output replace a file of that name.
platform::OnExisting OnExistingOf(ExistingOutput existing) {
  return existing == ExistingOutput::kRefuse ? platform::OnExisting::kFail
                                             : platform::OnExisting::kReplace;
}

// Puts the output in place, or hands it over to the caller uncommitted.
void Deliver(detail::ObjectState& obj, StagedOutput& staged, PendingOutput* pending) {
  // With pending set, committing is left to whoever holds the released output.
  if (pending) {
    *pending = staged.Release(obj);
  } else {
    staged.Commit(obj);
  }
}

// The content of a decryption, kept in memory.
class CollectedContent final : public ContentSink {
 public:
  // The extension is not needed here, as the store step receives it too.
  void Start(const String&) override {}
  void Write(std::span<const std::uint8_t> piece) override {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
  }
  std::vector<std::uint8_t> bytes;
};

// The shared end of the four operations, which take their result from obj and not from the run
// call.
Integer Finish(detail::ObjectState& obj) {
  SetReturnString(obj);
  return obj.KesmoReturnValue;
}

}  // namespace

// BufferSource only views content, so the output gathers in a vector of its own and moves in at
// the store step. Until then the caller's bytes stay as they were; after it the source must not be
// read again.
Integer EncryptContent(detail::ObjectState& obj, std::vector<std::uint8_t>& content,
                       const String& extension, const String& key, const String& pcc) {
  obj.ResetStatus();
  std::vector<std::uint8_t> file;
  EncryptionJob job{
      .open =
          [&](String& stored) {
            stored = extension;
            return std::make_unique<BufferSource>(content);
          },
      .stream =
          [&](std::span<const std::uint8_t> piece) {
            file.insert(file.end(), piece.begin(), piece.end());
          },
      .store = [&] { content = std::move(file); },
      .after_store = nullptr,
  };
  RunEncryption(obj, job, key, pcc);
  return Finish(obj);
}

// The mirror of EncryptContent: data and extension change together in the store step, so a run
// that never gets there leaves both as they were.
Integer DecryptContent(detail::ObjectState& obj, std::vector<std::uint8_t>& data, String& extension,
                       const String& key, const String& pcc) {
  obj.ResetStatus();
  CollectedContent content;
  DecryptionJob job{
      .open = [&] { return std::make_unique<BufferSource>(data); },
      .sink = &content,
      .store =
          [&](const String& stored) {
            data = std::move(content.bytes);
            extension = stored;
          },
  };
  RunDecryption(obj, job, key, pcc);
  return Finish(obj);
}

// Hands each piece on to the staged output instead of gathering them here. The extension is stored
// as given, whatever the source is called.
Integer EncryptFileTo(detail::ObjectState& obj, const std::filesystem::path& source,
                      const std::filesystem::path& output, const String& extension,
                      const String& key, const String& pcc, ExistingOutput existing,
                      PendingOutput* pending) {
  obj.ResetStatus();
  // Emptied first, so that a failed run leaves the caller no output from an earlier call.
  if (pending) *pending = PendingOutput();
  StagedOutput staged(OnExistingOf(existing));
  EncryptionJob job{
      .open =
          [&](String& stored) {
            stored = extension;
            return OpenWithCursor(obj, source);
          },
      .stream =
          [&](std::span<const std::uint8_t> piece) {
            // Reached only with a piece in hand, so a run that fails before its first piece never
            // opens an output.
            staged.Open([&] { return std::optional(output); });
            staged.Append(piece);
          },
      .store = [&] { Deliver(obj, staged, pending); },
      .after_store = nullptr,
  };
  RunEncryption(obj, job, key, pcc);
  return Finish(obj);
}

// Takes a callback in place of an output path, since the extension that the name may depend on is
// known only during the run.
Integer DecryptFileTo(
    detail::ObjectState& obj, const std::filesystem::path& source,
    const std::function<std::filesystem::path(const String& extension)>& output_for,
    const String& key, const String& pcc, ExistingOutput existing, std::filesystem::path* written,
    PendingOutput* pending) {
  obj.ResetStatus();
  if (written) written->clear();
  if (pending) *pending = PendingOutput();
  StagedOutput staged(OnExistingOf(existing), platform::Flush::kAsWritten);
  StagedContent content(staged,
                        [&](const String& extension) -> std::optional<std::filesystem::path> {
                          std::filesystem::path output = output_for(extension);
                          // An empty path from output_for means that no output is wanted.
                          if (output.empty()) return std::nullopt;
                          return output;
                        });
  DecryptionJob job{
      .open = [&] { return OpenWithCursor(obj, source); },
      .sink = &content,
      .store =
          [&](const String&) {
            // Without a wanted output nothing is delivered, and written stays empty as cleared
            // above.
            if (!staged.Wanted()) return;
            Deliver(obj, staged, pending);
            // Set after Deliver, so a commit that throws leaves it empty.
            if (written) *written = staged.name();
          },
  };
  RunDecryption(obj, job, key, pcc);
  return Finish(obj);
}

}  // namespace skarnel::file
