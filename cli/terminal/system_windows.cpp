#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "commands/exit_status.hpp"
#include "terminal/system.hpp"

namespace skarnel::cli {
namespace {

// UTF-8 of the UTF-16 text `wide` into `out`, a string of any allocator.
template <class String>
void ToUtf8(const wchar_t* wide, int size, String& out) {
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr);
  out.assign(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, size, out.data(), bytes, nullptr, nullptr);
}

}  // namespace

void PrepareProcess() {
  // No error box that waits for a click: a failure ends the process.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  for (int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
  // Messages are UTF-8, and the progress bar redraws its line with the terminal's escapes;
  // the console shows both as a terminal would.
  ::SetConsoleOutputCP(CP_UTF8);
  for (const DWORD stream : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE handle = ::GetStdHandle(stream);
    DWORD mode;
    if (::GetConsoleMode(handle, &mode)) {
      ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
  }
}

std::vector<std::string> Arguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) ToUtf8(wide[i], static_cast<int>(wcslen(wide[i])), args[i]);
  ::LocalFree(wide);
  return args;
}

int OpenToRead(const std::filesystem::path& path) {
  return _wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

bool IsTerminal(int fd) {
  // _isatty holds for every character device, NUL among them; only a console is one here.
  DWORD mode;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

std::size_t TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
  return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

std::optional<SecretUtf8> TakeEnvironment(const char* name) {
  std::wstring wide_name;
  for (const char* c = name; *c != '\0'; ++c) wide_name.push_back(static_cast<wchar_t>(*c));
  const DWORD size = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  SecretText wide(size, u'\0');
  const DWORD length =
      ::GetEnvironmentVariableW(wide_name.c_str(), reinterpret_cast<wchar_t*>(wide.data()), size);
  SecretUtf8 bytes;
  ToUtf8(reinterpret_cast<const wchar_t*>(wide.data()), static_cast<int>(length), bytes);
  // Gone from the process's environment and from the run-time's copy of it, which is wiped
  // first: no child inherits it.
  if (char* value = std::getenv(name)) WipeBytes(value, std::strlen(value));
  ::SetEnvironmentVariableW(wide_name.c_str(), nullptr);
  _putenv_s(name, "");
  return bytes;
}

bool OutOfSpace(int error) {
  return error == ENOSPC;
}

void SystemRandom(std::span<std::uint8_t> bytes) {
  if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    throw ExitError(exit_status::kInternal, "no random source");
  }
}

}  // namespace skarnel::cli
