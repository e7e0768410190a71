// JudgeKey: the key acceptance and quality rules, once for every host.
#include "skarnel/keys.hpp"
#include "keys/key_check.hpp"
#include "skarnel/codepage.hpp"
#include "skarnel/error.hpp"
#include "skarnel/status.hpp"

namespace skarnel {
namespace {

Result Refusal(std::u16string_view message) {
  Result why;
  why.message = String(message);
  return why;
}

}  // namespace

KeyJudgement JudgeKey(std::u16string_view key, std::u16string_view pcc) {
  KeyJudgement j;
  try {
    j.valid = keys::IsValidKey(key) == kTrue;
    if (!j.valid) {
      j.refusal = KeyRefusal::kRefused;
      j.why.status = status::kKeyRefused;
      j.why.message = StatusMessage(status::kKeyRefused).value_or(String());
      j.why.hint = StatusHint(status::kKeyRefused).value_or(std::string());
    }
  } catch (const RuntimeError& error) {
    j.refusal = KeyRefusal::kTooLongToJudge;
    j.why = Refusal(error.description());
  }
  if (j.refusal == KeyRefusal::kNone && !AllInCodePage(key)) {
    j.refusal = KeyRefusal::kOutsideCodePage;
    j.why = Refusal(u"the key holds characters outside Windows-1252");
  } else if (j.refusal == KeyRefusal::kNone && !AllInCodePage(pcc)) {
    j.refusal = KeyRefusal::kPccOutsideCodePage;
    j.why = Refusal(u"the second key holds characters outside Windows-1252");
  }
  j.accepted = j.refusal == KeyRefusal::kNone;
  try {
    j.quality = keys::KeyQuality(key);
  } catch (const RuntimeError&) {
    j.quality = -1;
  }
  j.cost = EstimateGuessCost(key, pcc);
  return j;
}

}  // namespace skarnel
