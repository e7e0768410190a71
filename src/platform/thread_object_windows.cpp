#include <windows.h>

#include <mutex>
#include <new>
#include <vector>

#include "platform/thread_object.hpp"

namespace skarnel::platform::detail {
namespace {

// The slots are freed with the module that holds their callbacks (a DLL may be unloaded
// long before its host's threads end): FlsFree hands every value left to its callback
// while the code is still there.
class Slots {
 public:
  ~Slots() {
    for (DWORD slot : slots_) ::FlsFree(slot);
  }
  void Add(DWORD slot) {
    std::lock_guard lock(mutex_);
    slots_.push_back(slot);
  }

 private:
  std::mutex mutex_;
  std::vector<DWORD> slots_;
};

Slots& TheSlots() {
  static Slots slots;
  return slots;
}

}  // namespace

unsigned long NewThreadSlot(Destroy destroy) {
  Slots& slots = TheSlots();
  const DWORD slot = ::FlsAlloc(destroy);
  if (slot == FLS_OUT_OF_INDEXES) throw std::bad_alloc();
  slots.Add(slot);
  return slot;
}

void* ThreadSlotValue(unsigned long slot) {
  return ::FlsGetValue(slot);
}

void SetThreadSlotValue(unsigned long slot, void* value) {
  ::FlsSetValue(slot, value);
}

}  // namespace skarnel::platform::detail
