/*
 * Starts a thread on copied pointers; the stage must outlive it.
 */
#include "engine/stage.hpp"

namespace skarnel::engine::detail {

std::thread StartWorker(void (*run)(void* stage), void* stage) {
  return std::thread([run, stage] { run(stage); });
}

}  // namespace skarnel::engine::detail
