// Where the window's texts meet the text message format's armour lines. The library is
// to gain the public functions that write the armour around a message and find an
// armoured message in a pasted mail, quoted or not; until then the window hands texts to
// CheckKesmoText and DecDataSym as they are, and shows the message as EncDataSym makes it.
// These two functions are the only places that change when those functions land.
#pragma once

#include "skarnel/types.hpp"

namespace skarnel::desktop {

// The text to show for the message EncDataSym made of a text.
String MessageToShow(const String& message);
// The text to classify and decrypt, out of whatever was pasted.
String MessageToDecrypt(const String& pasted);

}  // namespace skarnel::desktop
