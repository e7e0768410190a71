#include <windows.h>

#include <string>

#include "commands/exit_status.hpp"
#include "terminal/interrupt.hpp"
#include "terminal/tty_prompt.hpp"

namespace skarnel::cli {
namespace {

// The console's input and output, whatever standard input and output were redirected to.
class Console {
 public:
  Console()
      : in_(::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr)),
        out_(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr)) {}
  ~Console() {
    if (in_ != INVALID_HANDLE_VALUE) ::CloseHandle(in_);
    if (out_ != INVALID_HANDLE_VALUE) ::CloseHandle(out_);
  }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  HANDLE in() const { return in_; }
  bool Open() const {
    DWORD mode;
    return in_ != INVALID_HANDLE_VALUE && out_ != INVALID_HANDLE_VALUE &&
           ::GetConsoleMode(in_, &mode);
  }
  void Write(const char* text) const {
    std::wstring wide;
    for (; *text != '\0'; ++text) wide.push_back(static_cast<unsigned char>(*text));
    DWORD written;
    ::WriteConsoleW(out_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  }

 private:
  HANDLE in_;
  HANDLE out_;
};

// The console's input key by key, with neither echo nor line editing, for as long as it
// lives; Ctrl-C still reaches the process.
class EchoOff {
 public:
  EchoOff(const Console& console, DWORD saved) : console_(console), saved_(saved) {
    ::SetConsoleMode(console_.in(),
                     (saved & ~(ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT)) | ENABLE_PROCESSED_INPUT);
  }
  ~EchoOff() {
    ::SetConsoleMode(console_.in(), saved_);
    console_.Write("\n");
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  const Console& console_;
  DWORD saved_;
};

enum class LineEnd { kNewline, kEndOfInput, kInterrupt };

// Reads the keys typed until Enter: Backspace takes back the last character, Ctrl-Z as the
// first is the end of input. Waits in short steps, since a Ctrl-C brings no key.
LineEnd ReadLine(HANDLE in, SecretText& line) {
  for (;;) {
    if (Interrupted()) return LineEnd::kInterrupt;
    const DWORD waited = ::WaitForSingleObject(in, 50);
    if (waited == WAIT_TIMEOUT) continue;
    INPUT_RECORD record;
    DWORD got = 0;
    if (waited != WAIT_OBJECT_0 || !::ReadConsoleInputW(in, &record, 1, &got)) {
      return LineEnd::kEndOfInput;
    }
    if (got == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const wchar_t c = record.Event.KeyEvent.uChar.UnicodeChar;
    for (WORD n = record.Event.KeyEvent.wRepeatCount; n > 0; --n) {
      if (c == L'\r' || c == L'\n') return LineEnd::kNewline;
      if (c == 0x1A && line.empty()) return LineEnd::kEndOfInput;
      if (c == L'\b') {
        if (!line.empty()) line.pop_back();
      } else if (c != 0) {
        line.push_back(static_cast<char16_t>(c));
      }
    }
  }
}

}  // namespace

std::optional<Secret> AskSecret(const char* prompt) {
  const Console console;
  DWORD saved = 0;
  if (!console.Open() || !::GetConsoleMode(console.in(), &saved)) return std::nullopt;
  SecretText line;
  line.reserve(4096);
  LineEnd end;
  {
    EchoOff echo_off(console, saved);
    console.Write(prompt);
    end = ReadLine(console.in(), line);
  }
  if (end == LineEnd::kInterrupt) DieOfInterrupt();
  if (end != LineEnd::kNewline) {
    throw ExitError(exit_status::kUsage, "no key given: the terminal input ended");
  }
  // The console hands over UTF-16; a lone surrogate is what a byte that is not UTF-8 is on a
  // POSIX terminal.
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char16_t c = line[i];
    const bool high = c >= 0xD800 && c < 0xDC00;
    const bool low = c >= 0xDC00 && c < 0xE000;
    if (low || (high && (i + 1 == line.size() || line[i + 1] < 0xDC00 || line[i + 1] >= 0xE000))) {
      throw ExitError(exit_status::kUsage, "the key typed is not UTF-8 text");
    }
    if (high) ++i;
  }
  return Secret(std::move(line));
}

}  // namespace skarnel::cli
