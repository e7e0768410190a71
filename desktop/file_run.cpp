/*
 * Takes one source file at a time through planning, the question about a taken name, the run and
 * the optional removal of the original, and words the result for the window. process is the way
 * in: it plans a FileJob, hands a file too large for one output to encryptIntoVolumes, joins a set
 * at its first volume, and otherwise runs the job directly. resolve settles name conflicts through
 * the AskConflict callback, and finish words each success. Failures come back as a FileOutcome
 * built by Failed.
 */
#include "file_run.hpp"

#include <QCoreApplication>
#include <algorithm>

#include "message_bar.hpp"
#include "native_path.hpp"
#include "skarnel/status.hpp"

namespace fs = std::filesystem;

namespace skarnel::desktop {
namespace {

// The free functions here have no tr of their own; this one looks texts up in the "FileRun"
// context.
QString tr(const char* text) {
  return QCoreApplication::translate("FileRun", text);
}

// The last field, the joined volumes, starts empty; only process fills it.
FileOutcome Outcome(FileOutcome::Result result, Integer status, QString text,
                    QString details = QString()) {
  return {result, status, std::move(text), std::move(details), {}};
}

// Expects a result that failed. A specific problem is worded first, then an abort by its status,
// and whatever is left takes its words from the component's message and hint.
FileOutcome Failed(const FileResult& result) {
  switch (result.problem) {
    case FileProblem::kNotAFile:
      return Outcome(FileOutcome::Result::kFailed, status::kOk, tr("Not a regular file"));
    case FileProblem::kHeaderChanged:
      return Outcome(FileOutcome::Result::kFailed, status::kOk,
                     tr("The file changed while it was read; nothing written"));
    case FileProblem::kIncompleteSet:
      return Outcome(FileOutcome::Result::kFailed, status::kOk,
                     tr("An incomplete set of volumes, nothing written: %1")
                         .arg(QString::fromStdU16String(result.message)));
    default:
      break;
  }
  // An abort counts as cancelled, not failed, whichever direction the run had.
  if (result.status == status::kEncodeAborted || result.status == status::kDecodeAborted) {
    return Outcome(FileOutcome::Result::kCancelled, result.status, tr("Cancelled: nothing written"),
                   QString::fromStdU16String(result.message));
  }
  const auto words = PlainWordsOf(result.message, result.hint);
  return Outcome(FileOutcome::Result::kFailed, result.status, words.text, words.details);
}

}  // namespace

FileOutcome NotStarted() {
  return Outcome(FileOutcome::Result::kCancelled, status::kOk,
                 tr("Not started: the run was cancelled"));
}

namespace {

FileOutcome Skipped(const fs::path& taken) {
  return Outcome(FileOutcome::Result::kSkipped, status::kOk,
                 tr("Skipped: %1 exists").arg(QtName(taken.filename())));
}

// An unreadable size counts as 0, so such a file is never cut into volumes and goes down the
// ordinary path.
std::int64_t SizeOf(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? 0 : static_cast<std::int64_t>(size);
}

}  // namespace

FileRun::FileRun(clsDecryption& obj, const Keys& keys, AskConflict ask, bool remove_source,
                 const QStringList& listed, std::int64_t volume_content)
    : obj_(obj),
      keys_(keys),
      ask_(std::move(ask)),
      remove_source_(remove_source),
      volume_content_(volume_content) {
  // Normalised so that the later lookup matches by spelling: "a/./b" and "a/b" become the same
  // entry. The lookup must normalise its path in the same way.
  for (const QString& path : listed) listed_.insert(NativePath(path).lexically_normal());
}

FileOutcome FileRun::process(const QString& source) {
  FileJob job = FileJob::Plan(NativePath(source), keys_.key.text(), keys_.pcc.text());
  if (!job.planned()) return Failed(job.planned());
  const bool encrypting = job.action() == FileAction::kEncrypt;
  // A file of exactly volume_content_ bytes still becomes one output; one byte more sends it to
  // volumes.
  if (encrypting && SizeOf(job.source()) > volume_content_) return encryptIntoVolumes(job);
  QString joined;
  // Only the first volume joins its set. A later one is left alone when its first volume is in the
  // list too, since that entry covers it; if the first is not listed, the later volume goes on as
  // a file by itself.
  if (const auto& volume = job.volume(); volume && volume->index == 1) {
    if (const FileResult set = job.JoinVolumes(keys_.key.text(), keys_.pcc.text()); !set) {
      return Failed(set);
    }
    joined = tr(" (%1 volumes joined)").arg(job.Sources().size());
  } else if (volume && listed_.contains(job.FirstVolumeName().lexically_normal())) {
    return Outcome(
        FileOutcome::Result::kSkipped, status::kOk,
        tr("Left to its first volume, %1").arg(QtName(job.FirstVolumeName().filename())));
  }
  // Taken before resolve, which may rename the job's output. The success text below asks the job
  // again and so shows the name really used.
  const fs::path wanted = job.output();
  const auto existing = resolve(job);
  if (!existing) return Skipped(wanted);
  const FileResult run = job.RunAndCommit(obj_, keys_.key.text(), keys_.pcc.text(), *existing);
  if (!run) return Failed(run);
  FileOutcome outcome = finish(job, (encrypting ? tr("Encrypted to %1") : tr("Decrypted to %1"))
                                            .arg(QtName(job.output().filename())) +
                                        joined);
  const std::vector<fs::path> sources = job.Sources();
  // The first source is the file processed itself, so only the others are reported: a set of three
  // volumes gives two entries.
  outcome.joined.assign(sources.begin() + 1, sources.end());
  return outcome;
}

// Every volume is run before any is put in place, so that a failure leaves none of them.
FileOutcome FileRun::encryptIntoVolumes(FileJob& job) {
  std::vector<FileJob> volumes = job.CutIntoVolumes(volume_content_);
  // An empty vector is how the cut reports that the file needs more than kMostVolumes.
  if (volumes.empty()) {
    return Outcome(FileOutcome::Result::kFailed, status::kOk,
                   tr("Too large: it would take more than %1 volumes").arg(kMostVolumes));
  }
  ExistingOutput existing = ExistingOutput::kRefuse;
  // One question covers the whole set and names the first taken output; the answer then applies to
  // every volume.
  const auto taken = std::find_if(volumes.begin(), volumes.end(),
                                  [](const FileJob& volume) { return volume.OutputTaken(); });
  if (taken != volumes.end()) {
    // Volumes are found by their names, so a taken one is replaced or the file skipped.
    const bool can_replace = std::none_of(volumes.begin(), volumes.end(),
                                          [](const FileJob& v) { return v.OutputIsSource(); });
    // No question is asked when a volume would overwrite a source. Keep both counts as a skip
    // here, as only Replace lets the run go on.
    if (!can_replace || ask_(QtName(taken->output()), true) != Conflict::kReplace) {
      return Skipped(taken->output());
    }
    existing = ExistingOutput::kReplace;
  }
  for (FileJob& volume : volumes) {
    if (const FileResult run = volume.Run(obj_, keys_.key.text(), keys_.pcc.text(), existing);
        !run) {
      return Failed(run);
    }
  }
  for (FileJob& volume : volumes) {
    if (const FileResult put = volume.Commit(); !put) return Failed(put);
  }
  // The count is filled in first and the two names together in one arg call, so a "%3" inside the
  // first file name is not mistaken for a place marker.
  return finish(job, tr("Too large for one encrypted file: encrypted to %1 volumes, %2 to %3")
                         .arg(volumes.size())
                         .arg(QtName(volumes.front().output().filename()),
                              QtName(volumes.back().output().filename())));
}

// Returns how the job should treat an existing output, or nothing when the file is to be skipped.
std::optional<ExistingOutput> FileRun::resolve(FileJob& job) {
  if (!job.OutputTaken()) return ExistingOutput::kRefuse;
  switch (ask_(QtName(job.output()), !job.OutputIsSource())) {
    case Conflict::kReplace:
      if (!job.OutputIsSource()) return ExistingOutput::kReplace;
      // Replace is no valid answer when the output is the source itself, so it ends as a skip even
      // if the callback returns it.
      [[fallthrough]];
    case Conflict::kSkip:
      return std::nullopt;
    case Conflict::kKeepBoth:
      // After the rename the job still refuses an existing output, so a file that takes the new
      // name in the meantime is not replaced by consent given for another.
      job.Rename(job.FreeOutputName());
      return ExistingOutput::kRefuse;
  }
  return std::nullopt;
}

// Called once the output is in place. Trouble with removing the original only adds to the text:
// the outcome stays kWritten, since the output exists either way.
FileOutcome FileRun::finish(FileJob& job, QString text) {
  if (remove_source_) {
    const FileResult removed = job.RemoveSource();
    // Tested ahead of the general failure, so that an original kept on purpose is not reported as
    // one that could not be removed.
    if (removed.problem == FileProblem::kSourceChanged) {
      text += tr("; the original changed during the run and was kept");
    } else if (removed) {
      text += tr("; the original removed");
    } else {
      text += tr("; the original could not be removed");
    }
  }
  return Outcome(FileOutcome::Result::kWritten, status::kOk, text);
}

}  // namespace skarnel::desktop
