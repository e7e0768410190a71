// The calling thread's own object of a type, made on first use and destroyed when the thread
// ends. ThisThreads<T>() gives it, or nullptr once the thread has destroyed it (a call from a
// destructor that runs later at the thread's end; on Windows such a call gets a new object).
//
// On Windows the objects live in the system's fiber-local storage. mingw-w64 emulates
// thread_local: the emulation frees a thread's variables when a std::thread's function
// returns, and only then do the destructors of thread_local objects run, on freed memory,
// bringing other variables back to life as they touch them.
#pragma once

namespace skarnel::platform {

#ifdef _WIN32

namespace detail {
using Destroy = void(__stdcall*)(void*);
// A fiber-local slot, whose value `destroy` gets when its thread ends; null until set.
unsigned long NewThreadSlot(Destroy destroy);
void* ThreadSlotValue(unsigned long slot);
void SetThreadSlotValue(unsigned long slot, void* value);

template <class T>
void __stdcall DestroyThreadObject(void* object) {
  delete static_cast<T*>(object);
}
}  // namespace detail

template <class T>
T* ThisThreads() {
  static const unsigned long slot = detail::NewThreadSlot(&detail::DestroyThreadObject<T>);
  void* object = detail::ThreadSlotValue(slot);
  if (object == nullptr) {
    object = new T;
    detail::SetThreadSlotValue(slot, object);
  }
  return static_cast<T*>(object);
}

#else

namespace detail {
template <class T>
inline thread_local bool gone = false;  // trivially destructible: valid to the thread's end

template <class T>
struct Holder {
  T object;
  ~Holder() { gone<T> = true; }
};
}  // namespace detail

template <class T>
T* ThisThreads() {
  if (detail::gone<T>) return nullptr;
  thread_local detail::Holder<T> holder;
  return &holder.object;
}

#endif

}  // namespace skarnel::platform
