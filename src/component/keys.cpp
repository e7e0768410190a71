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

// The key rules are judged first and the code page second, and each result stays readable on its
// own: a key refused by the rules can also carry a `code_page` value.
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
    // IsValidKey threw before the assignment, so `valid` keeps its initial value.
    j.refusal = KeyRefusal::kTooLongToJudge;
    j.why = Refusal(error.description());
  }
  // The key goes first, so when both texts fall outside the code page only the key is named.
  if (!AllInCodePage(key)) {
    j.code_page = KeyRefusal::kOutsideCodePage;
  } else if (!AllInCodePage(pcc)) {
    j.code_page = KeyRefusal::kPccOutsideCodePage;
  }
  // A refusal by the key rules stands; the code page supplies the reason only when there is none
  // yet.
  if (j.refusal == KeyRefusal::kNone && j.code_page != KeyRefusal::kNone) {
    j.refusal = j.code_page;
    j.why = Refusal(j.code_page == KeyRefusal::kOutsideCodePage
                        ? u"the key holds characters outside Windows-1252"
                        : u"the second key holds characters outside Windows-1252");
  }
  j.accepted = j.refusal == KeyRefusal::kNone;
  try {
    j.quality = keys::KeyQuality(key);
  } catch (const RuntimeError&) {
    // -1 marks a quality that could not be computed; `accepted` is already settled and does not
    // change.
    j.quality = -1;
  }
  j.cost = EstimateGuessCost(key, pcc);
  return j;
}

}  // namespace skarnel
