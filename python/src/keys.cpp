/*
 * Creates the component objects and decides whether a pair of keys may be used. Both the refusal
 * and the report to Python rest on the same JudgeKey result.
 */
#include "keys.hpp"

#include <pybind11/stl.h>

#include <string>

#include "failure.hpp"
#include "skarnel/key_strength.hpp"
#include "skarnel/keys.hpp"
#include "skarnel/system_entropy.hpp"
#include "skarnel/utf8.hpp"

namespace py = pybind11;

namespace skarnel::python {

std::unique_ptr<clsDecryption> NewObject() {
  auto obj = std::make_unique<clsDecryption>();
  FeedSystemEntropy(*obj);
  return obj;
}

void JudgeKeys(const String& key, const String& pcc, KeyUse use) {
  const KeyJudgement j = JudgeKey(key, pcc);
  // A key that is valid but not accepted passes for decrypting and is refused for encrypting.
  if (use == KeyUse::kEncrypt ? j.accepted : j.valid) return;
  throw Failure::Of(j.why, {}, Failure::Meaning::kKeyRefused);
}

void DefineKeys(py::module_& m) {
  // (accepted, status or None, message, quality or None, log2 guesses, seconds, duration,
  // verdict)
  m.def("check_key", [](const String& key, const String& pcc) {
    KeyJudgement j;
    {
      // Only the judging runs without the GIL; the tuple below creates Python objects and needs it
      // back.
      py::gil_scoped_release released;
      j = JudgeKey(key, pcc);
    }
    std::optional<Integer> status;
    if (j.why.status != 0) status = j.why.status;
    std::optional<Integer> quality;
    // A negative quality means there is none: -1 becomes None, while 0 stays 0.
    if (j.quality >= 0) quality = j.quality;
    return py::make_tuple(j.accepted, status, Utf8FromText(j.why.message), quality,
                          j.cost.log2_guesses, j.cost.seconds, DescribeDuration(j.cost.seconds),
                          std::string(VerdictName(j.cost.verdict)));
  });
}

}  // namespace skarnel::python
