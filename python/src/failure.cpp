/*
 * Carries a refusal or a failed status from the point of the throw to a Python exception. The
 * factories bring a status or a library result into one Failure, filling in message, hint and
 * meaning. The translator later unpacks it and lets skarnel._errors build the exception object,
 * which is then raised under its own type.
 */
#include "failure.hpp"

#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include "skarnel/error.hpp"
#include "skarnel/status.hpp"
#include "skarnel/utf8.hpp"

namespace py = pybind11;

namespace skarnel::python {

Failure::Failure(Integer status, std::string message, std::optional<std::string> hint,
                 std::filesystem::path filename)
    : status_(status),
      message_(std::move(message)),
      hint_(std::move(hint)),
      filename_(std::move(filename)) {
  // Without a hint the same status keeps kByStatus, so the hint alone tells a failed decoding from
  // other file errors.
  if (status == status::kDecryptFileError && hint_) meaning_ = Meaning::kWrongKey;
}

Failure Failure::WithMoreHint(const std::string& more) const {
  Failure failure = *this;
  failure.hint_ = hint_ ? *hint_ + "; " + more : more;
  return failure;
}

Failure Failure::OfStatus(Integer status, const String& message, std::filesystem::path filename) {
  // The fallback comes before the hint lookup, so StatusHint judges the text that the user will
  // see.
  const String text = message.empty() ? StatusMessage(status).value_or(String()) : message;
  return Failure(status, Utf8FromText(text), StatusHint(status, text), std::move(filename));
}

Failure Failure::Of(const Result& result, std::filesystem::path filename, Meaning meaning) {
  std::optional<std::string> hint;
  if (!result.hint.empty()) hint = result.hint;
  // A result with status 0 that gets here is a refusal: status_ stays empty, and Python receives
  // None, not 0.
  if (result.status == 0) {
    Failure failure(meaning, Utf8FromText(result.message), std::move(filename));
    failure.hint_ = std::move(hint);
    return failure;
  }
  Failure failure(result.status, Utf8FromText(result.message), std::move(hint),
                  std::move(filename));
  // A meaning given by the caller wins over the one the constructor derived; kByStatus leaves a
  // derived wrong key in place.
  if (meaning != Meaning::kByStatus) failure.meaning_ = meaning;
  return failure;
}

namespace {

const char* NameOf(Failure::Meaning meaning) {
  switch (meaning) {
    case Failure::Meaning::kKeyRefused:
      return "key refused";
    case Failure::Meaning::kWrongKey:
      return "wrong key";
    case Failure::Meaning::kWrongKind:
      return "wrong kind";
    case Failure::Meaning::kOutputExists:
      return "output exists";
    case Failure::Meaning::kByStatus:
      break;
  }
  return nullptr;
}

// Raises `error` as the exception it is, with the GIL held.
void Raise(const py::object& error) {
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
}

py::object Errors() {
  return py::module_::import("skarnel._errors");
}

}  // namespace

void RegisterFailures() {
  // An exception that neither handler catches leaves the lambda again, and pybind11 passes it to
  // the next translator.
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const Failure& failure) {
      py::object filename = py::none();
      if (!failure.filename().empty()) filename = py::cast(failure.filename());
      const char* meaning = NameOf(failure.meaning());
      Raise(Errors().attr("error_for")(failure.status(), failure.what(), failure.hint(), filename,
                                       meaning ? py::object(py::str(meaning)) : py::none()));
    } catch (const RuntimeError& error) {
      Raise(Errors().attr("ComponentError")(error.number(), error.source(), error.description()));
    }
  });
}

}  // namespace skarnel::python
