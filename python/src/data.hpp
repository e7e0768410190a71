// The encrypted file format without names: over bytes in memory, and over binary file objects
// in memory of a few MiB whatever their length.
#pragma once

#include <pybind11/pybind11.h>

#include "skarnel/types.hpp"

namespace skarnel::python {

// Raises ValueError for an extension to store that decrypting would refuse (one with a "."),
// or that would end the stored one early (a 0 character).
void CheckExtension(const String& extension);

void DefineData(pybind11::module_& m);

}  // namespace skarnel::python
