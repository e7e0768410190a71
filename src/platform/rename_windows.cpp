#include "platform/rename_windows.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/staging_name.hpp"

namespace skarnel::platform {
namespace {

namespace fs = std::filesystem;

// Renames through the handle, for `kind` of FileRenameInfo or FileRenameInfoEx: `flags` stand
// at the head of the request, where the first form holds its ReplaceIfExists.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD kRenameReplace = 0x1;         // FILE_RENAME_FLAG_REPLACE_IF_EXISTS
constexpr DWORD kRenamePosixSemantics = 0x2;  // FILE_RENAME_FLAG_POSIX_SEMANTICS

bool RenameHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, const std::wstring& target,
                  DWORD flags) {
  const std::size_t bytes = sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t);
  std::vector<std::uint8_t> buffer(bytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  std::memcpy(buffer.data(), &flags, sizeof flags);
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::copy(target.begin(), target.end(), rename->FileName);
  return ::SetFileInformationByHandle(file, kind, rename, static_cast<DWORD>(bytes));
}

bool RenameUnsupported(DWORD error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
         error == ERROR_INVALID_FUNCTION || error == ERROR_CALL_NOT_IMPLEMENTED;
}

// Replaces `to`, which someone holds open (the source of an output that takes its name), by
// the open file `file`: the old file is renamed aside, which its readers allow, and deleted
// once the new one has its name; it comes back if that fails. A folder is refused as a path
// error, as on other systems; an old file that cannot move fails as the first rename did.
void ReplaceOpenFile(Handle& file, const fs::path& to, DWORD refused) {
  if (IsDirectory(to)) Fail(ERROR_DIRECTORY);
  const fs::path aside = DirectoryOf(to) / StagingName();
  if (!::MoveFileExW(to.c_str(), aside.c_str(), 0)) Fail(refused);
  if (!RenameHandle(file.get(), FileRenameInfo, fs::absolute(to).native(), kRenameReplace)) {
    const DWORD error = ::GetLastError();
    ::MoveFileExW(aside.c_str(), to.c_str(), 0);
    Fail(error);
  }
  ::SetFileAttributesW(aside.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileW(aside.c_str());
}

}  // namespace

void Rename(Handle& file, const fs::path& from, const fs::path& to, OnExisting existing) {
  // An injected EOPNOTSUPP stands for a file system that renames no file through its handle.
  const int injected = TakeFault(FileOp::kRename);
  if (injected != 0 && injected != EOPNOTSUPP) Fail(SystemErrorOf(injected));
  const std::wstring target = fs::absolute(to).native();
  const bool replace = existing == OnExisting::kReplace;
  if (injected != 0 ||
      (!(replace && RenameHandle(file.get(), kFileRenameInfoEx, target,
                                 kRenameReplace | kRenamePosixSemantics)) &&
       !RenameHandle(file.get(), FileRenameInfo, target, replace ? kRenameReplace : 0))) {
    const DWORD error = injected != 0 ? ERROR_NOT_SUPPORTED : ::GetLastError();
    if (replace && error == ERROR_ACCESS_DENIED) {
      ReplaceOpenFile(file, to, error);
    } else if (RenameUnsupported(error)) {
      if (!file.Close()) Fail(::GetLastError());
      const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
      if (!::MoveFileExW(from.c_str(), to.c_str(), flags)) Fail(::GetLastError());
      return;
    } else {
      Fail(error);
    }
  }
  if (!file.Close()) Fail(::GetLastError());
}

}  // namespace skarnel::platform
