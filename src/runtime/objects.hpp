// Objects of clsDecryption behind the binary interface. The host holds a shell: the table
// pointer first, then the reference counts and the object it wraps. Every call holds a
// reference of its own while it runs, so no release destroys an object a call is using.
// Shells are never freed: a released one waits in a quarantine of some thousand others
// before a new object takes it, so a call through a stale pointer meanwhile finds no
// references and is refused instead of reaching freed memory or another object.
#pragma once

#include <cstdint>

#include "skarnel/clsDecryption.hpp"
#include "skarnel/skarnel.h"

namespace skarnel::runtime {

bool SameGuid(const skarnel_guid& a, const skarnel_guid& b);
// The base, dispatch and _clsDecryption interfaces, which an object answers to.
bool IsObjectInterface(const skarnel_guid& iid);

// A new object in its state at creation, holding one reference; throws bad_alloc.
skarnel_clsDecryption* NewObject();
// The object behind `self`, held for one call: it lives at least as long as this. Refuses
// a null pointer, a foreign one or a released object.
class HeldObject {
 public:
  explicit HeldObject(skarnel_self self);
  ~HeldObject();
  HeldObject(const HeldObject&) = delete;
  HeldObject& operator=(const HeldObject&) = delete;
  clsDecryption& operator*() const;

 private:
  skarnel_self shell_;
};
std::int32_t LiveObjectCount();

// The base operations of the object's table.
skarnel_result QueryObjectInterface(skarnel_self self, const skarnel_guid* iid, void** out);
std::uint32_t AddObjectRef(skarnel_self self);
std::uint32_t ReleaseObject(skarnel_self self);

// The object's table: base, dispatch and member slots.
const skarnel_clsDecryption_table& ObjectTable();

}  // namespace skarnel::runtime
