#include "runtime/abi_errors.hpp"

#include "platform/errors.hpp"
#include "platform/thread_object.hpp"
#include "runtime/abi_strings.hpp"

namespace skarnel::runtime {
namespace {

struct LastError {
  bool set = false;
  skarnel_result result = SKARNEL_OK;
  std::int32_t number = 0;
  String source;
  String description;
};

// The calling thread's error. At the thread's end, once it is gone, errors are not kept.
LastError* ThisThreadsError() {
  return platform::ThisThreads<LastError>();
}

// The customary run-time error number of each refusal of the interface.
std::int32_t NumberOf(skarnel_result result) {
  // Results not listed, such as the null pointer that Required refuses, get number 5.
  switch (result) {
    case SKARNEL_E_UNKNOWN_NAME:
    case SKARNEL_E_UNKNOWN_MEMBER:
    case SKARNEL_E_WRONG_KIND:
      return 438;  // no such property or method
    case SKARNEL_E_ARGUMENT_COUNT:
      return 450;
    case SKARNEL_E_TYPE_MISMATCH:
      return 13;
    case SKARNEL_E_ARGUMENT_OVERFLOW:
      return error_number::kOverflow;
    case SKARNEL_E_RELEASED:
      return 91;  // object not set
    case SKARNEL_E_NO_INTERFACE:
      return 430;
    case SKARNEL_E_CLASS_NOT_AVAILABLE:
    case SKARNEL_E_CLASS_NOT_REGISTERED:
      return 429;  // cannot create the object
    case SKARNEL_E_OUT_OF_MEMORY:
      return error_number::kOutOfMemory;
    default:
      return 5;  // invalid call or argument
  }
}

// Keeps the error; without memory for its texts it keeps the number alone.
skarnel_result SetLastError(skarnel_result result, std::int32_t number, std::u16string_view source,
                            std::u16string_view description) {
  LastError* last = ThisThreadsError();
  if (last == nullptr) return result;
  LastError& last_error = *last;
  last_error.set = true;
  last_error.result = result;
  last_error.number = number;
  try {
    last_error.source = source;
    last_error.description = description;
  } catch (const std::bad_alloc&) {
    last_error.source.clear();
    last_error.description.clear();
  }
  return result;
}

}  // namespace

void Refuse(skarnel_result result, std::u16string_view description) {
  throw CallRefused{result, String(description)};
}

void ClearLastError() {
  if (LastError* last = ThisThreadsError()) last->set = false;
}

void CopyLastError(skarnel_error_info& info) {
  info = {};
  const LastError* last = ThisThreadsError();
  if (last == nullptr || !last->set) return;
  const LastError& last_error = *last;
  info.result = last_error.result;
  info.number = last_error.number;
  try {
    info.source = NewStr(last_error.source);
    info.description = NewStr(last_error.description);
  } catch (const std::bad_alloc&) {
  }
}

skarnel_result Fail(const CallRefused& refused) {
  return SetLastError(refused.result, NumberOf(refused.result), platform::kErrorSource,
                      refused.description);
}

skarnel_result Fail(const RuntimeError& error) {
  return SetLastError(SKARNEL_E_RUNTIME_ERROR, error.number(), error.source(), error.description());
}

skarnel_result FailOutOfMemory() {
  return SetLastError(SKARNEL_E_OUT_OF_MEMORY, error_number::kOutOfMemory, platform::kErrorSource,
                      u"Out of memory");
}

skarnel_result FailInternal() {
  return SetLastError(SKARNEL_E_RUNTIME_ERROR, 51, platform::kErrorSource, u"Internal error");
}

}  // namespace skarnel::runtime

SKARNEL_API skarnel_result skarnel_take_error_info(skarnel_error_info* info) {
  if (info == nullptr) return SKARNEL_E_INVALID_POINTER;
  skarnel::runtime::CopyLastError(*info);
  bool had_error = info->result != SKARNEL_OK;
  skarnel::runtime::ClearLastError();
  return had_error ? SKARNEL_OK : SKARNEL_FALSE;
}

// Resetting the fields to null lets the same structure be cleared twice.
SKARNEL_API void skarnel_error_info_clear(skarnel_error_info* info) {
  if (info == nullptr) return;
  skarnel_str_free(info->source);
  skarnel_str_free(info->description);
  *info = {};
}
