// One file of the list through the library's file job: planned (exists, not empty, its kind,
// its output's name), run and put in place beside it. An output name that is taken is never
// replaced without asking; the source is removed only when asked, after its output is in
// place and only if it has not changed meanwhile.
//
// A file larger than one encrypted file is sure to hold is cut into volumes; the first volume
// of a set decrypts the whole set into one file, and a later volume whose first volume is in
// the same run is decrypted with it.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <set>
#include <vector>

#include "conflict.hpp"
#include "key_panel.hpp"
#include "skarnel/clsDecryption.hpp"
#include "skarnel/files.hpp"

namespace skarnel::desktop {

struct FileOutcome {
  enum class Result { kWritten, kSkipped, kFailed, kCancelled };
  Result result = Result::kFailed;
  Integer status = 0;  // the component's status, 0 when it did not run or succeeded
  QString text;        // what happened, in plain words
  QString details;     // the component's own words for it, when they differ
  // The later volumes of a set decrypted with its first volume, which need no row of their own.
  std::vector<std::filesystem::path> joined;
};

// A file that a cancelled run did not reach.
FileOutcome NotStarted();

class FileRun {
 public:
  // `listed` are the files of the run; files over `volume_content` bytes are cut into
  // volumes of that much.
  FileRun(clsDecryption& obj, const Keys& keys, AskConflict ask, bool remove_source,
          const QStringList& listed, std::int64_t volume_content = kVolumeContent);

  FileOutcome process(const QString& source);

 private:
  // The rule for a taken output, by the user's answer; nothing when the file is skipped.
  std::optional<ExistingOutput> resolve(FileJob& job);
  FileOutcome encryptIntoVolumes(FileJob& job);
  FileOutcome finish(FileJob& job, QString text);

  clsDecryption& obj_;
  const Keys& keys_;
  AskConflict ask_;
  bool remove_source_;
  std::set<std::filesystem::path> listed_;
  std::int64_t volume_content_;
};

}  // namespace skarnel::desktop
