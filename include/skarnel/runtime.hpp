// The in-process component server and the run-time that hosts create objects through.
//
// The server exports four entry points: register, unregister, get class object and can
// unload now. Registering makes the class clsDecryption known to the run-time under its
// class identity, the programmatic identifier "Skarnel.clsDecryption" and the type library
// "Skarnel"; unregistering forgets it. Nothing is persisted: the run-time's table lives in
// the process, guarded by a lock. A host then creates objects by identifier with
// skarnel_create_object, or asks for the class object and lets it create them.
//
// The server can be unloaded exactly when no object and no class object is alive.
// Objects are reference counted: a new reference starts at 1, and the last release
// destroys the object, but never while a call on it is still running (on another thread):
// the object then goes when that call returns. A call, add_ref or release through the
// pointer of a released object fails (SKARNEL_E_RELEASED, or 0 references) and touches no
// other object, as long as fewer than 4096 objects have been released since; after that
// its memory may serve a new object, and the pointer must not be used.
#pragma once

#include <stdint.h>

#include "skarnel/abi.hpp"

static const skarnel_guid SKARNEL_CLSID_CLSDECRYPTION = {
    0x2B09F679, 0x367A, 0x4E74, {0xAF, 0x14, 0x71, 0x50, 0x10, 0x23, 0xF8, 0xA1}};
// Interfaces: the base (reference counting and interface query), the dispatch interface
// (the base, then name lookup and invoke), the class's own _clsDecryption (the dispatch
// interface, then its members) and the class object's.
static const skarnel_guid SKARNEL_IID_BASE = {
    0x676DC237, 0x6411, 0x481C, {0xBA, 0x9D, 0x95, 0x4A, 0x82, 0x41, 0xCD, 0xC8}};
static const skarnel_guid SKARNEL_IID_DISPATCH = {
    0xEAD91B3A, 0x89D4, 0x45C6, {0xBD, 0x8D, 0x80, 0x1C, 0x7A, 0x82, 0xE1, 0x01}};
static const skarnel_guid SKARNEL_IID_CLSDECRYPTION = {
    0x385FAB83, 0x9C6B, 0x40FB, {0xA1, 0x0D, 0xC9, 0x36, 0x10, 0xA9, 0xD9, 0x8F}};
static const skarnel_guid SKARNEL_IID_CLASS_OBJECT = {
    0x1FB33BB9, 0xBB0B, 0x4D5E, {0xB2, 0x2D, 0x46, 0x8E, 0x89, 0x5A, 0x9C, 0x0C}};

static const char SKARNEL_PROG_ID[] = "Skarnel.clsDecryption";
static const char SKARNEL_TYPE_LIBRARY[] = "Skarnel";

// The class object: makes new objects of its class.
typedef struct skarnel_class_object skarnel_class_object;
typedef struct skarnel_class_object_table {
  skarnel_result (*query_interface)(skarnel_class_object* self, const skarnel_guid* iid,
                                    void** out);
  uint32_t (*add_ref)(skarnel_class_object* self);
  uint32_t (*release)(skarnel_class_object* self);  // returns the references left
  // A new object in its state at creation, as the interface `iid`.
  skarnel_result (*create_instance)(skarnel_class_object* self, const skarnel_guid* iid,
                                    void** out);
} skarnel_class_object_table;
struct skarnel_class_object {
  const skarnel_class_object_table* table;
};

// --- The server's entry points ---

SKARNEL_API skarnel_result skarnel_register_server(void);    // registering twice is harmless
SKARNEL_API skarnel_result skarnel_unregister_server(void);  // so is unregistering twice
// The class object of `clsid` as the interface `iid` (SKARNEL_IID_CLASS_OBJECT or _BASE).
SKARNEL_API skarnel_result skarnel_get_class_object(const skarnel_guid* clsid,
                                                    const skarnel_guid* iid, void** out);
// SKARNEL_OK when no object and no class object is alive, SKARNEL_FALSE otherwise.
SKARNEL_API skarnel_result skarnel_can_unload_now(void);

// --- The run-time ---

typedef struct skarnel_class_info {
  skarnel_guid clsid;
  const char* prog_id;  // static texts, valid while the library is loaded
  const char* type_library;
} skarnel_class_info;

// Looks up a registered class by its programmatic identifier (letter case does not count).
// SKARNEL_E_CLASS_NOT_REGISTERED when no class of that identifier is registered.
SKARNEL_API skarnel_result skarnel_find_class(const char* prog_id, skarnel_class_info* info);
// A new object of the registered class `prog_id`, as the interface `iid`.
SKARNEL_API skarnel_result skarnel_create_object(const char* prog_id, const skarnel_guid* iid,
                                                 void** out);

// Types of the entry points, for a host that looks them up in the loaded library.
typedef SKARNEL_FUNCTION_TYPE(skarnel_register_server) skarnel_register_server_fn;
typedef SKARNEL_FUNCTION_TYPE(skarnel_unregister_server) skarnel_unregister_server_fn;
typedef SKARNEL_FUNCTION_TYPE(skarnel_get_class_object) skarnel_get_class_object_fn;
typedef SKARNEL_FUNCTION_TYPE(skarnel_can_unload_now) skarnel_can_unload_now_fn;
typedef SKARNEL_FUNCTION_TYPE(skarnel_find_class) skarnel_find_class_fn;
typedef SKARNEL_FUNCTION_TYPE(skarnel_create_object) skarnel_create_object_fn;
