#include "runtime/objects.hpp"

#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

#include "runtime/abi_errors.hpp"
#include "skarnel/skarnel.h"

namespace skarnel::runtime {
namespace {

// The host's references count in the upper half of `counts`, the calls under way in the
// lower half. The object goes when both reach 0; once the host's are gone no call starts.
constexpr std::uint64_t kHostReference = std::uint64_t{1} << 32;

struct ObjectShell : skarnel_clsDecryption {
  std::atomic<std::uint64_t> counts{0};
  std::unique_ptr<clsDecryption> object;
};

// Shells of released objects wait in a quarantine before a new object takes one, so that a
// stale pointer to a recently released object finds no references and is refused, rather
// than reaching the next object.
class ShellPool {
 public:
  static constexpr std::size_t kQuarantine = 4096;

  ShellPool() = default;
  ShellPool(const ShellPool&) = delete;
  ShellPool& operator=(const ShellPool&) = delete;
  ~ShellPool() {
    for (ObjectShell* shell : released_) delete shell;
  }

  ObjectShell* Acquire() {
    std::lock_guard lock(mutex_);
    ObjectShell* shell;
    if (released_.size() <= kQuarantine) {
      shell = new ObjectShell{};
      shell->table = &ObjectTable();
    } else {
      shell = released_.front();
      released_.pop_front();
    }
    ++live_;
    return shell;
  }

  void Return(ObjectShell* shell) noexcept {
    std::lock_guard lock(mutex_);
    --live_;
    try {
      released_.push_back(shell);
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
  std::deque<ObjectShell*> released_;
  std::int32_t live_ = 0;
};

ShellPool& Pool() {
  static ShellPool pool;
  return pool;
}

// The shell behind `self` when it is one; null for a foreign pointer.
ObjectShell* ShellOf(skarnel_self self) {
  if (self == nullptr || self->table != &ObjectTable()) return nullptr;
  return static_cast<ObjectShell*>(self);
}

void Destroy(ObjectShell* shell) {
  shell->object.reset();
  Pool().Return(shell);
}

// Adds `delta` to the counts while the host still holds a reference; the counts before, or
// 0 when it holds none.
std::uint64_t AddWhileReferenced(ObjectShell* shell, std::uint64_t delta) {
  std::uint64_t counts = shell->counts.load();
  do {
    if (counts < kHostReference) return 0;
  } while (!shell->counts.compare_exchange_weak(counts, counts + delta));
  return counts;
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
  auto object = std::make_unique<clsDecryption>();
  ObjectShell* shell = Pool().Acquire();
  shell->object = std::move(object);
  shell->counts.store(kHostReference);
  return shell;
}

HeldObject::HeldObject(skarnel_self self) {
  if (self == nullptr) Refuse(SKARNEL_E_INVALID_POINTER, u"The object pointer is null");
  ObjectShell* shell = ShellOf(self);
  if (shell == nullptr) {
    Refuse(SKARNEL_E_INVALID_ARGUMENT, u"The pointer is not a clsDecryption object");
  }
  if (AddWhileReferenced(shell, 1) == 0) {
    Refuse(SKARNEL_E_RELEASED, u"The object has been released");
  }
  shell_ = shell;
}

HeldObject::~HeldObject() {
  auto* shell = static_cast<ObjectShell*>(shell_);
  if (shell->counts.fetch_sub(1) == 1) Destroy(shell);
}

clsDecryption& HeldObject::operator*() const {
  return *static_cast<ObjectShell*>(shell_)->object;
}

std::int32_t LiveObjectCount() {
  return Pool().Live();
}

skarnel_result QueryObjectInterface(skarnel_self self, const skarnel_guid* iid, void** out) {
  return Guarded([&] {
    Required(out) = nullptr;
    HeldObject held(self);
    if (!IsObjectInterface(Required(iid))) {
      Refuse(SKARNEL_E_NO_INTERFACE, u"clsDecryption does not have this interface");
    }
    AddObjectRef(self);
    *out = self;
    return SKARNEL_OK;
  });
}

std::uint32_t AddObjectRef(skarnel_self self) {
  ObjectShell* shell = ShellOf(self);
  if (shell == nullptr) return 0;
  const std::uint64_t before = AddWhileReferenced(shell, kHostReference);
  return before == 0 ? 0 : static_cast<std::uint32_t>(before / kHostReference + 1);
}

std::uint32_t ReleaseObject(skarnel_self self) {
  ObjectShell* shell = ShellOf(self);
  if (shell == nullptr) return 0;
  std::uint64_t counts = shell->counts.load();
  do {
    if (counts < kHostReference) return 0;
  } while (!shell->counts.compare_exchange_weak(counts, counts - kHostReference));
  const std::uint64_t left = counts - kHostReference;
  if (left == 0) Destroy(shell);
  return static_cast<std::uint32_t>(left / kHostReference);
}

}  // namespace skarnel::runtime
