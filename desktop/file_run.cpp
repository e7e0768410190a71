/*
 * Takes one source path from the first checks to a FileOutcome for the list. process() picks
 * encrypt() or decrypt() by the kind the component finds; each works out the wanted output name,
 * lets resolve() settle a taken one with the user, notes the source's identity before the run and
 * hands over to finish(). That identity later decides whether the source may be removed. A
 * RuntimeError thrown on the way ends in process() as a failed outcome.
 */
#include "file_run.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "native_path.hpp"
#include "skarnel/error.hpp"
#include "skarnel/file_identity.hpp"
#include "skarnel/file_names.hpp"
#include "skarnel/formats.hpp"
#include "skarnel/status.hpp"
#include "wording.hpp"

namespace fs = std::filesystem;

namespace skarnel::desktop {
namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("FileRun", text);
}

FileOutcome Failed(Integer status, const String& message) {
  const auto hint = StatusHint(status);
  return {FileOutcome::Result::kFailed, status, QString::fromStdU16String(message),
          hint ? Sentence(*hint) : QString()};
}

FileOutcome FailedWith(Integer status) {
  return Failed(status, StatusMessage(status).value_or(String()));
}

// A skip carries kOk because no run took place.
FileOutcome Skipped(const fs::path& taken) {
  return {FileOutcome::Result::kSkipped, status::kOk,
          tr("Skipped: %1 exists").arg(QtName(taken.filename())), QString()};
}

// Compares the files and not the spelling of their paths, so a link and its target count as one.
// When the comparison itself fails, the answer is false.
bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return fs::equivalent(a, b, error);
}

}  // namespace

// For "notes.txt" this tries "notes (2).txt", then "notes (3).txt" and so on. Only the last
// extension is split off: "a.tar.gz" gives "a.tar (2).gz".
fs::path FreeNameFor(const fs::path& wanted) {
  const fs::path dir = wanted.parent_path();
  const std::string stem = wanted.stem().native();
  const std::string extension = wanted.extension().native();
  for (int n = 2;; ++n) {
    fs::path candidate = dir / (stem + " (" + std::to_string(n) + ")" + extension);
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as a
    // taken name.
    if (!fs::exists(fs::symlink_status(candidate, error))) return candidate;
  }
}

FileRun::FileRun(clsDecryption& obj, const Keys& keys, AskConflict ask, bool remove_source)
    : obj_(obj), keys_(keys), ask_(std::move(ask)), remove_source_(remove_source) {}

FileOutcome FileRun::process(const QString& source) {
  const QFileInfo info(source);
  if (!info.exists()) return FailedWith(status::kSourceNotFound);
  // The component has no part in this failure, so the status stays kOk. Callers must tell failure
  // by `result`, not by `status`.
  if (!info.isFile()) {
    return {FileOutcome::Result::kFailed, status::kOk, tr("Not a regular file"), QString()};
  }
  if (info.size() < 1) return FailedWith(status::kEmptyFile);
  try {
    switch (obj_.CheckKesmoFile(ComponentName(source))) {
      case file_kind::kPlain:
        return encrypt(NativePath(source));
      case file_kind::kEncrypted:
        return decrypt(NativePath(source));
      default:
        return FailedWith(status::kFileVersion);
    }
  } catch (const RuntimeError& error) {
    return {FileOutcome::Result::kFailed, status::kOk, QString::fromUtf8(error.what()), QString()};
  }
}

// A free name goes through with the default kRefuse. Only the answer Replace, given for a file
// other than the source, yields kReplace.
std::optional<FileRun::Output> FileRun::resolve(const fs::path& source, const fs::path& wanted) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(wanted, error))) return Output{wanted};
  const bool is_source = SameFile(source, wanted);
  switch (ask_(QtName(wanted), !is_source)) {
    case Conflict::kReplace:
      // If the output would be the source itself, even the answer Replace falls through to a skip,
      // so that a file is not written over while it is being read.
      if (!is_source) return Output{wanted, ExistingOutput::kReplace};
      [[fallthrough]];
    case Conflict::kSkip:
      return std::nullopt;
    case Conflict::kKeepBoth:
      return Output{FreeNameFor(wanted)};
  }
  return std::nullopt;
}

FileOutcome FileRun::encrypt(const fs::path& source) {
  const fs::path wanted = source.parent_path() / EncryptedNameOf(source);
  const auto output = resolve(source, wanted);
  if (!output) return Skipped(wanted);
  // Taken after the question, so that a change made while the dialog is open does not count as one
  // made during the run.
  const auto before = IdentityOf(source);
  const Integer status = obj_.EncryptFileTo(source, output->name, StoredExtensionOf(source),
                                            keys_.key.text(), keys_.pcc.text(), output->existing);
  return finish(status, source, output->name, true, before);
}

// The output is named by the stored extension, read from the header first as the decryption
// will read it, so that a taken name is settled before the one run. A header that gives no
// extension cannot decrypt: the run then says why.
FileOutcome FileRun::decrypt(const fs::path& source) {
  const auto before = IdentityOf(source);
  const auto extension = ReadStoredExtension(source, keys_.key.text(), keys_.pcc.text());
  std::optional<Output> output;
  // Without an extension there is no name to settle, so `output` stays empty and the run gets
  // kRefuse.
  if (extension) {
    const fs::path wanted = source.parent_path() / DecryptedNameOf(source, *extension);
    output = resolve(source, wanted);
    if (!output) return Skipped(wanted);
  }
  fs::path written;
  // The callback gets the extension the run itself reads. If the first read gave "txt" and this
  // one gives "doc", it returns an empty path, since the user was asked about another name. An
  // empty `extension` equals no string, so `output` is dereferenced only when it holds a name.
  const Integer status = obj_.DecryptFileTo(
      source, [&](const String& stored) { return stored == extension ? output->name : fs::path(); },
      keys_.key.text(), keys_.pcc.text(), output ? output->existing : ExistingOutput::kRefuse,
      &written);
  // Must come before finish(), which would take kOk for success and could go on to remove the
  // source.
  if (status == status::kOk && written.empty()) {
    return {FileOutcome::Result::kFailed, status::kOk,
            tr("The file changed while it was read; nothing written"), QString()};
  }
  return finish(status, source, written, false, before);
}

FileOutcome FileRun::finish(Integer status, const fs::path& source, const fs::path& written,
                            bool encrypting, const std::optional<FileIdentity>& before) {
  if (status != status::kOk) return Failed(status, obj_.KesmoReturnString());
  QString text =
      (encrypting ? tr("Encrypted to %1") : tr("Decrypted to %1")).arg(QtName(written.filename()));
  if (!remove_source_) return {FileOutcome::Result::kWritten, status::kOk, text, QString()};
  // With no identity from before the run there is nothing to compare, and the source is kept.
  if (!before || !StillTheFile(source, *before)) {
    text += tr("; the original changed during the run and was kept");
  } else if (QFile::remove(QtName(source))) {
    text += tr("; the original removed");
  } else {
    // The output is in place by now, so a failed removal changes only the text and the result
    // stays kWritten.
    text += tr("; the original could not be removed");
  }
  return {FileOutcome::Result::kWritten, status::kOk, text, QString()};
}

}  // namespace skarnel::desktop
