/*
 * Moves texts between Python strings and armoured messages. Strings are copied to UTF-8 bytes
 * before the work and built again after it, because both steps need the GIL. Each encryption or
 * decryption uses a fresh component object, with its hooks set before Call::Run starts the work.
 */
#include "texts.hpp"

#include "call.hpp"
#include "failure.hpp"
#include "keys.hpp"
#include "skarnel/error.hpp"
#include "skarnel/formats.hpp"
#include "skarnel/status.hpp"
#include "skarnel/text_armour.hpp"
#include "skarnel/texts.hpp"
#include "skarnel/utf8.hpp"

namespace py = pybind11;

namespace skarnel::python {
namespace {

using Bytes = std::vector<std::uint8_t>;

py::str EncryptText(const py::str& text, const String& key, const String& pcc) {
  Bytes bytes = Utf8Of(text);
  auto obj = NewObject();
  Call call;
  obj->SetHostHooks(call.HooksFor(*obj));
  call.Run([&] {
    JudgeKeys(key, pcc, KeyUse::kEncrypt);
    bool all_in_code_page = true;
    KeyBytesFromUtf8(bytes, all_in_code_page);
    obj->cse(0);
    // A run-time error becomes a Failure here, so the caller gets a skarnel.Error and not a
    // ComponentError.
    try {
      obj->EncryptText(bytes, key, pcc);
    } catch (const RuntimeError& error) {
      throw Failure(status::kEncryptFileError, error.what(), std::nullopt);
    }
    // A failure can also come back as a status without a throw; it is checked before anything is
    // armoured.
    if (const Integer status = obj->KesmoReturnValue(); status != 0) {
      throw Failure::OfStatus(status, obj->KesmoReturnString());
    }
    bytes = ArmourMessage(bytes);
  });
  return StrOf(bytes);
}

py::str DecryptText(const py::str& message, const String& key, const String& pcc) {
  const Bytes pasted = Utf8Of(message);
  auto obj = NewObject();
  Call call;
  obj->SetHostHooks(call.HooksFor(*obj));
  OpenedText opened;
  call.Run([&] {
    FoundMessage found = FindMessage(pasted);
    if (!found.found) throw Failure(Failure::Meaning::kWrongKind, "no text message found");
    opened = OpenMessage(*obj, found, key, pcc);
  });
  // The meaning is left to the status, so a file error with a hint reaches Python as a wrong key.
  if (!opened) throw Failure::Of(opened);
  return StrOf(opened.text);
}

Integer CheckText(const py::str& text) {
  const Bytes bytes = Utf8Of(text);
  // From here on only the copied bytes are used, not the Python string.
  py::gil_scoped_release released;
  return CheckKesmoText(FindArmouredMessage(bytes));
}

}  // namespace

Bytes Utf8Of(const py::str& text) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  // A string with a lone surrogate has no UTF-8 form and ends here.
  if (data == nullptr) throw py::error_already_set();
  // The buffer belongs to the string, hence the copy; using the size keeps embedded 0 characters.
  return Bytes(data, data + size);
}

py::str StrOf(const Bytes& utf8) {
  return py::str(reinterpret_cast<const char*>(utf8.data()), utf8.size());
}

void DefineTexts(py::module_& m) {
  m.def("encrypt_text", &EncryptText);
  m.def("decrypt_text", &DecryptText);
  m.def("check_text", &CheckText);
}

}  // namespace skarnel::python
