// Texts: encrypting a text into an armoured message, decrypting a message found in what a user
// pasted (a mail, quoted or not), and telling what armour a text has; as the tool's text
// commands do.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <vector>

namespace skarnel::python {

// The UTF-8 form of `text`, and a str of UTF-8 bytes, with the GIL held.
std::vector<std::uint8_t> Utf8Of(const pybind11::str& text);
pybind11::str StrOf(const std::vector<std::uint8_t>& utf8);

void DefineTexts(pybind11::module_& m);

}  // namespace skarnel::python
