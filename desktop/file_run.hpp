// One file of the list through the library's file job: planned (exists, not empty, its kind,
// its output's name), run and put in place beside it. An output name that is taken is never
// replaced without asking; the source is removed only when asked, after its output is in
// place and only if it has not changed meanwhile.
#pragma once

#include <QString>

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
};

// A file that a cancelled run did not reach.
FileOutcome NotStarted();

class FileRun {
 public:
  FileRun(clsDecryption& obj, const Keys& keys, AskConflict ask, bool remove_source);

  FileOutcome process(const QString& source);

 private:
  // The rule for a taken output, by the user's answer; nothing when the file is skipped.
  std::optional<ExistingOutput> resolve(FileJob& job);
  FileOutcome finish(FileJob& job);

  clsDecryption& obj_;
  const Keys& keys_;
  AskConflict ask_;
  bool remove_source_;
};

}  // namespace skarnel::desktop
