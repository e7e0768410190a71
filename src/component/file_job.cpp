// FileJob: one file planned, run, committed and its source removed, on the object's file
// operations.
#include <optional>

#include "component/file_entry.hpp"
#include "component/object_state.hpp"
#include "file/file_ops.hpp"
#include "skarnel/codepage.hpp"
#include "skarnel/error.hpp"
#include "skarnel/files.hpp"
#include "skarnel/formats.hpp"
#include "skarnel/status.hpp"

namespace fs = std::filesystem;

namespace skarnel {

namespace {

FileResult Problem(FileProblem problem, std::u16string_view message) {
  FileResult result;
  result.problem = problem;
  result.message = String(message);
  return result;
}

FileResult Status(Integer code) {
  FileResult result;
  result.status = code;
  result.message = StatusMessage(code).value_or(String());
  result.hint = StatusHint(code).value_or(std::string());
  return result;
}

}  // namespace

struct FileJob::Impl {
  fs::path source;
  fs::path output;
  FileAction action = FileAction::kEncrypt;
  String extension;
  std::optional<String> stored;  // decrypting: the extension the output was named by
  std::optional<FileIdentity> identity;
  FileResult planned;
  bool taken = false;
  bool is_source = false;
  ExistingOutput existing = ExistingOutput::kRefuse;
  PendingOutput pending;

  void LookAtOutput() {
    std::error_code error;
    taken = !output.empty() && fs::exists(fs::symlink_status(output, error));
    is_source = taken && fs::equivalent(source, output, error);
  }
  Integer FailureStatus() const {
    return action == FileAction::kEncrypt ? status::kEncryptFileError : status::kDecryptFileError;
  }
  // A run or commit refused because a file took the output's name under kRefuse.
  void MarkTaken(FileResult& result) const {
    std::error_code error;
    if (result.status == FailureStatus() && existing == ExistingOutput::kRefuse &&
        !output.empty() && fs::exists(fs::symlink_status(output, error))) {
      result.problem = FileProblem::kOutputTaken;
    }
  }
  // Runs the job into `pending`, or without it up to the output in place.
  FileResult Write(clsDecryption& obj, std::u16string_view key, std::u16string_view pcc,
                   ExistingOutput how, PendingOutput* into) {
    existing = how;
    LookAtOutput();
    if (is_source) {
      return Problem(FileProblem::kOutputTaken, u"the output would replace the source itself");
    }
    if (taken && existing == ExistingOutput::kRefuse) {
      FileResult result =
          WithStatus(FailureStatus(),
                     StatusMessage(FailureStatus(), u"File already exists").value_or(String()));
      result.problem = FileProblem::kOutputTaken;
      return result;
    }
    Integer code = 0;
    fs::path written;
    if (action == FileAction::kEncrypt) {
      code = obj.EncryptFileTo(source, output, extension, key, pcc, existing, into);
      written = output;
    } else {
      const auto output_for = [&](const String& found) -> FileOutput {
        if (stored && found != *stored) return {};
        return output;
      };
      code = file::DecryptFileTo(detail::ObjectAccess::Of(obj), source, output_for, key, pcc,
                                 existing, &written, into);
    }
    if (code != status::kOk) {
      FileResult result =
          WithStatus(code, obj.KesmoReturnString(), key, pcc, action == FileAction::kDecrypt);
      MarkTaken(result);
      return result;
    }
    if (into ? !*into : written.empty()) {
      return Problem(FileProblem::kHeaderChanged,
                     u"the stored extension is not the one the output was named by; nothing "
                     u"written");
    }
    return {};
  }
  // `code` with its message and hint; a decryption that failed or was refused is looked at
  // once more with `key` and `pcc`, since a file cut short says so in its hint.
  FileResult WithStatus(Integer code, const String& message, std::u16string_view key = {},
                        std::u16string_view pcc = {}, bool decrypted = false) const {
    FileResult result;
    result.status = code;
    result.message = message;
    const auto size = identity ? static_cast<std::uintmax_t>(identity->size) : 0;
    const bool ends_early = decrypted &&
                            (code == status::kFileRefused || code == status::kDecryptFileError) &&
                            FileEndsEarly(source, key, pcc);
    result.hint = FileStatusHint(code, message, size, ends_early).value_or(std::string());
    return result;
  }
};

FileJob::FileJob(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FileJob::FileJob(FileJob&&) noexcept = default;
FileJob& FileJob::operator=(FileJob&&) noexcept = default;
FileJob::~FileJob() = default;

FileJob FileJob::Look(const fs::path& source) {
  auto job = std::make_unique<Impl>();
  Impl& j = *job;
  j.source = source;
  std::error_code error;
  const fs::file_status st = fs::status(source, error);
  if (fs::exists(st) && !fs::is_regular_file(st)) {
    j.planned = Problem(FileProblem::kNotAFile, u"not a regular file");
    return FileJob(std::move(job));
  }
  if (fs::exists(st)) j.identity = IdentityOf(source);
  if (!j.identity) {
    j.planned = Status(status::kSourceNotFound);
  } else if (j.identity->size < 1) {
    j.planned = Status(status::kEmptyFile);
  } else {
    switch (file::ClassifyFile(source)) {
      case file_kind::kPlain:
        j.action = FileAction::kEncrypt;
        break;
      case file_kind::kEncrypted:
        j.action = FileAction::kDecrypt;
        break;
      default:
        j.planned = Status(status::kFileVersion);
        break;
    }
  }
  return FileJob(std::move(job));
}

void FileJob::Name(std::u16string_view key, std::u16string_view pcc,
                   const fs::path& output_folder) {
  Impl& j = *impl_;
  const fs::path folder = output_folder.empty() ? j.source.parent_path() : output_folder;
  if (j.action == FileAction::kEncrypt) {
    j.extension = StoredExtensionOf(j.source);
    j.output = folder / EncryptedNameOf(j.source);
  } else {
    j.stored = file::ReadStoredExtension(j.source, key, pcc);
    if (j.stored) {
      j.extension = *j.stored;
      j.output = folder / DecryptedNameOf(j.source, j.extension);
    }
  }
  j.LookAtOutput();
}

FileJob FileJob::Plan(const fs::path& source, std::u16string_view key, std::u16string_view pcc,
                      const fs::path& output_folder) {
  FileJob job = Look(source);
  if (job.planned()) job.Name(key, pcc, output_folder);
  return job;
}

const FileResult& FileJob::planned() const {
  return impl_->planned;
}
FileAction FileJob::action() const {
  return impl_->action;
}
const fs::path& FileJob::source() const {
  return impl_->source;
}
const fs::path& FileJob::output() const {
  return impl_->output;
}
const String& FileJob::extension() const {
  return impl_->extension;
}
bool FileJob::ExtensionLeftOut() const {
  return impl_->action == FileAction::kDecrypt && !impl_->extension.empty() &&
         !UsableInName(impl_->extension);
}
bool FileJob::ExtensionInexact() const {
  return impl_->action == FileAction::kEncrypt && !AllInCodePage(impl_->extension);
}
bool FileJob::OutputTaken() const {
  return impl_->taken;
}
bool FileJob::OutputIsSource() const {
  return impl_->is_source;
}

void FileJob::Rename(fs::path output) {
  impl_->output = std::move(output);
  impl_->LookAtOutput();
}

void FileJob::StoreExtension(String extension) {
  impl_->extension = std::move(extension);
}

fs::path FileJob::FreeOutputName() const {
  const fs::path& wanted = impl_->output;
  const fs::path dir = wanted.parent_path();
  for (int n = 2;; ++n) {
    fs::path name = wanted.stem();
    name += " (" + std::to_string(n) + ")";
    name += wanted.extension();
    const fs::path candidate = dir / name;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(candidate, error))) return candidate;
  }
}

