// Ctrl-C during a call that has let go of the GIL. Python's own handler only notes the signal
// for the interpreter, which looks at it when the call returns; while a call runs on the main
// thread a handler of the module's own stands in front of it, notes the signal for the call's
// next poll step, and hands it on to the handler it stands in for. Calls on other threads are
// not interrupted, as Python interrupts only its main thread.
#pragma once

namespace skarnel::python {

// With the GIL held, on the thread that starts a call.
class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();  // with the GIL held
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  // Whether Ctrl-C came since the scope began. Any thread, without the GIL.
  bool Interrupted() const;

 private:
  bool active_ = false;
};

// Remembers the main thread; called once when the module is imported.
void NoteMainThread();

}  // namespace skarnel::python
