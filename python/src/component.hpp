// skarnel.clsDecryption: the component's class with its 27 members under their own names and
// in their order, so that a script ported from a host of the component reads the same.
#pragma once

#include <pybind11/pybind11.h>

namespace skarnel::python {

void DefineComponent(pybind11::module_& m);

}  // namespace skarnel::python
