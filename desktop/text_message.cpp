/*
 * Passes texts through unchanged, both for showing and for decrypting.
 */
#include "text_message.hpp"

namespace skarnel::desktop {

String MessageToShow(const String& message) {
  return message;
}

String MessageToDecrypt(const String& pasted) {
  return pasted;
}

}  // namespace skarnel::desktop
