/*
 * Builds the component objects that commands work on. Each one is fed system randomness and given
 * its interrupt and progress hooks before the caller gets it.
 */
#include "component_object.hpp"

#include <sys/random.h>

#include <array>
#include <cstdint>

#include "interrupt.hpp"
#include "secret.hpp"

namespace skarnel::cli {
namespace {

// As many points as the pool keeps.
constexpr std::size_t kFeedPoints = 251;

// A point takes two 16-bit values, so 251 points need 502 values, 1004 bytes. getrandom may return
// fewer than asked, hence the loop; whatever it could not fill is fed as zeros.
void FeedEntropy(clsDecryption& obj) {
  std::array<std::uint16_t, 2 * kFeedPoints> noise{};
  auto* bytes = reinterpret_cast<char*>(noise.data());
  std::size_t have = 0;
  while (have < sizeof noise) {
    const ssize_t got = getrandom(bytes + have, sizeof noise - have, 0);
    if (got <= 0) break;  // the salt still has the generator's randomness
    have += static_cast<std::size_t>(got);
  }
  for (std::size_t k = 0; k < kFeedPoints; ++k) {
    obj.RandomFeed(static_cast<Single>(noise[2 * k]), static_cast<Single>(noise[2 * k + 1]));
  }
  WipeBytes(noise.data(), sizeof noise);
}

}  // namespace

std::unique_ptr<clsDecryption> NewComponentObject(std::function<void(Single)> progress) {
  auto obj = std::make_unique<clsDecryption>();
  FeedEntropy(*obj);
  clsDecryption* self = obj.get();
  HostHooks hooks;
  // A plain pointer is enough: the hook belongs to the object it points to, and moving the
  // unique_ptr leaves that object's address unchanged.
  hooks.yield = [self] {
    if (Interrupted()) self->AbortKesmoRun(kTrue);
  };
  hooks.progress = std::move(progress);
  obj->SetHostHooks(std::move(hooks));
  return obj;
}

std::unique_ptr<clsDecryption> NewComponentObject(ProgressBar& bar, std::size_t unit) {
  return NewComponentObject([&bar, unit](Single percent) { bar.Report(unit, percent); });
}

}  // namespace skarnel::cli
