/*
 * Lets the engine pull from and push to Python file objects through plain callables. Each transfer
 * takes the GIL, lends the engine's buffer as a memoryview where it can, and takes that view back
 * afterwards. A Python exception is put in the Call first, and only then does the engine learn of
 * the failure, by a RuntimeError from a read or false from a write.
 */
#include "streams.hpp"

#include <algorithm>

#include "skarnel/error.hpp"

namespace py = pybind11;

namespace skarnel::python {
namespace {

// A view of `bytes` for the file object, let go of before the bytes are: a file object that
// keeps it can no longer read through it.
class LentView {
 public:
  LentView(std::uint8_t* data, std::size_t size, bool writable)
      : view_(py::reinterpret_steal<py::object>(
            PyMemoryView_FromMemory(reinterpret_cast<char*>(data), static_cast<Py_ssize_t>(size),
                                    writable ? PyBUF_WRITE : PyBUF_READ))) {
    // Throwing here skips the destructor, which therefore has a real view to release.
    if (!view_) throw py::error_already_set();
  }
  ~LentView() {
    // Dropping the reference would not be enough, since the file object may hold its own; release
    // cuts the view off from the memory.
    PyObject* done = PyObject_CallMethod(view_.ptr(), "release", nullptr);
    if (done == nullptr) PyErr_Clear();  // a view still exported stays as it is
    Py_XDECREF(done);
  }
  const py::object& get() const { return view_; }

 private:
  py::object view_;
};

[[noreturn]] void RaiseValueError(const char* message) {
  PyErr_SetString(PyExc_ValueError, message);
  throw py::error_already_set();
}

// A file object's result of the wrong type, as the TypeError Python would raise.
void KeepAsPython(Call& call, const py::builtin_exception& error) {
  error.set_error();
  call.Keep(py::error_already_set());
}

struct Reader {
  py::object file;
  Call* call;
  std::vector<std::uint8_t> head;
  std::size_t given = 0;

  std::size_t operator()(std::span<std::uint8_t> buffer) {
    // The head is handed out without the GIL and never mixed with file bytes in one read: with 10
    // bytes of head and a buffer of 4, the reads give 4, 4 and 2, and the next one asks the file.
    if (given < head.size()) {
      const std::size_t n = std::min(buffer.size(), head.size() - given);
      std::copy_n(head.begin() + static_cast<std::ptrdiff_t>(given), n, buffer.begin());
      given += n;
      return n;
    }
    py::gil_scoped_acquire held;
    try {
      return Read(buffer);
    } catch (py::error_already_set& error) {
      call->Keep(std::move(error));
    } catch (const py::builtin_exception& error) {
      KeepAsPython(*call, error);
    }
    // Reached after either handler, with the Python exception already kept.
    throw RuntimeError(error_number::kDeviceIo, u"", u"Device I/O error");
  }

  std::size_t Read(std::span<std::uint8_t> buffer) {
    if (py::hasattr(file, "readinto")) {
      const LentView view(buffer.data(), buffer.size(), true);
      const py::object n = file.attr("readinto")(view.get());
      if (n.is_none()) RaiseValueError("the source stream has no bytes ready (non-blocking)");
      // The count comes from foreign code, so it is held to the buffer's size.
      return std::min(n.cast<std::size_t>(), buffer.size());
    }
    const py::buffer bytes = file.attr("read")(buffer.size());
    const py::buffer_info info = bytes.request();
    // The size counts items, not bytes: 3 items of 4 bytes are 12 bytes. The minimum keeps the
    // copy inside the buffer.
    const auto n = std::min(static_cast<std::size_t>(info.size * info.itemsize), buffer.size());
    std::copy_n(static_cast<const std::uint8_t*>(info.ptr), n, buffer.begin());
    return n;
  }
};

struct Writer {
  py::object file;
  Call* call;
  std::shared_ptr<std::uint64_t> written;

  bool operator()(std::span<const std::uint8_t> bytes) {
    py::gil_scoped_acquire held;
    try {
      // The cast only suits LentView's parameter; the view itself is read-only.
      auto* data = const_cast<std::uint8_t*>(bytes.data());
      // A write may take part of the bytes: if it takes 4 of 10, the next view starts at byte 4
      // and holds 6. The shared count grows with each part, so it also holds after a later
      // failure.
      for (std::size_t done = 0; done < bytes.size();) {
        const LentView view(data + done, bytes.size() - done, false);
        const py::object n = file.attr("write")(view.get());
        // A file object whose write returns nothing took it all.
        const std::size_t took = n.is_none() ? bytes.size() - done : n.cast<std::size_t>();
        // Going on after 0 would repeat the same write forever.
        if (took == 0) RaiseValueError("the destination stream takes no more bytes");
        done += took;
        *written += took;
      }
      return true;
    } catch (py::error_already_set& error) {
      call->Keep(std::move(error));
    } catch (const py::builtin_exception& error) {
      KeepAsPython(*call, error);
    }
    return false;
  }
};

}  // namespace

StreamReader ReaderOf(py::object file, Call& call, std::vector<std::uint8_t> head) {
  // Copies of the callable share one Reader, and so one position in the head. It points to the
  // Call, which must outlive them.
  auto reader = std::make_shared<Reader>(Reader{std::move(file), &call, std::move(head)});
  return [reader](std::span<std::uint8_t> buffer) { return (*reader)(buffer); };
}

StreamWriter WriterOf(py::object file, Call& call, std::shared_ptr<std::uint64_t> written) {
  auto writer = std::make_shared<Writer>(Writer{std::move(file), &call, std::move(written)});
  return [writer](std::span<const std::uint8_t> bytes) { return (*writer)(bytes); };
}

}  // namespace skarnel::python
