#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
  // Messages are UTF-8; the console shows them as such.
  ::SetConsoleOutputCP(CP_UTF8);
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

LineRedraw PrepareLineRedraw() {
  // Consoles before Windows 10 have no escape sequences and refuse the mode.
  const HANDLE console = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode;
  return ::GetConsoleMode(console, &mode) &&
                 ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)
             ? LineRedraw::kEscapes
             : LineRedraw::kSpaces;
}

void WriteToStandardError(std::string_view utf8) {
  // Wine's console acts on escape sequences only in what is written to it as a console, not
  // in what is written to it as a file.
  std::fflush(stderr);
  const HANDLE console = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode;
  if (::GetConsoleMode(console, &mode)) {
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(),
                          static_cast<int>(wide.size()));
    DWORD written;
    if (::WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) {
      return;
    }
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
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
  if (char* value = std::getenv(name)) SecureWipe(value, std::strlen(value));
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
