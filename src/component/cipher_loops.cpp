/*
 * Reports by name the loop forms in use; the first call may have to time them.
 */
#include "skarnel/cipher_loops.hpp"

#include "cipher/kernels.hpp"

namespace skarnel {

std::string CipherLoopsInUse() {
  const cipher::LoopChoice c = cipher::ChosenLoops();
  return std::string("encrypt ") + cipher::EncryptForms()[c.encrypt].name + ", decrypt " +
         cipher::DecryptForms()[c.decrypt].name;
}

}  // namespace skarnel
