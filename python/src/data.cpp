#include "data.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "call.hpp"
#include "failure.hpp"
#include "keys.hpp"
#include "skarnel/codepage.hpp"
#include "skarnel/formats.hpp"
#include "skarnel/status.hpp"
#include "streams.hpp"

namespace py = pybind11;

namespace skarnel::python {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr char kNotEncrypted[] = "not an encrypted file";

// Runs the engine's `operation` on a new object under `call`, after the keys are judged; a
// status other than 0 fails with the component's message. When `written` bytes went to a
// stream already, the hint says to discard them.
template <class Operation>
void RunEngine(Call& call, const String& key, const String& pcc, KeyUse use, Operation&& operation,
               const std::uint64_t* written = nullptr) {
  auto obj = NewObject();
  obj->SetHostHooks(call.HooksFor(*obj));
  call.Run([&] {
    JudgeKeys(key, pcc, use);
    const Integer status = operation(*obj);
    if (status == 0) return;
    Failure failure = Failure::OfStatus(status, obj->KesmoReturnString());
    if (written == nullptr || *written == 0) throw failure;
    constexpr char kIncomplete[] =
        "what went to the destination is incomplete or damaged: discard it";
    throw failure.WithMoreHint(kIncomplete);
  });
}

bool StartsWithBanner(const Bytes& data) {
  const Bytes banner = KeyBytes(kFileBanner);
  return data.size() >= banner.size() && std::equal(banner.begin(), banner.end(), data.begin());
}

Bytes CopyOf(const py::buffer& data) {
  const py::buffer_info info = data.request();
  const auto* first = static_cast<const std::uint8_t*>(info.ptr);
  py::gil_scoped_release released;
  return Bytes(first, first + info.size * info.itemsize);
}

// A bytes object of `bytes`, copied without the GIL.
py::bytes BytesOf(const Bytes& bytes) {
  auto out = py::reinterpret_steal<py::bytes>(
      PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(bytes.size())));
  if (!out) throw py::error_already_set();
  char* first = PyBytes_AS_STRING(out.ptr());
  py::gil_scoped_release released;
  std::copy(bytes.begin(), bytes.end(), first);
  return out;
}

py::bytes EncryptBytes(const py::buffer& data, const String& key, const String& pcc,
                       const String& extension, py::object progress) {
  CheckExtension(extension);
  Bytes content = CopyOf(data);
  Call call(std::move(progress));
  RunEngine(call, key, pcc, KeyUse::kEncrypt,
            [&](clsDecryption& obj) { return obj.EncryptContent(content, extension, key, pcc); });
  return BytesOf(content);
}

py::tuple DecryptBytes(const py::buffer& data, const String& key, const String& pcc,
                       py::object progress) {
  Bytes content = CopyOf(data);
  if (!StartsWithBanner(content)) throw Failure(Failure::Meaning::kWrongKind, kNotEncrypted);
  String extension;
  Call call(std::move(progress));
  RunEngine(call, key, pcc, KeyUse::kDecrypt,
            [&](clsDecryption& obj) { return obj.DecryptContent(content, extension, key, pcc); });
  return py::make_tuple(BytesOf(content), extension);
}

void EncryptStream(py::object source, py::object target, const String& key, const String& pcc,
                   const String& extension, py::object progress) {
  CheckExtension(extension);
  Call call(std::move(progress));
  auto written = std::make_shared<std::uint64_t>(0);
  const FileInput input(ReaderOf(std::move(source), call));
  const FileOutput output(WriterOf(std::move(target), call, written));
  RunEngine(
      call, key, pcc, KeyUse::kEncrypt,
      [&](clsDecryption& obj) {
        return obj.EncryptFileTo(input, output, extension, key, pcc, ExistingOutput::kRefuse);
      },
      written.get());
}

// The banner comes first: anything else is not an encrypted file.
String DecryptStream(py::object source, py::object target, const String& key, const String& pcc,
                     py::object progress) {
  Call call(std::move(progress));
  auto written = std::make_shared<std::uint64_t>(0);
  Bytes head(KeyBytes(kFileBanner).size());
  {
    const StreamReader first = ReaderOf(source, call);
    std::size_t got = 0;
    call.Run([&] {
      for (std::size_t n = 1; got < head.size() && n > 0; got += n) {
        n = first(std::span(head).subspan(got));
      }
    });
    head.resize(got);
  }
  if (!StartsWithBanner(head)) throw Failure(Failure::Meaning::kWrongKind, kNotEncrypted);
  const FileInput input(ReaderOf(std::move(source), call, std::move(head)));
  const FileOutput output(WriterOf(std::move(target), call, written));
  String extension;
  RunEngine(
      call, key, pcc, KeyUse::kDecrypt,
      [&](clsDecryption& obj) {
        return obj.DecryptFileTo(input, output, key, pcc, ExistingOutput::kRefuse, nullptr,
                                 &extension);
      },
      written.get());
  return extension;
}

}  // namespace

void CheckExtension(const String& extension) {
  if (std::any_of(extension.begin(), extension.end(),
                  [](char16_t c) { return c == u'.' || c == 0; })) {
    throw py::value_error("the extension to store may hold no \".\" and no NUL character");
  }
}

void DefineData(py::module_& m) {
  m.def("encrypt_bytes", &EncryptBytes);
  m.def("decrypt_bytes", &DecryptBytes);
  m.def("encrypt_stream", &EncryptStream);
  m.def("decrypt_stream", &DecryptStream);
}

}  // namespace skarnel::python
