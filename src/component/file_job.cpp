// FileJob: one file planned, run, committed and its source removed, on the object's file
// operations.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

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

// The status keeps its default here: the problem says what went wrong, and no engine run stands
// behind it.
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

// What a job knows, filled in order: Look sets the source, identity, action and planned result,
// Name the output and extension, and Write the rule for existing files and the pending output.
// Later steps rely on the earlier ones.
struct FileJob::Impl {
  fs::path source;
  fs::path output;
  FileAction action = FileAction::kEncrypt;
  String extension;
  std::optional<String> stored;  // decrypting: the extension the output was named by
  // The source as Look found it. RemoveSource compares the file with it before deleting, and
  // OutputUpToDate takes the source's time from it.
  std::optional<FileIdentity> identity;
  FileResult planned;
  bool taken = false;
  bool is_source = false;
  // Kept from the last Write, because MarkTaken needs it again when Commit fails later.
  ExistingOutput existing = ExistingOutput::kRefuse;
  PendingOutput pending;

  // symlink_status does not follow a link, so a dangling link also holds the name. equivalent does
  // follow links, so a link to the source counts as the source. A look that fails leaves the flag
  // false.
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
    // Looks again instead of using `taken`, as a file may have come to the name since LookAtOutput
    // ran.
    std::error_code error;
    if (result.status == FailureStatus() && existing == ExistingOutput::kRefuse &&
        !output.empty() && fs::exists(fs::symlink_status(output, error))) {
      result.problem = FileProblem::kOutputTaken;
    }
  }
  // Runs the job into `pending`, or without it up to the output in place.
  FileResult Write(clsDecryption& obj, std::u16string_view key, std::u16string_view pcc,
                   ExistingOutput how, PendingOutput* into) {
    // The rule is stored before anything can fail, and the output is looked at afresh because time
    // may have passed since planning.
    existing = how;
    LookAtOutput();
    // Refused under every rule, replacing included, so it is tested before `existing` is.
    if (is_source) {
      return Problem(FileProblem::kOutputTaken, u"the output would replace the source itself");
    }
    // Refuses before any work is done. The result has both the status of a failed run and the
    // problem, so callers can go by either.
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
      // An empty output makes the engine write nothing. If the job was named by "txt" and the file
      // now stores "pdf", this returns {}, `written` and `into` stay empty, and the test below
      // reports kHeaderChanged.
      const auto output_for = [&](const String& found) -> FileOutput {
        if (stored && found != *stored) return {};
        return output;
      };
      // Calls the engine directly, since the object's own DecryptFileTo gives the same output
      // whatever extension is found.
      code = file::DecryptFileTo(detail::ObjectAccess::Of(obj), source, output_for, key, pcc,
                                 existing, &written, into);
    }
    if (code != status::kOk) {
      FileResult result = WithStatus(code, obj.KesmoReturnString(), EndsEarly(code, key, pcc));
      MarkTaken(result);
      return result;
    }
    // Status 0 does not prove that a file was written. A run into `into` leaves `written` unused
    // as proof, because nothing is in place yet.
    if (into ? !*into : written.empty()) {
      return Problem(FileProblem::kHeaderChanged,
                     u"the stored extension is not the one the output was named by; nothing "
                     u"written");
    }
    return {};
  }
  // Whether a decryption that failed with `code` did so because the file is cut short.
  bool EndsEarly(Integer code, std::u16string_view key, std::u16string_view pcc) const {
    // The source is examined again only for a decryption that ended with one of these two codes.
    const bool failed = code == status::kFileRefused || code == status::kDecryptFileError;
    return action == FileAction::kDecrypt && failed && FileEndsEarly(source, key, pcc);
  }
  FileResult WithStatus(Integer code, const String& message, bool ends_early = false) const {
    FileResult result;
    result.status = code;
    result.message = message;
    const auto size = identity ? static_cast<std::uintmax_t>(identity->size) : 0;
    result.hint = FileStatusHint(code, message, size, ends_early).value_or(std::string());
    return result;
  }
};

