// The server's four entry points and its class object.
#include <atomic>

#include "runtime/abi_errors.hpp"
#include "runtime/objects.hpp"
#include "runtime/registry.hpp"

namespace skarnel::runtime {
namespace {

// The host sees only the base with its table pointer; the count follows it. The one instance is
// static, so a count of 0 marks it released without freeing anything.
struct ClassObjectShell : skarnel_class_object {
  std::atomic<std::uint32_t> refs{0};
};

skarnel_result QueryClassInterface(skarnel_class_object* self, const skarnel_guid* iid, void** out);
std::uint32_t AddClassRef(skarnel_class_object* self);
std::uint32_t ReleaseClass(skarnel_class_object* self);
skarnel_result CreateInstance(skarnel_class_object* self, const skarnel_guid* iid, void** out);

constexpr skarnel_class_object_table kClassTable = {QueryClassInterface, AddClassRef, ReleaseClass,
                                                    CreateInstance};

// The one class object; alive while it holds references.
ClassObjectShell the_class_object{{&kClassTable}};

bool IsClassInterface(const skarnel_guid& iid) {
  return SameGuid(iid, SKARNEL_IID_BASE) || SameGuid(iid, SKARNEL_IID_CLASS_OBJECT);
}

// Compares the address before reading the count, so a foreign pointer is never dereferenced.
void RequireLiveClassObject(skarnel_class_object* self) {
  if (self == nullptr) Refuse(SKARNEL_E_INVALID_POINTER, u"The class object pointer is null");
  if (self != &the_class_object) {
    Refuse(SKARNEL_E_INVALID_ARGUMENT, u"The pointer is not this server's class object");
  }
  if (the_class_object.refs.load() == 0) {
    Refuse(SKARNEL_E_RELEASED, u"The class object has been released");
  }
}

// Counts up from 0 as well, which is how skarnel_get_class_object brings a released class object
// back. A foreign pointer yields 0.
std::uint32_t AddClassRef(skarnel_class_object* self) {
  return self == &the_class_object ? the_class_object.refs.fetch_add(1) + 1 : 0;
}

std::uint32_t ReleaseClass(skarnel_class_object* self) {
  if (self != &the_class_object) return 0;
  std::uint32_t refs = the_class_object.refs.load();
  // A plain subtraction at 0 would wrap to 4294967295. A failed exchange reloads refs, so the zero
  // test runs again: with one reference and two racing releases, one takes 1 to 0 and the other
  // then sees 0 and changes nothing.
  do {
    if (refs == 0) return 0;
  } while (!the_class_object.refs.compare_exchange_weak(refs, refs - 1));
  return refs - 1;
}

skarnel_result QueryClassInterface(skarnel_class_object* self, const skarnel_guid* iid,
                                   void** out) {
  return Guarded([&] {
    Required(out) = nullptr;
    RequireLiveClassObject(self);
    if (!IsClassInterface(Required(iid))) {
      Refuse(SKARNEL_E_NO_INTERFACE, u"The class object does not have this interface");
    }
    // Both accepted interfaces share one table, so the same pointer serves either; the caller owns
    // the reference added here.
    AddClassRef(self);
    *out = self;
    return SKARNEL_OK;
  });
}

skarnel_result CreateInstance(skarnel_class_object* self, const skarnel_guid* iid, void** out) {
  return Guarded([&] {
    Required(out) = nullptr;
    RequireLiveClassObject(self);
    // Checked before NewObject, so a refusal leaves no object behind. The new object already holds
    // the caller's one reference, hence no further add.
    if (!IsObjectInterface(Required(iid))) {
      Refuse(SKARNEL_E_NO_INTERFACE, u"clsDecryption does not have this interface");
    }
    *out = NewObject();
    return SKARNEL_OK;
  });
}

}  // namespace
}  // namespace skarnel::runtime

using namespace skarnel::runtime;

SKARNEL_API skarnel_result skarnel_register_server() {
  return Guarded([] {
    // skarnel_create_object later calls the function stored here to reach the class object.
    RegisterClass({SKARNEL_CLSID_CLSDECRYPTION, SKARNEL_PROG_ID, SKARNEL_TYPE_LIBRARY,
                   &skarnel_get_class_object});
    return SKARNEL_OK;
  });
}

SKARNEL_API skarnel_result skarnel_unregister_server() {
  return Guarded([] {
    // Removes only the registry entry; the reference counts are untouched.
    UnregisterClass(SKARNEL_CLSID_CLSDECRYPTION);
    return SKARNEL_OK;
  });
}

SKARNEL_API skarnel_result skarnel_get_class_object(const skarnel_guid* clsid,
                                                    const skarnel_guid* iid, void** out) {
  return Guarded([&] {
    Required(out) = nullptr;
    if (!SameGuid(Required(clsid), SKARNEL_CLSID_CLSDECRYPTION)) {
      Refuse(SKARNEL_E_CLASS_NOT_AVAILABLE, u"This server does not provide that class");
    }
    if (!IsClassInterface(Required(iid))) {
      Refuse(SKARNEL_E_NO_INTERFACE, u"The class object does not have this interface");
    }
    AddClassRef(&the_class_object);
    *out = static_cast<skarnel_class_object*>(&the_class_object);
    return SKARNEL_OK;
  });
}

SKARNEL_API skarnel_result skarnel_can_unload_now() {
  return Guarded([] {
    // Both counts must be 0: a host that released the class object but still holds one object gets
    // SKARNEL_FALSE.
    bool idle = LiveObjectCount() == 0 && the_class_object.refs.load() == 0;
    return idle ? SKARNEL_OK : SKARNEL_FALSE;
  });
}
