// skarnel._skarnel: the native part of the Python package, over the library's public
// interface. The package (skarnel/__init__.py) gives it the forms Python users expect.
#include <pybind11/pybind11.h>

#include "component.hpp"
#include "data.hpp"
#include "failure.hpp"
#include "files.hpp"
#include "interrupt.hpp"
#include "keys.hpp"
#include "texts.hpp"

PYBIND11_MODULE(_skarnel, m) {
  using namespace skarnel::python;
  m.doc() = "The native part of the skarnel package; use the package itself.";
  NoteMainThread();
  RegisterFailures();
  DefineTexts(m);
  DefineData(m);
  DefineFiles(m);
  DefineKeys(m);
  DefineComponent(m);
}
