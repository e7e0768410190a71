// Named files: encrypting and decrypting one file as the tool does, and classifying one.
#pragma once

#include <pybind11/pybind11.h>

namespace skarnel::python {

void DefineFiles(pybind11::module_& m);

}  // namespace skarnel::python
