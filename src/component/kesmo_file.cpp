// The component's file operations: classification, the file entry operation, and the
// encryption and decryption of named files with their naming and deleting policy.
#include <algorithm>

#include "component/file_entry.hpp"
#include "engine/status.hpp"
#include "file/file_ops.hpp"
#include "file/file_source.hpp"
#include "file/format.hpp"
#include "file/jobs.hpp"
#include "file/names.hpp"
#include "file/staged_output.hpp"
#include "keys/key_check.hpp"
#include "platform/codepage.hpp"
#include "platform/files.hpp"

namespace skarnel::component {
namespace {

namespace status = engine::status;
constexpr auto kReplace = platform::OnExisting::kReplace;

// With Target equal to Source, the source goes once the output is complete, unless the
// output took its place.
void DeleteSource(const String& source, const String& target, const FileIdentity& written) {
  if (target != source || file::FileExist(source) == kFalse) return;
  std::filesystem::path name = platform::NativeName(source);
  if (platform::IsFile(name, written)) return;
  platform::DeleteFile(name);
}

String EncryptFile(detail::ObjectState& obj, const String& source, const String& target,
                   std::u16string_view key, std::u16string_view pcc) {
  String output;
  FileIdentity written;
  file::StagedOutput staged(kReplace);
  file::EncryptionJob job{
      .open =
          [&](String& extension) {
            extension = file::GetFileExt(source);
            return file::OpenWithCursor(obj.poll(), platform::NativeName(source));
          },
      .stream =
          [&](std::span<const std::uint8_t> piece) {
            staged.Open([&] { return platform::NativeName(file::CutFileExt(target) + u".zqk"); });
            staged.Append(piece);
          },
      .store =
          [&] {
            output = file::CutFileExt(target) + u".zqk";
            written = staged.Commit(obj.poll());
          },
      .after_store = [&] { DeleteSource(source, target, written); },
      .salt_note = {},
  };
  auto run = obj.context();
  const file::RunOutcome outcome = RunEncryption(run, job, key, pcc);
  obj.Take(outcome);
  return outcome.ending == file::Ending::kCompleted ? output : source;
}

String DecryptedName(const String& target, const String& extension) {
  return file::CutFileExt(target) + (extension.empty() ? String() : u"." + extension);
}

String DecryptFile(detail::ObjectState& obj, const String& source, const String& target,
                   std::u16string_view key, std::u16string_view pcc) {
  String output;
  file::StagedOutput staged(kReplace, platform::Flush::kAsWritten);
  file::StagedContent content(staged, [&](const String& extension) {
    return std::optional(platform::NativeName(DecryptedName(target, extension)));
  });
  file::DecryptionJob job{
      .open = [&] { return file::OpenWithCursor(obj.poll(), platform::NativeName(source)); },
      .sink = &content,
      .store =
          [&](const String& extension) {
            output = DecryptedName(target, extension);
            DeleteSource(source, target, staged.Commit(obj.poll()));
          },
  };
  auto run = obj.context();
  const file::RunOutcome outcome = RunDecryption(run, job, key, pcc);
  obj.Take(outcome);
  switch (outcome.ending) {
    case file::Ending::kAborted:
      return source;
    case file::Ending::kRefused:
      return String();
    default:
      return output;
  }
}

}  // namespace

String KesmoFile(detail::ObjectState& obj, const String& source, const String& target,
                 std::u16string_view key, std::u16string_view pcc) {
  String result;
  obj.ResetStatus();
  if (keys::IsValidKey(key) == kFalse) {
    obj.KesmoReturnValue = status::kKeyRefused;
  } else if (file::FileExist(source) == kFalse) {
    obj.KesmoReturnValue = status::kSourceNotFound;
  } else if (platform::FileLength(platform::NativeName(source)) < 1) {
    obj.KesmoReturnValue = status::kEmptyFile;
  } else {
    switch (file::CheckKesmoFile(source)) {
      case file::kFilePlain:
        result = EncryptFile(obj, source, target, key, pcc);
        break;
      case file::kFileEncrypted:
        result = DecryptFile(obj, source, target, key, pcc);
        break;
      default:
        obj.KesmoReturnValue = status::kFileVersion;
        break;
    }
  }
  obj.SetReturnString();
  return obj.KesmoReturnValue != status::kOk ? source : result;
}

}  // namespace skarnel::component
