// One file of the list through the component: checked the way KesmoFile checks a source
// (exists, not empty, its kind by CheckKesmoFile), encrypted or decrypted by its kind into
// the name the tool gives it, beside it. An output name that is taken is never replaced
// without asking; the source is removed only when asked, after its output is in place and
// only if it has not changed meanwhile.
#pragma once

#include <QString>
#include <filesystem>
#include <optional>

#include "conflict.hpp"
#include "key_panel.hpp"
#include "skarnel/clsDecryption.hpp"
#include "skarnel/file_identity.hpp"

namespace skarnel::desktop {

struct FileOutcome {
  enum class Result { kWritten, kSkipped, kFailed };
  Result result = Result::kFailed;
  Integer status = 0;  // the component's status, 0 when it did not run or succeeded
  QString text;        // what happened, for the list
  QString hint;
};

class FileRun {
 public:
  FileRun(clsDecryption& obj, const Keys& keys, AskConflict ask, bool remove_source);

  FileOutcome process(const QString& source);

 private:
  struct Output {
    std::filesystem::path name;
    ExistingOutput existing = ExistingOutput::kRefuse;
  };
  // Where `wanted` is to be written; nothing when the user skips the file.
  std::optional<Output> resolve(const std::filesystem::path& source,
                                const std::filesystem::path& wanted);
  FileOutcome encrypt(const std::filesystem::path& source);
  FileOutcome decrypt(const std::filesystem::path& source);
  FileOutcome finish(Integer status, const std::filesystem::path& source,
                     const std::filesystem::path& written, bool encrypting,
                     const std::optional<FileIdentity>& before);

  clsDecryption& obj_;
  const Keys& keys_;
  AskConflict ask_;
  bool remove_source_;
};

// `wanted` with " (2)", " (3)", ... before its extension: the first such name that is free.
std::filesystem::path FreeNameFor(const std::filesystem::path& wanted);

}  // namespace skarnel::desktop
