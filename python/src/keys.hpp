// Keys judged as the tool judges them (skarnel/keys.hpp): a key the component refuses fails
// every call, and encrypting also refuses a key string with characters outside
// Windows-1252, which the format would keep as "?". Decrypting takes such a key as the format
// reads it, for data that others made with it.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>

#include "skarnel/clsDecryption.hpp"

namespace skarnel::python {

enum class KeyUse { kDecrypt, kEncrypt };

// A component object as every call of the module uses one: its entropy pool filled from the
// system's random source, since there is no pointer to sample.
std::unique_ptr<clsDecryption> NewObject();

// Raises Failure as told above. Any thread.
void JudgeKeys(const String& key, const String& pcc, KeyUse use);

// check_key.
void DefineKeys(pybind11::module_& m);

}  // namespace skarnel::python
