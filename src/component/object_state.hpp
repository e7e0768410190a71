// The state of one clsDecryption object. A new object holds zero or empty in every member.
// It holds the key schedule and the entropy pool, so it lives in secret memory.
#pragma once

#include "cipher/cipher_state.hpp"
#include "engine/poll.hpp"
#include "engine/run_context.hpp"
#include "engine/status.hpp"
#include "platform/secret_memory.hpp"
#include "skarnel/clsDecryption.hpp"
#include "skarnel/hooks.hpp"
#include "skarnel/types.hpp"

namespace skarnel::detail {

struct FeedPoint {
  Single x = 0;
  Single y = 0;
};

struct ObjectState {
  // Properties.
  Integer KesmoReturnValue = 0;
  String KesmoReturnString;
  Boolean AbortKesmoRun = kFalse;
  Integer cse = 0;
  // Private state.
  Integer LastProgress = 0;
  cipher::CipherState cipher;
  platform::SecretString RandomPool;
  String ErrorDetail;
  FeedPoint LastFeedPoint;
  HostHooks hooks;

  static void* operator new(std::size_t size) { return platform::AllocateSecret(size); }
  static void operator delete(void* state, std::size_t size) noexcept {
    platform::ReleaseSecret(state, size);
  }

  engine::Poll poll() { return engine::Poll(LastProgress, AbortKesmoRun, hooks); }
  engine::RunContext context() { return {cipher, RandomPool, AbortKesmoRun, poll()}; }
  // An engine's outcome as the object's status and ErrorDetail.
  void Take(const engine::Outcome& outcome) {
    KesmoReturnValue = outcome.status;
    ErrorDetail = outcome.detail;
  }

  // KesmoReturnString from the status, as the entry operations end.
  void SetReturnString() {
    engine::SetReturnString(KesmoReturnValue, ErrorDetail, KesmoReturnString);
  }

  // The reset at the start of an entry operation.
  void ResetStatus() {
    KesmoReturnValue = 0;
    KesmoReturnString.clear();
    ErrorDetail.clear();
  }
};

// How the library's own calls outside the class reach an object's state.
struct ObjectAccess {
  static ObjectState& Of(clsDecryption& obj) { return *obj.state_; }
};

}  // namespace skarnel::detail
