// Whether a key and second key string can be used, before any run starts, worded from the
// library's judgement: the component's acceptance (IsValidKey) and the code-page rule, since
// the format keeps one byte a character and a character outside Windows-1252 would silently
// become "?".
#pragma once

#include <QString>
#include <optional>

#include "skarnel/keys.hpp"

namespace skarnel::desktop {

// Why the keys cannot be used, as a lower-case clause; nothing when they can.
std::optional<QString> KeyRefusalOf(const KeyJudgement& judgement);
// The code-page rule alone: the component itself refuses what IsValidKey refuses, with
// its own status.
std::optional<QString> CodePageRefusal(const KeyJudgement& judgement);

}  // namespace skarnel::desktop
