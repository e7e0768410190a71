#include <windows.h>

#include <string>

#include "platform/errors.hpp"

namespace skarnel::platform {

std::string SystemReason(int error) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0) return "Unknown error";
  std::u16string reason(reinterpret_cast<const char16_t*>(text), length);
  ::LocalFree(text);
  // The system's text ends in a full stop and a line break.
  while (!reason.empty() && (reason.back() == u'\n' || reason.back() == u'\r' ||
                             reason.back() == u' ' || reason.back() == u'.')) {
    reason.pop_back();
  }
  return Utf8FromText(reason);
}

}  // namespace skarnel::platform
