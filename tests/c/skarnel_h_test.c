/* The C interface compiles as C11 on its own: this file includes nothing else. */
#include "skarnel/skarnel.h"

int main(void) {
  skarnel_str text = skarnel_str_from_utf8("C11");
  skarnel_str_free(text);
  return 0;
}
