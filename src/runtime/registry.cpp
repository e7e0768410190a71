#include "runtime/registry.hpp"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/errors.hpp"
#include "runtime/abi_errors.hpp"
#include "runtime/objects.hpp"

namespace skarnel::runtime {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<ClassRegistration> classes;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

bool SameProgId(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Folds ASCII letters only, 'K' (75) to 'k' (107), so the match does not depend on the locale.
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return fold(x) == fold(y);
  });
}

void EraseClass(std::vector<ClassRegistration>& classes, const skarnel_guid& clsid) {
  std::erase_if(classes, [&](const ClassRegistration& r) { return SameGuid(r.clsid, clsid); });
}

}  // namespace

void RegisterClass(const ClassRegistration& registration) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // Erasing first keeps at most one entry per clsid.
  EraseClass(registry.classes, registration.clsid);
  registry.classes.push_back(registration);
}

void UnregisterClass(const skarnel_guid& clsid) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  EraseClass(registry.classes, clsid);
}

std::optional<ClassRegistration> FindClass(std::string_view prog_id) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  for (const ClassRegistration& r : registry.classes) {
    if (SameProgId(r.prog_id, prog_id)) return r;
  }
  return std::nullopt;
}

namespace {

ClassRegistration RegisteredClass(const char* prog_id) {
  Required(prog_id);
  if (auto found = FindClass(prog_id)) return *found;
  String wide;
  if (!platform::TextFromUtf8(prog_id, wide)) wide.clear();
  Refuse(SKARNEL_E_CLASS_NOT_REGISTERED, u"No class is registered as \"" + wide + u"\"");
}

}  // namespace

}  // namespace skarnel::runtime

using namespace skarnel::runtime;

SKARNEL_API skarnel_result skarnel_find_class(const char* prog_id, skarnel_class_info* info) {
  return Guarded([&] {
    Required(info) = {};
    ClassRegistration r = RegisteredClass(prog_id);
    *info = {r.clsid, r.prog_id, r.type_library};
    return SKARNEL_OK;
  });
}

SKARNEL_API skarnel_result skarnel_create_object(const char* prog_id, const skarnel_guid* iid,
                                                 void** out) {
  return Guarded([&] {
    Required(out) = nullptr;
    Required(iid);
    ClassRegistration r = RegisteredClass(prog_id);
    void* factory = nullptr;
    skarnel_result result = r.get_class_object(&r.clsid, &SKARNEL_IID_CLASS_OBJECT, &factory);
    if (result < 0) return result;
    auto* class_object = static_cast<skarnel_class_object*>(factory);
    result = class_object->table->create_instance(class_object, iid, out);
    // Gives back the reference from get_class_object whether or not create_instance succeeded.
    class_object->table->release(class_object);
    return result;
  });
}
