// The platform's pseudo-random generator, used by the salt.
//
// Each thread has its own generator, so objects on different threads never share or race
// on its state. ReseedRandom seeds it from the operating system's cryptographic random
// source mixed with the clock and a process-wide counter, so two seedings never give the
// same sequence, not even within one clock tick or on two threads at once.
#pragma once

#include <cstddef>

#include "skarnel/types.hpp"

namespace skarnel::platform {

void ReseedRandom();
// Fills `out` from the operating system's random source; returns how many bytes it gave
// (fewer than `size` only when the source fails).
std::size_t SystemRandom(void* out, std::size_t size);
// The next draw, uniform in [0, 1): a multiple of 2^-24, exact as a Single.
Single NextRandom();

}  // namespace skarnel::platform
