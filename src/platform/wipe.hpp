// Wiping secrets: a store the compiler cannot remove.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace skarnel::platform {

void SecureWipe(void* data, std::size_t size);

template <class T>
void SecureWipe(std::vector<T>& v) {
  SecureWipe(v.data(), v.size() * sizeof(T));
}

template <class C>
void SecureWipe(std::basic_string<C>& s) {
  SecureWipe(s.data(), s.size() * sizeof(C));
}

}  // namespace skarnel::platform
