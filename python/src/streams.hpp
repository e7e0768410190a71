// Python's binary file objects as the file engine's streams. A read takes the GIL on the
// calling thread; a write takes it on the engine's thread that writes (the decryption's worker
// on a long file). An exception out of the file object is kept by the call, which it stops,
// and reaches the caller in place of the component's "Device I/O error".
//
// REQUIRES: the last copy of a reader or writer goes with the GIL held.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "call.hpp"
#include "skarnel/streams.hpp"

namespace skarnel::python {

// Reads `file` with readinto (or read, for an object without it); `head`, bytes read from it
// already, comes first.
StreamReader ReaderOf(pybind11::object file, Call& call, std::vector<std::uint8_t> head = {});

// Writes to `file` with write, until it has taken every byte. `written` counts what it took.
StreamWriter WriterOf(pybind11::object file, Call& call, std::shared_ptr<std::uint64_t> written);

}  // namespace skarnel::python
