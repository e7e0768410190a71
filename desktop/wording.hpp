// The library's plain lines (hints, verdicts) are lower-case clauses; the window shows
// them as sentences.
#pragma once

#include <QString>
#include <string_view>

namespace skarnel::desktop {

// `clause` in UTF-8 with its first letter in upper case and a full stop at its end.
QString Sentence(std::string_view clause);

}  // namespace skarnel::desktop
