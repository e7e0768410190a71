// Wiping copies of secrets (a key on its way in, the buffers it passed through) with a
// store the compiler cannot leave out: the library's own wipe, for hosts.
#pragma once

#include <cstddef>
#include <string>

#include "skarnel/export.h"

namespace skarnel {

SKARNEL_CXX_API void SecureWipe(void* data, std::size_t size);

// Overwrites the whole storage of `s` (its capacity, not only its size), then empties it.
template <class C>
void SecureWipe(std::basic_string<C>& s) {
  s.resize(s.capacity());
  SecureWipe(s.data(), s.size() * sizeof(C));
  s.clear();
}

}  // namespace skarnel
