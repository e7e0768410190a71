/*
 * Builds a component object that already has its entropy and its hooks when the caller receives
 * it.
 */
#include "commands/component_object.hpp"

#include "skarnel/system_entropy.hpp"
#include "terminal/interrupt.hpp"

namespace skarnel::cli {

std::unique_ptr<clsDecryption> NewComponentObject(std::function<void(Single)> progress) {
  auto obj = std::make_unique<clsDecryption>();
  FeedSystemEntropy(*obj);
  // A plain pointer serves the hook: the object stays at its address when the unique_ptr is moved
  // to the caller.
  clsDecryption* self = obj.get();
  HostHooks hooks;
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
