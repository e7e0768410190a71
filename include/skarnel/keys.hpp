// Keys: a key judged for a host the way every host judges one, before a run starts.
//
// A key is accepted when the component accepts it (IsValidKey: at least 5 characters and not
// one block repeated) and when it and the second key string hold only characters of the code
// page, since the formats keep one byte a character and any other silently becomes "?". The
// judgement also carries KeyQuality's score and what guessing it would cost
// (skarnel/key_strength.hpp). Any thread; no object is needed.
#pragma once

#include <string_view>

#include "skarnel/export.h"
#include "skarnel/key_strength.hpp"
#include "skarnel/result.hpp"
#include "skarnel/types.hpp"

namespace skarnel {

enum class KeyRefusal {
  kNone,
  kRefused,            // IsValidKey refuses it: status 3 with its message and hint
  kTooLongToJudge,     // IsValidKey raised an error on it: its description in the message
  kOutsideCodePage,    // the key holds a character outside the code page
  kPccOutsideCodePage  // the second key string does
};

struct KeyJudgement {
  bool accepted = false;                   // valid, and both strings in the code page
  bool valid = false;                      // IsValidKey alone, which every entry operation applies
  KeyRefusal refusal = KeyRefusal::kNone;  // the first reason, in the order of the enum
  // The code-page rule alone, whatever IsValidKey says: kNone, kOutsideCodePage or
  // kPccOutsideCodePage.
  KeyRefusal code_page = KeyRefusal::kNone;
  Result why;           // ok when accepted
  Integer quality = 0;  // KeyQuality, 0 to 100 (0 for a refused key); -1: too long to score
  GuessCost cost;       // of the key and the second key string together
};

SKARNEL_CXX_API KeyJudgement JudgeKey(std::u16string_view key, std::u16string_view pcc = {});

}  // namespace skarnel
