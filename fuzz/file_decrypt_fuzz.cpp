// DecryptContent on arbitrary bytes with a fixed key: it catches every failure, so it ends
// with status 0, 5, 22 or 23 and that status's message, never with an error; the data
// change only on status 0, and the key appears in no message.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/status.hpp"
#include "fuzz_support.hpp"
#include "skarnel/clsDecryption.hpp"

using namespace skarnel;

namespace {

bool EndsWith(const String& s, const String& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> file(data, data + size);
  std::vector<std::uint8_t> buffer = file;
  clsDecryption obj;
  obj.SetHostHooks(fuzz::CheckedHooks());
  String extension;
  Integer status = 0;
  fuzz::Expect([&] { status = obj.DecryptContent(buffer, extension, fuzz::kKey, fuzz::kPcc); },
               fuzz::kNoErrors);

  fuzz::Check(status == obj.KesmoReturnValue(), "result differs from KesmoReturnValue");
  fuzz::Check(status == 0 || status == 5 || status == 22 || status == 23,
              "status other than 0, 5, 22 or 23");
  const String message = obj.KesmoReturnString();
  if (status == 22) {
    fuzz::Check(message.starts_with(u"File error: ") && EndsWith(message, u" (Error 22)"),
                "message of status 22");
  } else {
    fuzz::Check(message == engine::StatusMessage(status, u""), "message of the status");
  }
  fuzz::Check(message.find(fuzz::kKey) == String::npos, "the key appears in the message");
  if (status != 0) fuzz::Check(buffer == file, "data changed although not decrypted");
  if (status == 0) fuzz::Check(extension.find(u'.') == String::npos, "extension with a dot");
  return 0;
}
