// DecDataSym on arbitrary texts with a fixed key: it ends with status 0, 5 or 33 and the
// message of that status, or with one of the decoders' run-time errors, and a refused text
// comes back as it was given. Bit 1 of the first input byte sets cse 1 instead of 0.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/status.hpp"
#include "fuzz_support.hpp"
#include "skarnel/clsDecryption.hpp"

using namespace skarnel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const String text = fuzz::TextOfInput(std::span(data, size));
  clsDecryption obj;
  obj.SetHostHooks(fuzz::CheckedHooks());
  obj.cse(size > 0 && (data[0] & 2) ? 1 : 0);

  String result;
  bool returned = fuzz::Expect([&] { result = obj.DecDataSym(text, fuzz::kKey, fuzz::kPcc); },
                               fuzz::kDecodeErrors);
  if (!returned) {
    fuzz::Check(obj.KesmoReturnString().empty(), "message set although the call failed");
    return 0;
  }
  Integer status = obj.KesmoReturnValue();
  fuzz::Check(status == 0 || status == 5 || status == 33, "status other than 0, 5 or 33");
  fuzz::Check(obj.KesmoReturnString() == engine::StatusMessage(status, u""),
              "message does not match the status");
  if (status != 0) fuzz::Check(result == text, "a refused text not given back unchanged");
  if (status == 0) {
    fuzz::Check(fuzz::IsByteText(result), "decoded text is not one-byte");
    fuzz::Check(obj.cse() == 0 || result != u"brask_velmarine_05", "filler text not emptied");
  }
  return 0;
}
