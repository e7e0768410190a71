// StreamVolumes: a stream of unknown length encrypted into volumes as it arrives, each from
// the content the host holds, all put in place at the end.
#include "component/file_entry.hpp"
#include "file/volumes.hpp"
#include "skarnel/error.hpp"
#include "skarnel/files.hpp"
#include "skarnel/status.hpp"

namespace fs = std::filesystem;

namespace skarnel {

// `written` and `names` grow together, one entry each per successful Add, so the same position in
// both means the same volume.
struct StreamVolumes::Impl {
  fs::path set;
  // Drawn once per set and written into each volume's note, which ties the volumes together.
  std::uint64_t identity = file::NewSetIdentity();
  // Add stores its latest choice here, so that a failure in Commit can be reported under it.
  ExistingOutput existing = ExistingOutput::kRefuse;
  std::vector<PendingOutput> written;
  std::vector<fs::path> names;  // of the outputs written

  FileResult Failure(Integer code, const String& message, const fs::path& name) const {
    FileResult result;
    result.status = code;
    result.message = message;
    result.hint = StatusHint(code, message).value_or(std::string());
    component::MarkTaken(result, status::kEncryptFileError, existing, name);
    return result;
  }
};

StreamVolumes::StreamVolumes(fs::path set) : impl_(std::make_unique<Impl>()) {
  impl_->set = std::move(set);
}
// Defaulted here, where Impl is complete, since destroying the owned Impl needs its full type.
StreamVolumes::StreamVolumes(StreamVolumes&&) noexcept = default;
StreamVolumes& StreamVolumes::operator=(StreamVolumes&&) noexcept = default;
StreamVolumes::~StreamVolumes() = default;

fs::path StreamVolumes::NameOf(std::uint32_t index, bool last) const {
  // The suffix is appended to the whole name, so "a.b" becomes "a.b.zqk" and keeps its own
  // extension.
  if (index == 1 && last) return fs::path(impl_->set.native() + fs::path(".zqk").native());
  // A volume's number takes the width of a set of unknown count: its own, three at least.
  return impl_->set.parent_path() / file::VolumeName(impl_->set.filename().native(), index, 0);
}

FileResult StreamVolumes::Add(clsDecryption& obj, std::span<const std::uint8_t> content, bool last,
                              std::u16string_view key, std::u16string_view pcc,
                              ExistingOutput existing) {
  Impl& s = *impl_;
  s.existing = existing;
  // Counted from 1 over the volumes written so far; a failed Add leaves the number free for the
  // next call.
  const auto index = static_cast<std::uint32_t>(s.written.size() + 1);
  const bool alone = last && index == 1;
  const fs::path name = NameOf(index, last);
  if (index > kMostVolumes) {
    const Integer code = status::kEncryptFileError;
    const String why = u"Overflow: a set holds at most 65535 volumes";
    return s.Failure(code, StatusMessage(code, why).value_or(String()), name);
  }
  // Stays empty for a single output, which is an ordinary file and belongs to no set.
  std::vector<std::uint8_t> note;
  if (!alone) {
    // The last field is the volume count, known only at the end: three volumes carry 0, 0 and 3.
    const auto record = file::SaltNoteOf({s.identity, index, last ? index : 0});
    note.assign(record.begin(), record.end());
  }
  PendingOutput pending;
  // The output is handed over in `pending` and waits there for Commit.
  const Integer code = component::EncryptBytesTo(detail::ObjectAccess::Of(obj), content, name,
                                                 String(), key, pcc, existing, &pending, note);
  if (code != status::kOk) return s.Failure(code, obj.KesmoReturnString(), name);
  s.written.push_back(std::move(pending));
  s.names.push_back(name);
  return {};
}

// Lists volumes as soon as they are added, before Commit has put them in place.
std::vector<fs::path> StreamVolumes::Outputs() const {
  return impl_->names;
}

FileResult StreamVolumes::Commit() {
  Impl& s = *impl_;
  // Goes in volume order and stops at the first failure; the volumes before it are already
  // committed by then.
  for (std::size_t i = 0; i < s.written.size(); ++i) {
    const fs::path& name = s.names[i];
    if (const WriteResult committed = s.written[i].Commit(); !committed) {
      const Integer code = status::kEncryptFileError;
      return s.Failure(code, StatusMessage(code, committed.message).value_or(String()), name);
    }
  }
  return {};
}

}  // namespace skarnel
