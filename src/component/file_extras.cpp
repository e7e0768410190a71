// The file format engine for hosts with names of their own: over buffers, native paths and
// streams, each call an entry operation of its own. A named output is written whole or not
// at all and takes the permissions and modification time of a named source, unless its
// rules say otherwise; a stream gets the output as it is made; only a step of the rules
// (KesmoFile's deletion) ever touches the source.
#include <atomic>
#include <optional>

#include "component/file_entry.hpp"
#include "file/file_ops.hpp"
#include "file/file_source.hpp"
#include "file/jobs.hpp"
#include "file/staged_output.hpp"
#include "platform/errors.hpp"
#include "platform/files.hpp"

namespace skarnel::component {

namespace {

// A named output, staged and put in place whole, or a stream written as the output is made.
class Output {
 public:
  Output(ExistingOutput existing, platform::Flush flush, const OutputRules& rules)
      : staged_(file::OnExistingOf(existing), flush), rules_(rules) {}

  // The first call names the output; an empty one means no output.
  void Open(const std::function<FileOutput()>& name) {
    staged_.Open([&]() -> std::optional<std::filesystem::path> {
      FileOutput output = name();
      if (output.stream) {
        stream_ = std::move(output.stream);
        return std::nullopt;
      }
      if (output.path.empty()) return std::nullopt;
      return output.path;
    });
  }

  // A named output takes the permissions and modification time of a named source, as it
  // was opened, unless its rules say otherwise.
  void KeepAttributesOf(const FileInput& source, const file::FileSource& opened) {
    if (rules_.keep_attributes && !source.path.empty()) staged_.KeepAttributes(opened.attributes());
  }

  void Append(std::span<const std::uint8_t> bytes) {
    if (!stream_) return staged_.Append(bytes);
    if (!failed_ && !stream_(bytes)) failed_ = true;
  }
  // True once the stream took no more.
  bool Refused() const { return failed_; }
  void RaiseRefusal() const { platform::Raise(error_number::kDeviceIo, u"Device I/O error"); }

  // Raises a write the stream refused; puts a named output in place, or hands it over
  // uncommitted.
  void Deliver(detail::ObjectState& obj, PendingOutput* pending, std::filesystem::path* written) {
    if (stream_) {
      if (failed_) RaiseRefusal();
      return;
    }
    if (!staged_.Wanted()) return;
    if (pending) {
      *pending = staged_.Release(obj.poll());
    } else {
      placed_ = staged_.Commit(obj.poll());
    }
    if (written) *written = staged_.name();
  }
  // The rules' step for an output put in place.
  void AfterPlaced() const {
    if (rules_.placed && placed_) rules_.placed(*placed_);
  }

