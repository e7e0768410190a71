// A C++ host linked with the static library (skarnel::skarnel): it uses clsDecryption
// directly to encrypt a text and decrypt it again.
//
// usage: skarnel_direct; the key is the first line of the file named by SKARNEL_KEY_FILE.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "skarnel/skarnel.hpp"

int main() {
  const char* file = std::getenv("SKARNEL_KEY_FILE");
  std::string key;
  if (file == nullptr || !std::getline(std::ifstream(file) >> std::ws, key)) {
    std::fprintf(stderr, "skarnel_direct: set SKARNEL_KEY_FILE to a key file\n");
    return 2;
  }
  skarnel::clsDecryption c;
  const skarnel::String text = u"A text that goes through the static library.";
  const skarnel::String wide_key(key.begin(), key.end());
  skarnel::String message = c.EncDataSym(text, wide_key, u"");
  if (c.KesmoReturnValue() != 0 || c.DecDataSym(message, wide_key, u"") != text) {
    std::fprintf(stderr, "skarnel_direct: the text did not come back (status %d)\n",
                 c.KesmoReturnValue());
    return 1;
  }
  std::printf("static library: text of %zu characters encrypted into %zu and back\n", text.size(),
              message.size());
  return 0;
}
