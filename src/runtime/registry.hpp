// The run-time's table of registered classes. It lives in the process only, guarded by a
// lock; registering a class again replaces its entry.
#pragma once

#include <optional>
#include <string_view>

#include "skarnel/skarnel.h"

namespace skarnel::runtime {

struct ClassRegistration {
  skarnel_guid clsid;
  const char* prog_id;  // static texts
  const char* type_library;
  skarnel_get_class_object_fn get_class_object;
};

void RegisterClass(const ClassRegistration& registration);
void UnregisterClass(const skarnel_guid& clsid);
// The class registered under `prog_id`, letter case not counting.
std::optional<ClassRegistration> FindClass(std::string_view prog_id);

}  // namespace skarnel::runtime