FileResult FileJob::Run(clsDecryption& obj, std::u16string_view key, std::u16string_view pcc,
                        ExistingOutput existing) {
  return impl_->Write(obj, key, pcc, existing, &impl_->pending);
}

FileResult FileJob::RunAndCommit(clsDecryption& obj, std::u16string_view key,
                                 std::u16string_view pcc, ExistingOutput existing) {
  return impl_->Write(obj, key, pcc, existing, nullptr);
}

FileResult FileJob::Check(clsDecryption& obj, std::u16string_view key, std::u16string_view pcc) {
  const StreamWriter discard = [](std::span<const std::uint8_t>) { return true; };
  const Integer code =
      obj.DecryptFileTo(impl_->source, FileOutput(discard), key, pcc, ExistingOutput::kRefuse);
  if (code != status::kOk) return impl_->WithStatus(code, obj.KesmoReturnString(), key, pcc, true);
  return {};
}

FileResult FileJob::Commit() {
  Impl& j = *impl_;
  try {
    j.pending.Commit();
  } catch (const RuntimeError& error) {
    const Integer code = j.FailureStatus();
    FileResult result =
        j.WithStatus(code, StatusMessage(code, error.description()).value_or(String()));
    j.MarkTaken(result);
    return result;
  }
  return {};
}

FileResult FileJob::RemoveSource() {
  Impl& j = *impl_;
  if (!j.identity || !StillTheFile(j.source, *j.identity)) {
    return Problem(FileProblem::kSourceChanged, u"changed since it was read; kept");
  }
  if (std::error_code error; !fs::remove(j.source, error)) {
    const std::string reason = error.message();
    return Problem(FileProblem::kSourceNotRemoved,
                   u"cannot remove: " + String(reason.begin(), reason.end()));
  }
  return {};
}

}  // namespace skarnel
