#include "host_hooks.hpp"

#include <windows.h>

#include "runtime/objects.hpp"
#include "skarnel/clsDecryption.hpp"

namespace skarnel::win {
namespace {

void ShowBusyCursor() {
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

void RestoreCursor() {
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

// Dispatches what is waiting in the thread's queue. A quit message is put back for the
// host's own loop to see.
void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

void InstallHostHooks(skarnel_clsDecryption* object) {
  runtime::HeldObject held(object);
  (*held).SetHostHooks({ShowBusyCursor, RestoreCursor, PumpMessages, {}});
}

}  // namespace skarnel::win
