// The armour lines around a text message, as the tool writes and finds them.
//
// Written: the header line, the version line, the body exactly as the component returns it,
// then CR LF, the end line and a final CR LF, every line ending in CR LF.
// Found: the first header line and the first end line after it, each a line of its own
// (trailing spaces, tabs and CR ignored), with LF or CR LF line ends and anything before
// and after; the lines between are joined again with CR LF.
#pragma once

#include "skarnel/types.hpp"

namespace skarnel::cli {

String ArmourMessage(const String& body);
// The armoured message in `text` with CR LF line ends, for CheckKesmoText; `text` itself
// when it holds neither a header line nor an end line.
String FindArmour(const String& text);
// The body of an armoured message that CheckKesmoText finds valid.
String BodyOf(const String& armoured);

}  // namespace skarnel::cli
