// FileJob: one file planned, run, committed and its source removed, on the object's file
// operations, under the hosts' rules or under KesmoFile's (EntryJob).
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "component/file_entry.hpp"
#include "component/object_state.hpp"
#include "file/file_ops.hpp"
#include "file/names.hpp"
#include "file/volumes.hpp"
#include "platform/files.hpp"
#include "skarnel/codepage.hpp"
#include "skarnel/error.hpp"
#include "skarnel/files.hpp"
#include "skarnel/formats.hpp"
#include "skarnel/output_file.hpp"
#include "skarnel/status.hpp"
#include "skarnel/utf8.hpp"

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

// Appends to `file`; a write that fails ends a decryption with 22, "Device I/O error".
StreamWriter AppendTo(OutputFile& file) {
  return [&file](std::span<const std::uint8_t> bytes) { return file.Append(bytes).ok(); };
}

// The folder an output goes to: `folder`, or the source's own when none is given.
fs::path FolderFor(const fs::path& source, const fs::path& folder) {
  return folder.empty() ? source.parent_path() : folder;
}

// The content of `source` decrypted into `out`, whatever extension it stores.
Integer DecryptInto(detail::ObjectState& obj, const fs::path& source, const FileOutput& out,
                    std::u16string_view key, std::u16string_view pcc) {
  return component::DecryptFileTo(
      obj, source, [&](const String&) { return out; }, key, pcc, ExistingOutput::kRefuse, nullptr);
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
  // A volume: its record, and the stretch of the source it holds when encrypting.
  std::optional<Volume> volume;
  std::int64_t offset = 0;
  std::int64_t length = -1;
  std::vector<FileJob> rest;         // a joined set: the volumes after the first
  std::optional<OutputFile> joined;  // and the output they all go to
  // Under KesmoFile's rules: its names as the component has them, and the output's once the
  // run made it. The output is named only in the run, so nothing is known of it before.
  struct Entry {
    String source;
    String target;
    String output;
  };
  std::optional<Entry> entry;

  // The checks of a source, in this order: found (4), not empty (6), its kind (20 for a name
  // ending in .zqk without the banner); `kind` is asked only of a file that is not empty.
  void Examine(std::optional<std::int64_t> size, const std::function<Integer()>& kind) {
    if (!size) {
      planned = Status(status::kSourceNotFound);
    } else if (*size < 1) {
      planned = Status(status::kEmptyFile);
    } else {
      switch (kind()) {
        case file_kind::kPlain:
          action = FileAction::kEncrypt;
          break;
        case file_kind::kEncrypted:
          action = FileAction::kDecrypt;
          break;
        default:
          planned = Status(status::kFileVersion);
          break;
      }
    }
  }

  void LookAtOutput() {
    std::error_code error;
    taken = component::NameTaken(output);
    is_source = taken && fs::equivalent(source, output, error);
  }
  Integer FailureStatus() const {
    return action == FileAction::kEncrypt ? status::kEncryptFileError : status::kDecryptFileError;
  }
  // A run or commit refused because a file took the output's name under kRefuse.
  void MarkTaken(FileResult& result) const {
    component::MarkTaken(result, FailureStatus(), existing, output);
  }
  // How the run names the output: as planned, or under KesmoFile's rules after its target.
  std::function<FileOutput()> EncryptedOutput() {
    if (!entry) return [this] { return FileOutput(output); };
    return [this] {
      entry->output = file::CutFileExt(entry->target) + u".zqk";
      return FileOutput(output = platform::NativeName(entry->output));
    };
  }
  std::function<FileOutput(const String&)> DecryptedOutput() {
    if (!entry) {
      return [this](const String& found) {
        if (stored && found != *stored) return FileOutput();
        return FileOutput(output);
      };
    }
    return [this](const String& found) {
      entry->output = file::CutFileExt(entry->target) + (found.empty() ? String() : u"." + found);
      return FileOutput(output = platform::NativeName(entry->output));
    };
  }
  // KesmoFile's rules for its output: none of the source's attributes, and with the target
  // equal to the source the source deleted once the output is in place.
  component::OutputRules Rules() {
    if (!entry) return {};
    component::OutputRules rules{.keep_attributes = false, .placed = nullptr};
    if (entry->target == entry->source) {
      rules.placed = [this](const FileIdentity& written) { DeleteEntrySource(written); };
    }
    return rules;
  }
  // The source goes, unless the output took its place.
  void DeleteEntrySource(const FileIdentity& written) const {
    if (file::FileExist(entry->source) == kFalse || platform::IsFile(source, written)) return;
    platform::DeleteFile(source);
  }
  // Runs the job into `pending`, or without it up to the output in place.
  FileResult Write(detail::ObjectState& obj, std::u16string_view key, std::u16string_view pcc,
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
      FileInput stretch(source);
      std::array<std::uint8_t, file::kVolumeRecordLength> note{};
      std::span<const std::uint8_t> salt_note;
      if (volume) {
        stretch.offset = offset;
        stretch.length = length;
        note = file::SaltNoteOf({volume->set, volume->index, volume->count});
        salt_note = note;
      }
      code = component::EncryptFileTo(obj, stretch, EncryptedOutput(), extension, key, pcc,
                                      existing, into, salt_note, Rules());
      written = output;
    } else if (!rest.empty()) {
      return WriteJoined(obj, key, pcc, into != nullptr);
    } else {
      code = component::DecryptFileTo(obj, source, DecryptedOutput(), key, pcc, existing, &written,
                                      into, Rules());
    }
    if (code != status::kOk) {
      // A file cut short says so in its hint, which only the hosts show.
      FileResult result = WithStatus(code, obj.KesmoReturnString, key, pcc,
                                     action == FileAction::kDecrypt && !entry);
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
  // A joined set: every volume decrypted in turn into one output, put in place at Commit
  // (or at once, without `pending`).
  FileResult WriteJoined(detail::ObjectState& obj, std::u16string_view key, std::u16string_view pcc,
                         bool pending) {
    joined.emplace(output, existing);
    if (const WriteResult opened = joined->opened(); !opened) {
      joined.reset();
      return WriteFailure(opened);
    }
    const StreamWriter append = AppendTo(*joined);
    for (std::size_t i = 0; i <= rest.size(); ++i) {
      const fs::path& volume_source = i == 0 ? source : rest[i - 1].source();
      const Integer code = DecryptInto(obj, volume_source, append, key, pcc);
      if (code != status::kOk) {
        joined.reset();
        return WithStatus(code, obj.KesmoReturnString, key, pcc, true);
      }
    }
    return pending ? FileResult() : CommitJoined();
  }
  FileResult CommitJoined() {
    const WriteResult committed = joined->Commit();
    joined.reset();
    if (!committed) return WriteFailure(committed);
    // The joined file takes the permissions and time that the volumes took from the file
    // they were cut from.
    std::error_code error;
    fs::permissions(output, fs::status(source, error).permissions(), error);
    const auto time = fs::last_write_time(source, error);
    if (!error) fs::last_write_time(output, time, error);
    return {};
  }
  // A write of the output that failed: the run's failure status with the error's description.
  FileResult WriteFailure(const WriteResult& failed) const {
    const Integer code = FailureStatus();
    FileResult result = WithStatus(code, StatusMessage(code, failed.message).value_or(String()));
    MarkTaken(result);
    return result;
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
  j.Examine(j.identity ? std::optional(j.identity->size) : std::nullopt,
            [&] { return file::ClassifyFile(source); });
  return FileJob(std::move(job));
}

void FileJob::Name(std::u16string_view key, std::u16string_view pcc, const fs::path& output_folder,
                   OutputNaming naming) {
  Impl& j = *impl_;
  const fs::path folder = FolderFor(j.source, output_folder);
  if (j.action == FileAction::kEncrypt && naming == OutputNaming::kWholeName) {
    j.extension.clear();
    j.output = folder / WholeEncryptedNameOf(j.source);
  } else if (j.action == FileAction::kEncrypt) {
    j.extension = StoredExtensionOf(j.source);
    j.output = folder / EncryptedNameOf(j.source);
  } else {
    std::optional<file::VolumeRecord> record;
    j.stored = file::ReadStoredExtension(j.source, key, pcc, &record);
    if (record) j.volume = Volume{record->set, record->index, record->count};
    if (j.stored) {
      j.extension = *j.stored;
      j.output = folder / DecryptedNameOf(j.source, j.extension);
    }
  }
  j.LookAtOutput();
}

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
bool FileJob::OutputUpToDate() const {
  const Impl& j = *impl_;
  std::error_code error;
  if (!j.taken || j.is_source || !j.identity ||
      fs::symlink_status(j.output, error).type() != fs::file_type::regular) {
    return false;
  }
  const std::optional<FileIdentity> output = IdentityOf(j.output);
  return output && output->modified_ns >= j.identity->modified_ns;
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
    if (!component::NameTaken(candidate)) return candidate;
  }
}

FileResult FileJob::Run(clsDecryption& obj, std::u16string_view key, std::u16string_view pcc,
                        ExistingOutput existing) {
  return impl_->Write(detail::ObjectAccess::Of(obj), key, pcc, existing, &impl_->pending);
}

FileResult FileJob::RunAndCommit(clsDecryption& obj, std::u16string_view key,
                                 std::u16string_view pcc, ExistingOutput existing) {
  return impl_->Write(detail::ObjectAccess::Of(obj), key, pcc, existing, nullptr);
}

FileResult FileJob::Check(clsDecryption& obj, std::u16string_view key, std::u16string_view pcc) {
  const StreamWriter discard = [](std::span<const std::uint8_t>) { return true; };
  const Integer code = DecryptInto(detail::ObjectAccess::Of(obj), impl_->source, discard, key, pcc);
  if (code != status::kOk) return impl_->WithStatus(code, obj.KesmoReturnString(), key, pcc, true);
  for (FileJob& volume : impl_->rest) {
    if (FileResult checked = volume.Check(obj, key, pcc); !checked) return checked;
  }
  return {};
}

namespace {

using file::NewSetIdentity;
using file::VolumeName;
using file::VolumeNumber;

String Text(const std::string& utf8) {
  String text;
  TextFromUtf8(utf8, text);
  return text;
}

String Text(const fs::path& name) {
  const std::u8string utf8 = name.u8string();
  return Text(std::string(utf8.begin(), utf8.end()));
}

using Native = fs::path::string_type;

// The set's name in a volume's own name, when it is named as that volume.
std::optional<Native> SetNameOf(const fs::path& volume, const Volume& v) {
  const Native number = fs::path("." + VolumeNumber(v.index, v.count)).native();
  const Native stem = volume.stem().native();
  if (!stem.ends_with(number)) return std::nullopt;
  return stem.substr(0, stem.size() - number.size());
}

}  // namespace

std::vector<FileJob> FileJob::CutIntoVolumes(std::int64_t volume_content,
                                             const fs::path& output_folder) const {
  const Impl& j = *impl_;
  const std::int64_t size = j.identity ? j.identity->size : 0;
  const std::int64_t count = (size + volume_content - 1) / volume_content;
  if (count < 1 || count > kMostVolumes) return {};
  const std::uint64_t set = NewSetIdentity();
  const fs::path folder = FolderFor(j.source, output_folder);
  std::vector<FileJob> volumes;
  for (std::int64_t i = 0; i < count; ++i) {
    auto volume = std::make_unique<Impl>();
    volume->source = j.source;
    volume->action = FileAction::kEncrypt;
    volume->identity = j.identity;
    volume->volume =
        Volume{set, static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(count)};
    volume->offset = i * volume_content;
    volume->length = std::min(volume_content, size - volume->offset);
    volume->output = folder / VolumeName(j.source.filename().native(), volume->volume->index,
                                         volume->volume->count);
    volume->LookAtOutput();
    volumes.push_back(FileJob(std::move(volume)));
  }
  return volumes;
}

const std::optional<Volume>& FileJob::volume() const {
  return impl_->volume;
}

FileResult FileJob::JoinVolumes(std::u16string_view key, std::u16string_view pcc,
                                const fs::path& output_folder) {
  Impl& j = *impl_;
  const Volume first = *j.volume;
  // big.bin.001.zqk: the set's name is what comes before ".001".
  const std::optional<Native> name = SetNameOf(j.source, first);
  if (!name) {
    return Problem(FileProblem::kIncompleteSet,
                   u"not named as the first volume of its set (" +
                       Text(VolumeName(Native(fs::path("NAME").native()), 1, first.count)) + u")");
  }
  // A set written from a stream (count 0) goes on up to the volume whose count is its number.
  const bool followed = first.count == 0;
  std::vector<FileJob> rest;
  for (std::uint32_t i = 2; followed ? i <= kMostVolumes : i <= first.count; ++i) {
    const fs::path file = VolumeName(*name, i, first.count);
    FileJob volume = FileJob::Look(j.source.parent_path() / file);
    const std::string shown =
        std::to_string(i) + (followed ? "" : " of " + std::to_string(first.count));
    if (!volume.planned() || volume.action() != FileAction::kDecrypt) {
      return Problem(FileProblem::kIncompleteSet,
                     u"volume " + Text(shown) + u" is missing (" + Text(file) + u")" +
                         (followed ? u"; volume " + Text(std::to_string(i - 1)) +
                                         u" is not the last of its set"
                                   : u""));
    }
    volume.Name(key, pcc);
    const std::optional<Volume>& found = volume.volume();
    const bool last = followed && found == Volume{first.set, i, i};
    if (!last && found != Volume{first.set, i, first.count}) {
      return Problem(FileProblem::kIncompleteSet,
                     Text(file) + u" is not volume " + Text(shown) + u" of this set");
    }
    rest.push_back(std::move(volume));
    if (last) break;
  }
  if (followed && (rest.empty() || rest.back().volume()->count == 0)) {
    return Problem(FileProblem::kIncompleteSet, u"the set has no last volume");
  }
  j.rest = std::move(rest);
  const fs::path folder = FolderFor(j.source, output_folder);
  j.output = folder / *name;
  j.LookAtOutput();
  return {};
}

fs::path FileJob::FirstVolumeName() const {
  const Impl& j = *impl_;
  if (!j.volume) return {};
  const std::optional<Native> name = SetNameOf(j.source, *j.volume);
  if (!name) return {};
  const fs::path first = j.source.parent_path() / VolumeName(*name, 1, j.volume->count);
  // The last volume of a set written from a stream records its number as the count, while
  // the first was named for a count not known: past 999 the two widths differ.
  std::error_code error;
  if (j.volume->index == j.volume->count && !fs::exists(first, error)) {
    return j.source.parent_path() / VolumeName(*name, 1, 0);
  }
  return first;
}

std::vector<fs::path> FileJob::Sources() const {
  std::vector<fs::path> sources{impl_->source};
  for (const FileJob& volume : impl_->rest) sources.push_back(volume.source());
  return sources;
}

FileResult FileJob::Commit() {
  Impl& j = *impl_;
  if (j.joined) return j.CommitJoined();
  if (const WriteResult committed = j.pending.Commit(); !committed) {
    return j.WriteFailure(committed);
  }
  return {};
}

FileResult FileJob::RemoveSource() {
  Impl& j = *impl_;
  for (FileJob& volume : j.rest) {
    if (FileResult removed = volume.RemoveSource(); !removed) return removed;
  }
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

namespace component {

bool NameTaken(const fs::path& name) {
  std::error_code error;
  return !name.empty() && fs::exists(fs::symlink_status(name, error));
}

void MarkTaken(FileResult& result, Integer failure, ExistingOutput existing,
               const fs::path& output) {
  if (result.status == failure && existing == ExistingOutput::kRefuse && NameTaken(output)) {
    result.problem = FileProblem::kOutputTaken;
  }
}

FileJob EntryJob::Plan(const String& source, const String& target) {
  auto job = std::make_unique<FileJob::Impl>();
  FileJob::Impl& j = *job;
  j.entry = FileJob::Impl::Entry{source, target, String()};
  std::optional<std::int64_t> size;
  if (file::FileExist(source) == kTrue) {
    j.source = platform::NativeName(source);
    size = platform::FileLength(j.source);
  }
  j.Examine(size, [&] { return file::CheckKesmoFile(source); });
  if (j.planned && j.action == FileAction::kEncrypt) j.extension = file::GetFileExt(source);
  return FileJob(std::move(job));
}

FileResult EntryJob::Run(FileJob& job, detail::ObjectState& obj, std::u16string_view key,
                         std::u16string_view pcc) {
  return job.impl_->Write(obj, key, pcc, ExistingOutput::kReplace, nullptr);
}

const String& EntryJob::Output(const FileJob& job) {
  return job.impl_->entry->output;
}

}  // namespace component

void ContentBound::Add(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t b : bytes) ++counts_[b];
  total_ += bytes.size();
  // Up to 2^28 - 1 bytes always fit (at most 8 bits a byte); past that, the entropy of what was
  // read bounds the compressed form from below, checked once a MiB.
  constexpr std::uint64_t kAlwaysFits = (std::uint64_t{1} << 28) - 1;
  constexpr std::uint64_t kCheckEvery = std::uint64_t{1} << 20;
  if (too_large_ || total_ <= kAlwaysFits || total_ < next_check_) return;
  next_check_ = total_ + kCheckEvery;
  double bits = 0;
  const auto n = static_cast<double>(total_);
  for (const std::uint64_t count : counts_) {
    if (count > 0) bits += static_cast<double>(count) * std::log2(n / static_cast<double>(count));
  }
  constexpr double kMostBits = 2147483647.0 + 4096.0;  // a margin for the rounding
  too_large_ = bits > kMostBits;
}

std::vector<OutputNaming> NamingsApart(std::span<const fs::path> sources,
                                       std::span<const fs::path> folders) {
  std::error_code error;
  const fs::path here = fs::current_path(error);
  const auto output = [&](std::size_t i, OutputNaming naming) {
    const fs::path folder = FolderFor(sources[i], folders[i]);
    const fs::path name = naming == OutputNaming::kShort ? EncryptedNameOf(sources[i])
                                                         : WholeEncryptedNameOf(sources[i]);
    return (here / folder / name).lexically_normal().native();
  };
  std::vector<OutputNaming> namings(sources.size(), OutputNaming::kShort);
  std::vector<Native> outputs(sources.size());
  std::unordered_map<Native, std::size_t> takers;
  for (std::size_t i = 0; i < sources.size(); ++i) ++takers[outputs[i] = output(i, namings[i])];
  // Every output of a shared short name goes by its whole name. A whole name may meet
  // another's short name (a.txt.txt and a.txt both as a.txt.zqk): that one goes too, until
  // no short name is shared.
  for (bool renamed = true; renamed;) {
    renamed = false;
    std::vector<std::size_t> meeting;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (namings[i] == OutputNaming::kShort && takers[outputs[i]] > 1) meeting.push_back(i);
    }
    for (const std::size_t i : meeting) {
      namings[i] = OutputNaming::kWholeName;
      Native whole = output(i, namings[i]);
      if (whole == outputs[i]) continue;
      --takers[outputs[i]];
      ++takers[outputs[i] = std::move(whole)];
      renamed = true;
    }
  }
  return namings;
}

}  // namespace skarnel
