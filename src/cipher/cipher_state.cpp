/*
 * Clears a cipher state by overwriting the object's whole storage, padding included.
 */
#include "cipher/cipher_state.hpp"

#include "platform/wipe.hpp"

namespace skarnel::cipher {

void CipherState::Wipe() {
  platform::SecureWipe(this, sizeof(*this));
}

}  // namespace skarnel::cipher
