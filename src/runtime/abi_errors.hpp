// Errors at the binary interface: no exception crosses it. Every entry point runs its work
// under Guarded, which clears the calling thread's last error, and turns whatever the work
// throws into a failing skarnel_result with the error kept for skarnel_take_error_info.
#pragma once

#include <new>
#include <string_view>

#include "skarnel/error.hpp"
#include "skarnel/skarnel.h"
#include "skarnel/types.hpp"

namespace skarnel::runtime {

// A call the interface refuses before or instead of running the member.
struct CallRefused {
  skarnel_result result;
  String description;
};

[[noreturn]] void Refuse(skarnel_result result, std::u16string_view description);

void ClearLastError();
// A copy of the last error, for invoke's `error` argument.
void CopyLastError(skarnel_error_info& info);

skarnel_result Fail(const CallRefused& refused);
skarnel_result Fail(const RuntimeError& error);
skarnel_result FailOutOfMemory();
skarnel_result FailInternal();

// Runs `work` (which returns a skarnel_result) with the error rules above.
template <class Work>
skarnel_result Guarded(Work&& work) noexcept {
  ClearLastError();
  try {
    return work();
  } catch (const CallRefused& refused) {
    return Fail(refused);
  } catch (const RuntimeError& error) {
    return Fail(error);
  } catch (const std::bad_alloc&) {
    return FailOutOfMemory();
  } catch (...) {
    return FailInternal();
  }
}

// `p` itself, or an invalid-pointer refusal when it is null.
template <class T>
T& Required(T* p) {
  if (p == nullptr) Refuse(SKARNEL_E_INVALID_POINTER, u"A required pointer argument is null");
  return *p;
}

}  // namespace skarnel::runtime
