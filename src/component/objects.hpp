// Objects of clsDecryption behind the binary interface. The host holds a shell: the table
// pointer first, then the reference count and the object it wraps. Shells are kept for
// reuse rather than freed, so a call through a released one finds a count of 0 and is
// refused instead of reading freed memory.
#pragma once

#include <cstdint>

#include "skarnel/clsDecryption.hpp"
#include "skarnel/dispatch.hpp"

namespace skarnel::abi {

bool SameGuid(const skarnel_guid& a, const skarnel_guid& b);
// The base, dispatch and _clsDecryption interfaces, which an object answers to.
bool IsObjectInterface(const skarnel_guid& iid);

// A new object in its state at creation, holding one reference; throws bad_alloc.
skarnel_clsDecryption* NewObject();
// The object behind `self`; refuses a null pointer, a foreign one or a released object.
clsDecryption& LiveObject(skarnel_self self);
std::int32_t LiveObjectCount();

// The base operations of the object's table.
skarnel_result QueryObjectInterface(skarnel_self self, const skarnel_guid* iid, void** out);
std::uint32_t AddObjectRef(skarnel_self self);
std::uint32_t ReleaseObject(skarnel_self self);

// The object's table: base, dispatch and member slots.
const skarnel_clsDecryption_table& ObjectTable();

}  // namespace skarnel::abi
