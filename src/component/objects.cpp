/*
 * Manages the lifetime of objects handed out through the binary interface. NewObject puts a fresh
 * clsDecryption into a pooled shell with a count of one, LiveObject turns a host pointer back into
 * that object or refuses it, and the release that brings the count to 0 destroys the object and
 * returns the shell to the pool. The pool is guarded by a mutex, the counts are atomic.
 */
#include "component/objects.hpp"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "component/abi_errors.hpp"
#include "skarnel/runtime.hpp"

namespace skarnel::abi {
namespace {

// A count of 0 marks a shell without a usable object: one in the pool, or one that NewObject is
// still filling.
struct ObjectShell : skarnel_clsDecryption {
  std::atomic<std::uint32_t> refs{0};
  std::unique_ptr<clsDecryption> object;
};

// Shells of released objects wait here for the next object.
class ShellPool {
 public:
  ShellPool() = default;
  ShellPool(const ShellPool&) = delete;
  ShellPool& operator=(const ShellPool&) = delete;
  // Frees the pooled shells only; one still held by the host is not in the list.
  ~ShellPool() {
    for (ObjectShell* shell : free_) delete shell;
  }

  ObjectShell* Acquire() {
    std::lock_guard lock(mutex_);
    ObjectShell* shell;
    if (free_.empty()) {
      shell = new ObjectShell{};
      // Set once and kept while the shell is pooled, so a released pointer still passes the table
      // test and is recognised by its count.
      shell->table = &ObjectTable();
    } else {
      shell = free_.back();
      free_.pop_back();
    }
    // Counts shells handed out, not those pooled: after two creations and one release it is 1. An
    // allocation that throws above leaves it unchanged.
    ++live_;
    return shell;
  }

  void Return(ObjectShell* shell) noexcept {
    std::lock_guard lock(mutex_);
    --live_;
    try {
      free_.push_back(shell);
    } catch (const std::bad_alloc&) {
      delete shell;  // without room to keep it, a stale pointer can no longer be caught
    }
  }

  std::int32_t Live() {
    std::lock_guard lock(mutex_);
    return live_;
  }

 private:
  std::mutex mutex_;
  std::vector<ObjectShell*> free_;
  std::int32_t live_ = 0;
};

ShellPool& Pool() {
  static ShellPool pool;
  return pool;
}

// The shell behind `self` while it holds references; null otherwise.
ObjectShell* LiveShell(skarnel_self self) {
  // The table must match before the cast, since only then is there a count to read behind the
  // pointer.
  if (self == nullptr || self->table != &ObjectTable()) return nullptr;
  auto* shell = static_cast<ObjectShell*>(self);
  return shell->refs.load() == 0 ? nullptr : shell;
}

}  // namespace

bool SameGuid(const skarnel_guid& a, const skarnel_guid& b) {
  return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
         std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

bool IsObjectInterface(const skarnel_guid& iid) {
  return SameGuid(iid, SKARNEL_IID_BASE) || SameGuid(iid, SKARNEL_IID_DISPATCH) ||
         SameGuid(iid, SKARNEL_IID_CLSDECRYPTION);
}

skarnel_clsDecryption* NewObject() {
  // Built before a shell is taken, so a throwing constructor leaves the pool and the live count
  // alone.
  auto object = std::make_unique<clsDecryption>();
  ObjectShell* shell = Pool().Acquire();
  shell->object = std::move(object);
  // Stored last, so a nonzero count implies that the object is in place.
  shell->refs.store(1);
  return shell;
}

// Repeats the tests of LiveShell one by one to give each case its own error code. The lines after
// each Refuse rely on it not returning.
clsDecryption& LiveObject(skarnel_self self) {
  if (self == nullptr) Refuse(SKARNEL_E_INVALID_POINTER, u"The object pointer is null");
  if (self->table != &ObjectTable()) {
    Refuse(SKARNEL_E_INVALID_ARGUMENT, u"The pointer is not a clsDecryption object");
  }
  ObjectShell* shell = LiveShell(self);
  if (shell == nullptr) Refuse(SKARNEL_E_RELEASED, u"The object has been released");
  return *shell->object;
}

std::int32_t LiveObjectCount() {
  return Pool().Live();
}

skarnel_result QueryObjectInterface(skarnel_self self, const skarnel_guid* iid, void** out) {
  return Guarded([&] {
    // Cleared before the other checks, so a refusal leaves the caller with null.
    Required(out) = nullptr;
    LiveObject(self);
    if (!IsObjectInterface(Required(iid))) {
      Refuse(SKARNEL_E_NO_INTERFACE, u"clsDecryption does not have this interface");
    }
    AddObjectRef(self);
    *out = self;
    return SKARNEL_OK;
  });
}

std::uint32_t AddObjectRef(skarnel_self self) {
  ObjectShell* shell = LiveShell(self);
  return shell == nullptr ? 0 : shell->refs.fetch_add(1) + 1;
}

std::uint32_t ReleaseObject(skarnel_self self) {
  ObjectShell* shell = LiveShell(self);
  if (shell == nullptr) return 0;
  std::uint32_t refs = shell->refs.load();
  do {
    if (refs == 0) return 0;
  } while (!shell->refs.compare_exchange_weak(refs, refs - 1));
  if (refs > 1) return refs - 1;
  // Must precede Return: once pooled, the shell may already be receiving another object.
  shell->object.reset();
  Pool().Return(shell);
  return 0;
}

}  // namespace skarnel::abi
