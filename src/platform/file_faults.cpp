/*
 * Holds one fault slot for each kind of file operation, filled by the Inject functions and used up
 * by the TakeFault call that meets it. Arming a kind again replaces what was there. The atomic
 * flag stays set after a fault has fired, until ClearFileFaults resets it.
 */
#include "platform/file_faults.hpp"

#if SKARNEL_FILE_FAULTS

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

namespace skarnel::platform {
namespace {

struct Fault {
  bool armed = false;
  int error = 0;  // 0 for an action alone
  int skip = 0;
  std::function<void()> action;
};
// Indexed by the value of FileOp, so its size must grow with that enumeration.
std::array<Fault, 7> faults;
std::mutex faults_mutex;  // a whole file is read on several threads
// Whether any fault may be armed: runs without one take no lock.
std::atomic<bool> faults_armed{false};

}  // namespace

int TakeFault(FileOp op) {
  if (!faults_armed.load(std::memory_order_acquire)) return 0;
  std::function<void()> action;
  int error = 0;
  {
    std::lock_guard lock(faults_mutex);
    Fault& f = faults[static_cast<std::size_t>(op)];
    if (!f.armed) return 0;
    // With a skip of 2, two operations pass and the third takes the fault.
    if (f.skip > 0) {
      --f.skip;
      return 0;
    }
    f.armed = false;
    error = f.error;
    action = std::move(f.action);
  }
  // Runs with the lock released, so that an action can itself use the file layer or arm another
  // fault without deadlock.
  if (action) action();
  return error;
}

void InjectFileFault(FileOp op, int error, int skip) {
  std::lock_guard lock(faults_mutex);
  faults[static_cast<std::size_t>(op)] = {true, error, skip, nullptr};
  faults_armed.store(true, std::memory_order_release);
}

void InjectFileAction(FileOp op, std::function<void()> action, int skip) {
  std::lock_guard lock(faults_mutex);
  faults[static_cast<std::size_t>(op)] = {true, 0, skip, std::move(action)};
  faults_armed.store(true, std::memory_order_release);
}

void ClearFileFaults() {
  std::lock_guard lock(faults_mutex);
  faults = {};
  faults_armed.store(false, std::memory_order_release);
}

}  // namespace skarnel::platform

#endif