 private:
  file::StagedOutput staged_;
  const OutputRules& rules_;
  std::optional<FileIdentity> placed_;
  StreamWriter stream_;
  std::atomic<bool> failed_ = false;  // set on the decryption's worker thread
};

Integer Finish(detail::ObjectState& obj) {
  obj.SetReturnString();
  return obj.KesmoReturnValue;
}

}  // namespace

Integer EncryptContent(detail::ObjectState& obj, std::vector<std::uint8_t>& content,
                       const String& extension, std::u16string_view key, std::u16string_view pcc) {
  obj.ResetStatus();
  std::vector<std::uint8_t> file;
  file::EncryptionJob job{
      .open =
          [&](String& stored) {
            stored = extension;
            return std::make_unique<engine::BufferSource>(content);
          },
      .stream =
          [&](std::span<const std::uint8_t> piece) {
            file.insert(file.end(), piece.begin(), piece.end());
          },
      .store = [&] { content = std::move(file); },
      .after_store = nullptr,
      .salt_note = {},
  };
  auto run = obj.context();
  obj.Take(file::RunEncryption(run, job, key, pcc));
  return Finish(obj);
}

Integer DecryptContent(detail::ObjectState& obj, std::vector<std::uint8_t>& data, String& extension,
                       std::u16string_view key, std::u16string_view pcc) {
  obj.ResetStatus();
  std::vector<std::uint8_t> content;
  file::DecryptionJob job{
      .open = [&] { return std::make_unique<engine::BufferSource>(data); },
      .start = nullptr,
      .sink =
          [&](std::span<const std::uint8_t> piece) {
            content.insert(content.end(), piece.begin(), piece.end());
          },
      .refused = nullptr,
      .store =
          [&](const String& stored) {
            data = std::move(content);
            extension = stored;
          },
  };
  auto run = obj.context();
  obj.Take(file::RunDecryption(run, job, key, pcc));
  return Finish(obj);
}

namespace {

// Encrypts what `open` opens into the output `output_for` names; `open` may have the output
// keep the source's attributes.
Integer EncryptTo(detail::ObjectState& obj,
                  const std::function<std::unique_ptr<engine::ByteSource>(Output&)>& open,
                  const std::function<FileOutput()>& output_for, const String& extension,
                  std::u16string_view key, std::u16string_view pcc, ExistingOutput existing,
                  PendingOutput* pending, std::span<const std::uint8_t> salt_note,
                  const OutputRules& rules) {
  obj.ResetStatus();
  if (pending) *pending = PendingOutput();
  Output out(existing, platform::Flush::kAtCommit, rules);
  file::EncryptionJob job{
      .open =
          [&](String& stored) {
            stored = extension;
            return open(out);
          },
      .stream =
          [&](std::span<const std::uint8_t> piece) {
            out.Open(output_for);
            out.Append(piece);
            // Nothing waits for a stream's failure: the run ends at once.
            if (out.Refused()) out.RaiseRefusal();
          },
      .store = [&] { out.Deliver(obj, pending, nullptr); },
      .after_store = [&] { out.AfterPlaced(); },
      .salt_note = {salt_note.begin(), salt_note.end()},
  };
  auto run = obj.context();
  obj.Take(file::RunEncryption(run, job, key, pcc));
  return Finish(obj);
}

}  // namespace

Integer EncryptFileTo(detail::ObjectState& obj, const FileInput& source,
                      const std::function<FileOutput()>& output_for, const String& extension,
                      std::u16string_view key, std::u16string_view pcc, ExistingOutput existing,
                      PendingOutput* pending, std::span<const std::uint8_t> salt_note,
                      const OutputRules& rules) {
  const auto open = [&](Output& out) -> std::unique_ptr<engine::ByteSource> {
    auto opened = file::OpenWithCursor(obj.poll(), source);
    out.KeepAttributesOf(source, *opened);
    return opened;
  };
  return EncryptTo(obj, open, output_for, extension, key, pcc, existing, pending, salt_note, rules);
}

Integer EncryptBytesTo(detail::ObjectState& obj, std::span<const std::uint8_t> content,
                       const FileOutput& output, const String& extension, std::u16string_view key,
                       std::u16string_view pcc, ExistingOutput existing, PendingOutput* pending,
                       std::span<const std::uint8_t> salt_note) {
  const auto open = [&](Output&) { return std::make_unique<engine::BufferSource>(content); };
  return EncryptTo(obj, open, [&] { return output; }, extension, key, pcc, existing, pending,
                   salt_note, {});
}

Integer DecryptFileTo(detail::ObjectState& obj, const FileInput& source,
                      const std::function<FileOutput(const String& extension)>& output_for,
                      std::u16string_view key, std::u16string_view pcc, ExistingOutput existing,
                      std::filesystem::path* written, PendingOutput* pending,
                      const OutputRules& rules) {
  obj.ResetStatus();
  if (written) written->clear();
  if (pending) *pending = PendingOutput();
  Output out(existing, platform::Flush::kAsWritten, rules);
  file::DecryptionJob job{
      .open =
          [&] {
            auto opened = file::OpenWithCursor(obj.poll(), source);
            out.KeepAttributesOf(source, *opened);
            return opened;
          },
      .start = [&](const String& extension) { out.Open([&] { return output_for(extension); }); },
      .sink = [&](std::span<const std::uint8_t> piece) { out.Append(piece); },
      .refused = [&] { return out.Refused(); },
      .store =
          [&](const String&) {
            out.Deliver(obj, pending, written);
            out.AfterPlaced();
          },
  };
  auto run = obj.context();
  obj.Take(file::RunDecryption(run, job, key, pcc));
  return Finish(obj);
}

}  // namespace skarnel::component
