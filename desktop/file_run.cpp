#include "file_run.hpp"

#include <QCoreApplication>

#include "message_bar.hpp"
#include "native_path.hpp"
#include "skarnel/status.hpp"

namespace fs = std::filesystem;

namespace skarnel::desktop {
namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("FileRun", text);
}

FileOutcome Failed(const FileResult& result) {
  switch (result.problem) {
    case FileProblem::kNotAFile:
      return {FileOutcome::Result::kFailed, status::kOk, tr("Not a regular file"), QString()};
    case FileProblem::kHeaderChanged:
      return {FileOutcome::Result::kFailed, status::kOk,
              tr("The file changed while it was read; nothing written"), QString()};
    default:
      break;
  }
  if (result.status == status::kEncodeAborted || result.status == status::kDecodeAborted) {
    return {FileOutcome::Result::kCancelled, result.status, tr("Cancelled: nothing written"),
            QString::fromStdU16String(result.message)};
  }
  const auto words = PlainWordsOf(result.message, result.hint);
  return {FileOutcome::Result::kFailed, result.status, words.text, words.details};
}

}  // namespace

FileOutcome NotStarted() {
  return {FileOutcome::Result::kCancelled, status::kOk, tr("Not started: the run was cancelled"),
          QString()};
}

namespace {

FileOutcome Skipped(const fs::path& taken) {
  return {FileOutcome::Result::kSkipped, status::kOk,
          tr("Skipped: %1 exists").arg(QtName(taken.filename())), QString()};
}

}  // namespace

FileRun::FileRun(clsDecryption& obj, const Keys& keys, AskConflict ask, bool remove_source)
    : obj_(obj), keys_(keys), ask_(std::move(ask)), remove_source_(remove_source) {}

FileOutcome FileRun::process(const QString& source) {
  FileJob job = FileJob::Plan(NativePath(source), keys_.key.text(), keys_.pcc.text());
  if (!job.planned()) return Failed(job.planned());
  const fs::path wanted = job.output();
  const auto existing = resolve(job);
  if (!existing) return Skipped(wanted);
  const FileResult run = job.RunAndCommit(obj_, keys_.key.text(), keys_.pcc.text(), *existing);
  if (!run) return Failed(run);
  return finish(job);
}

std::optional<ExistingOutput> FileRun::resolve(FileJob& job) {
  if (!job.OutputTaken()) return ExistingOutput::kRefuse;
  switch (ask_(QtName(job.output()), !job.OutputIsSource())) {
    case Conflict::kReplace:
      if (!job.OutputIsSource()) return ExistingOutput::kReplace;
      [[fallthrough]];
    case Conflict::kSkip:
      return std::nullopt;
    case Conflict::kKeepBoth:
      job.Rename(job.FreeOutputName());
      return ExistingOutput::kRefuse;
  }
  return std::nullopt;
}

FileOutcome FileRun::finish(FileJob& job) {
  const bool encrypting = job.action() == FileAction::kEncrypt;
  QString text = (encrypting ? tr("Encrypted to %1") : tr("Decrypted to %1"))
                     .arg(QtName(job.output().filename()));
  if (remove_source_) {
    const FileResult removed = job.RemoveSource();
    if (removed.problem == FileProblem::kSourceChanged) {
      text += tr("; the original changed during the run and was kept");
    } else if (removed) {
      text += tr("; the original removed");
    } else {
      text += tr("; the original could not be removed");
    }
  }
  return {FileOutcome::Result::kWritten, status::kOk, text, QString()};
}

}  // namespace skarnel::desktop
