/* A C host linked with the shared library: it creates a clsDecryption object through the
   run-time, encrypts a text into a text message through the object's table and decrypts it
   again.

   usage: skarnel_c_host; the key is the first line of the file named by SKARNEL_KEY_FILE. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "skarnel/skarnel.h"

/* The first line of the key file, as a library string; null when there is none. */
static skarnel_str ReadKey(void) {
  const char* name = getenv("SKARNEL_KEY_FILE");
  FILE* file = name ? fopen(name, "r") : NULL;
  char line[256] = {0};
  if (file == NULL) return NULL;
  const int read = fgets(line, sizeof line, file) != NULL;
  fclose(file);
  line[strcspn(line, "\r\n")] = '\0';
  skarnel_str key = read && line[0] != '\0' ? skarnel_str_from_utf8(line) : NULL;
  memset(line, 0, sizeof line);
  return key;
}

/* The message of the calling thread's last error, on standard error. */
static int Failed(const char* what, skarnel_result result) {
  skarnel_error_info info;
  char description[512] = "";
  if (skarnel_take_error_info(&info) == SKARNEL_OK) {
    skarnel_str_to_utf8(info.description, description, (int32_t)sizeof description);
    skarnel_error_info_clear(&info);
  }
  fprintf(stderr, "skarnel_c_host: %s failed (%d) %s\n", what, (int)result, description);
  return 1;
}

int main(void) {
  skarnel_str key = ReadKey();
  if (key == NULL) {
    fprintf(stderr, "skarnel_c_host: set SKARNEL_KEY_FILE to a key file\n");
    return 2;
  }
  skarnel_result r = skarnel_register_server();
  if (r != SKARNEL_OK) return Failed("register", r);
  void* p = NULL;
  r = skarnel_create_object(SKARNEL_PROG_ID, &SKARNEL_IID_CLSDECRYPTION, &p);
  if (r != SKARNEL_OK) return Failed("create", r);
  skarnel_self object = (skarnel_self)p;
  const skarnel_clsDecryption_table* t = object->table;

  skarnel_str text = skarnel_str_from_utf8("A text that goes through the C interface.");
  skarnel_str message = NULL, back = NULL;
  skarnel_integer status = -1;
  int failed = 0;
  if ((r = t->EncDataSym(object, text, key, NULL, &message)) != SKARNEL_OK) {
    failed = Failed("EncDataSym", r);
  } else if ((r = t->DecDataSym(object, message, key, NULL, &back)) != SKARNEL_OK) {
    failed = Failed("DecDataSym", r);
  } else if ((r = t->get_KesmoReturnValue(object, &status)) != SKARNEL_OK) {
    failed = Failed("KesmoReturnValue", r);
  } else if (status != 0 || skarnel_str_length(back) != skarnel_str_length(text) ||
             memcmp(back, text, sizeof(char16_t) * (size_t)skarnel_str_length(text)) != 0) {
    fprintf(stderr, "skarnel_c_host: the text did not come back (status %d)\n", (int)status);
    failed = 1;
  } else {
    printf("C host: text of %d characters encrypted into %d and back\n",
           (int)skarnel_str_length(text), (int)skarnel_str_length(message));
  }
  skarnel_str_free(back);
  skarnel_str_free(message);
  skarnel_str_free(text);
  skarnel_str_free(key);
  t->release(object);
  if (!failed && skarnel_can_unload_now() != SKARNEL_OK) {
    fprintf(stderr, "skarnel_c_host: an object is still alive\n");
    failed = 1;
  }
  return failed;
}
