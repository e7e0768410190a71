// Whether a key and second key string can be used, before any run starts: the component's
// acceptance (IsValidKey) and the code-page rule, since the format keeps one byte a
// character and a character outside Windows-1252 would silently become "?".
#pragma once

#include <QString>
#include <optional>

#include "skarnel/clsDecryption.hpp"

namespace skarnel::desktop {

// Why the keys cannot be used, as a lower-case clause; nothing when they can.
std::optional<QString> KeyRefusal(clsDecryption& judge, const String& key, const String& pcc);
// The code-page rule alone: the component itself refuses what IsValidKey refuses, with
// its own status.
std::optional<QString> CodePageRefusal(const String& key, const String& pcc);

}  // namespace skarnel::desktop
