// A text through the library and back, from a project that builds Skarnel's source itself.
#include <cstdio>

#include "skarnel/skarnel.hpp"

int main() {
  skarnel::clsDecryption obj;
  const skarnel::String key = u"Consumer key 4!";
  const skarnel::String message = obj.EncDataSym(u"from a consumer", key, skarnel::String());
  const skarnel::String text = obj.DecDataSym(message, key, skarnel::String());
  if (obj.KesmoReturnValue() != 0 || text != u"from a consumer") {
    std::fputs("consumer: the text did not come back\n", stderr);
    return 1;
  }
  std::puts("consumer: the text came back");
  return 0;
}