// Defined where Impl is complete, as unique_ptr needs. A moved-from job has no Impl and can only
// be assigned to or destroyed.
FileJob::FileJob(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FileJob::FileJob(FileJob&&) noexcept = default;
FileJob& FileJob::operator=(FileJob&&) noexcept = default;
FileJob::~FileJob() = default;

// Needs no key and writes nothing. The tests run from cheap to dear: existence and type, then
// length, then the kind of content, so an empty file never reaches ClassifyFile.
FileJob FileJob::Look(const fs::path& source) {
  auto job = std::make_unique<Impl>();
  Impl& j = *job;
  j.source = source;
  struct ::stat st {};
  if (::stat(source.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      j.planned = Problem(FileProblem::kNotAFile, u"not a regular file");
      return FileJob(std::move(job));
    }
    j.identity = IdentityOf(st);
  }
  // A file of another type has already returned, so no identity means that stat failed, for
  // whatever reason.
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

// For a job whose planned() is ok. Under kWholeName a.txt becomes a.txt.zqk and stores no
// extension, since the name still shows it.
void FileJob::Name(std::u16string_view key, std::u16string_view pcc, const fs::path& output_folder,
                   OutputNaming naming) {
  Impl& j = *impl_;
  const fs::path folder = output_folder.empty() ? j.source.parent_path() : output_folder;
  if (j.action == FileAction::kEncrypt && naming == OutputNaming::kWholeName) {
    j.extension.clear();
    j.output = folder / WholeEncryptedNameOf(j.source);
  } else if (j.action == FileAction::kEncrypt) {
    j.extension = StoredExtensionOf(j.source);
    j.output = folder / EncryptedNameOf(j.source);
  } else {
    // Without a stored extension to read, `output` stays empty and counts as not taken.
    j.stored = file::ReadStoredExtension(j.source, key, pcc);
    if (j.stored) {
      j.extension = *j.stored;
      j.output = folder / DecryptedNameOf(j.source, j.extension);
    }
  }
  j.LookAtOutput();
}

// A refused source is never named, so its output() is empty.
FileJob FileJob::Plan(const fs::path& source, std::u16string_view key, std::u16string_view pcc,
                      const fs::path& output_folder, OutputNaming naming) {
  FileJob job = Look(source);
  if (job.planned()) job.Name(key, pcc, output_folder, naming);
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
// Equal times count as up to date: a source time of 100 passes with an output at 100 and fails
// with one at 99. lstat keeps a link from passing for the output.
bool FileJob::OutputUpToDate() const {
  const Impl& j = *impl_;
  struct stat st {};
  if (!j.taken || j.is_source || !j.identity || lstat(j.output.c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode)) {
    return false;
  }
  return IdentityOf(st).modified_ns >= j.identity->modified_ns;
}

// `taken` and `is_source` describe one name, so they must be found again for the new one.
void FileJob::Rename(fs::path output) {
  impl_->output = std::move(output);
  impl_->LookAtOutput();
}

// Changes neither the output's name nor `stored`, so a decryption is still checked against the
// extension that was read.
void FileJob::StoreExtension(String extension) {
  impl_->extension = std::move(extension);
}

// For a.txt.zqk the stem is "a.txt", so the first try is "a.txt (2).zqk". The name is only found
// free, not reserved; the rule for existing files still decides when the output is written.
fs::path FileJob::FreeOutputName() const {
  const fs::path& wanted = impl_->output;
  const fs::path dir = wanted.parent_path();
  const std::string stem = wanted.stem().native();
  const std::string extension = wanted.extension().native();
  for (int n = 2;; ++n) {
    fs::path candidate = dir / (stem + " (" + std::to_string(n) + ")" + extension);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(candidate, error))) return candidate;
  }
}

// Leaves the output in `pending`; it has its name only after Commit.
FileResult FileJob::Run(clsDecryption& obj, std::u16string_view key, std::u16string_view pcc,
                        ExistingOutput existing) {
  return impl_->Write(obj, key, pcc, existing, &impl_->pending);
}

FileResult FileJob::RunAndCommit(clsDecryption& obj, std::u16string_view key,
                                 std::u16string_view pcc, ExistingOutput existing) {
  return impl_->Write(obj, key, pcc, existing, nullptr);
}

// Decrypts the whole source into a stream that drops each piece, so no output file is made and
// kRefuse has nothing to act on.
FileResult FileJob::Check(clsDecryption& obj, std::u16string_view key, std::u16string_view pcc) {
  const StreamWriter discard = [](std::span<const std::uint8_t>) { return true; };
  const Integer code =
      obj.DecryptFileTo(impl_->source, FileOutput(discard), key, pcc, ExistingOutput::kRefuse);
  if (code != status::kOk) {
    return impl_->WithStatus(code, obj.KesmoReturnString(), impl_->EndsEarly(code, key, pcc));
  }
  return {};
}

// A file can take the name between Run and Commit, so the failure goes through MarkTaken as in
// Write. Exceptions other than RuntimeError pass to the caller.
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

// Does not ask whether a run succeeded: call it only once the output is in place.
FileResult FileJob::RemoveSource() {
  Impl& j = *impl_;
  if (!j.identity || !StillTheFile(j.source, *j.identity)) {
    return Problem(FileProblem::kSourceChanged, u"changed since it was read; kept");
  }
  if (unlink(j.source.c_str()) != 0) {
    // errno is read at once, before another call can change it.
    const std::string reason = std::strerror(errno);
    return Problem(FileProblem::kSourceNotRemoved,
                   u"cannot remove: " + String(reason.begin(), reason.end()));
  }
  return {};
}

// `folders` must have an entry for each source; an empty one means the source's own folder, as in
// Name.
std::vector<OutputNaming> NamingsApart(std::span<const fs::path> sources,
                                       std::span<const fs::path> folders) {
  std::error_code error;
  const fs::path here = fs::current_path(error);
  const auto output = [&](std::size_t i, OutputNaming naming) {
    const fs::path folder = folders[i].empty() ? sources[i].parent_path() : folders[i];
    const fs::path name = naming == OutputNaming::kShort ? EncryptedNameOf(sources[i])
                                                         : WholeEncryptedNameOf(sources[i]);
    // Made absolute and normal so that "a.txt" and "./a.txt" compare equal. This works on the text
    // of the path and resolves no links.
    return (here / folder / name).lexically_normal().native();
  };
  std::vector<OutputNaming> namings(sources.size(), OutputNaming::kShort);
  std::vector<std::string> outputs(sources.size());
  std::unordered_map<std::string, std::size_t> takers;
  for (std::size_t i = 0; i < sources.size(); ++i) ++takers[outputs[i] = output(i, namings[i])];
  // Every output of a shared short name goes by its whole name. A whole name may meet
  // another's short name (a.txt.txt and a.txt both as a.txt.zqk): that one goes too, until
  // no short name is shared.
  for (bool renamed = true; renamed;) {
    renamed = false;
    // All that meet are collected before a name changes. With a.txt and a.pdf both at a.zqk,
    // renaming the first at once would drop the count to 1 and leave the second with its short
    // name.
    std::vector<std::size_t> meeting;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (namings[i] == OutputNaming::kShort && takers[outputs[i]] > 1) meeting.push_back(i);
    }
    for (const std::size_t i : meeting) {
      namings[i] = OutputNaming::kWholeName;
      std::string whole = output(i, namings[i]);
      // The naming is already switched, so this source is not collected again. Each source
      // switches at most once, which is why the loop ends.
      if (whole == outputs[i]) continue;
      --takers[outputs[i]];
      ++takers[outputs[i] = std::move(whole)];
      renamed = true;
    }
  }
  return namings;
}

}  // namespace skarnel
