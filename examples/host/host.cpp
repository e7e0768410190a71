// An example host of the Skarnel component. It loads the library at run time, registers its
// server, creates a clsDecryption by its programmatic identifier and calls it by member
// name: a text is encrypted and decrypted (EncDataSym, DecDataSym), then a file (KesmoFile).
// Then it releases the object, unregisters the server and unloads the library.
//
// usage: skarnel_host WORKDIR [LIBRARY]
//
// The keys come from the environment: SKARNEL_KEY (and SKARNEL_PCC, the second key string),
// or else the file named by SKARNEL_KEY_FILE, whose first line is the key and whose second
// line is the second key string.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "skarnel/skarnel.h"

namespace {

// The library's entry points, looked up by name.
struct Library {
  void* handle = nullptr;
  skarnel_register_server_fn register_server;
  skarnel_unregister_server_fn unregister_server;
  skarnel_can_unload_now_fn can_unload_now;
  skarnel_create_object_fn create_object;
  skarnel_take_error_info_fn take_error_info;
  skarnel_error_info_clear_fn error_info_clear;
  skarnel_str_from_utf8_fn str_from_utf8;
  skarnel_str_to_utf8_fn str_to_utf8;
  skarnel_str_free_fn str_free;
  skarnel_variant_clear_fn variant_clear;
};

template <class Fn>
Fn Symbol(void* handle, const char* name) {
  void* p = dlsym(handle, name);
  if (p == nullptr) throw std::runtime_error(std::string("no entry point ") + name);
  return reinterpret_cast<Fn>(p);
}

Library Load(const char* path) {
  Library lib;
  lib.handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (lib.handle == nullptr) throw std::runtime_error(dlerror());
  void* h = lib.handle;
  lib.register_server = Symbol<skarnel_register_server_fn>(h, "skarnel_register_server");
  lib.unregister_server = Symbol<skarnel_unregister_server_fn>(h, "skarnel_unregister_server");
  lib.can_unload_now = Symbol<skarnel_can_unload_now_fn>(h, "skarnel_can_unload_now");
  lib.create_object = Symbol<skarnel_create_object_fn>(h, "skarnel_create_object");
  lib.take_error_info = Symbol<skarnel_take_error_info_fn>(h, "skarnel_take_error_info");
  lib.error_info_clear = Symbol<skarnel_error_info_clear_fn>(h, "skarnel_error_info_clear");
  lib.str_from_utf8 = Symbol<skarnel_str_from_utf8_fn>(h, "skarnel_str_from_utf8");
  lib.str_to_utf8 = Symbol<skarnel_str_to_utf8_fn>(h, "skarnel_str_to_utf8");
  lib.str_free = Symbol<skarnel_str_free_fn>(h, "skarnel_str_free");
  lib.variant_clear = Symbol<skarnel_variant_clear_fn>(h, "skarnel_variant_clear");
  return lib;
}

std::string Utf8(const Library& lib, skarnel_str s) {
  std::string out(lib.str_to_utf8(s, nullptr, 0), '\0');
  lib.str_to_utf8(s, out.data(), static_cast<std::int32_t>(out.size()));
  out.pop_back();  // the terminator
  return out;
}

// The message of a failed call, with the run-time error's number.
std::string Describe(const Library& lib, skarnel_error_info& error) {
  std::string text = Utf8(lib, error.description) + " (error " + std::to_string(error.number) +
                     ", source " + Utf8(lib, error.source) + ")";
  lib.error_info_clear(&error);
  return text;
}

void Check(const Library& lib, skarnel_result r, const std::string& what) {
  if (r >= 0) return;
  skarnel_error_info error{};
  lib.take_error_info(&error);
  throw std::runtime_error(what + ": " + Describe(lib, error));
}

struct Arg {
  std::string text;
  bool by_ref = false;
};

// The strings of one call, freed when it ends.
struct CallStrings {
  const Library& lib;
  std::vector<skarnel_str> items;
  ~CallStrings() {
    for (skarnel_str s : items) lib.str_free(s);
  }
};

// A clsDecryption object, called by member name.
class Object {
 public:
  explicit Object(const Library& lib) : lib_(lib) {
    void* p = nullptr;
    Check(lib, lib.create_object(SKARNEL_PROG_ID, &SKARNEL_IID_DISPATCH, &p), SKARNEL_PROG_ID);
    self_ = static_cast<skarnel_self>(p);
  }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object() { self_->table->release(self_); }

  // Calls the method `name` with string arguments and returns its string result.
  std::string Call(const char* name, const std::vector<Arg>& args) {
    CallStrings strings{lib_, {}};
    for (const Arg& a : args) strings.items.push_back(lib_.str_from_utf8(a.text.c_str()));
    std::vector<skarnel_variant> variants(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i].by_ref) {
        variants[i].type = SKARNEL_TYPE_STRING_REF;
        variants[i].string_ref = &strings.items[i];
      } else {
        variants[i].type = SKARNEL_TYPE_STRING;
        variants[i].string = strings.items[i];
      }
    }
    skarnel_variant result{};
    Invoke(name, SKARNEL_INVOKE_METHOD, variants, result);
    std::string text = result.type == SKARNEL_TYPE_STRING ? Utf8(lib_, result.string) : "";
    lib_.variant_clear(&result);
    return text;
  }

  // After an entry operation: fails unless its status is 0.
  void ExpectSuccess(const char* operation) {
    std::vector<skarnel_variant> none;
    skarnel_variant code{}, message{};
    Invoke("KesmoReturnValue", SKARNEL_INVOKE_PROPERTY_GET, none, code);
    Invoke("KesmoReturnString", SKARNEL_INVOKE_PROPERTY_GET, none, message);
    std::string text = Utf8(lib_, message.string);
    lib_.variant_clear(&message);
    if (code.integer != 0) {
      throw std::runtime_error(std::string(operation) + " ended with status " +
                               std::to_string(code.integer) + ": " + text);
    }
  }

 private:
  // Looks `name` up and invokes it; a failed call becomes an exception with its error.
  void Invoke(const char* name, std::int32_t kind, std::vector<skarnel_variant>& args,
              skarnel_variant& result) {
    std::int32_t id = 0;
    Check(lib_, self_->table->find_member(self_, name, &id), name);
    skarnel_error_info error{};
    skarnel_result r = self_->table->invoke(
        self_, id, kind, args.data(), static_cast<std::int32_t>(args.size()), &result, &error);
    if (r < 0) throw std::runtime_error(std::string(name) + ": " + Describe(lib_, error));
  }

  const Library& lib_;
  skarnel_self self_ = nullptr;
};

struct Keys {
  std::string key;
  std::string pcc;
};

Keys ReadKeys() {
  if (const char* key = std::getenv("SKARNEL_KEY")) {
    const char* pcc = std::getenv("SKARNEL_PCC");
    return {key, pcc ? pcc : ""};
  }
  const char* file = std::getenv("SKARNEL_KEY_FILE");
  if (file == nullptr) throw std::runtime_error("no key: set SKARNEL_KEY or SKARNEL_KEY_FILE");
  std::ifstream in(file);
  Keys keys;
  if (!std::getline(in, keys.key)) throw std::runtime_error("cannot read the key file");
  std::getline(in, keys.pcc);
  return keys;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void RunSession(const Library& lib, const std::string& dir, const Keys& keys) {
  Object object(lib);

  const std::string text = "Meet me at the harbour at six; bring the charts.";
  std::string message = object.Call("EncDataSym", {{text}, {keys.key}, {keys.pcc}});
  object.ExpectSuccess("EncDataSym");
  std::printf("text message:\n%s\n", message.c_str());
  std::string opened = object.Call("decdatasym", {{message}, {keys.key}, {keys.pcc}});
  object.ExpectSuccess("DecDataSym");
  if (opened != text) throw std::runtime_error("the decrypted text differs");
  std::printf("text decrypted: %s\n", opened.c_str());

  const std::string letter = dir + "/letter.txt";
  std::string content;
  for (int i = 1; i <= 40; ++i) content += "Line " + std::to_string(i) + " of the letter.\n";
  std::ofstream(letter, std::ios::binary) << content;
  std::string sealed = object.Call(
      "KesmoFile", {{letter}, {dir + "/letter.dat"}, {keys.key, true}, {keys.pcc, true}});
  object.ExpectSuccess("KesmoFile");
  std::printf("file encrypted: %s\n", sealed.c_str());
  std::string restored = object.Call(
      "KesmoFile", {{sealed}, {dir + "/restored.txt"}, {keys.key, true}, {keys.pcc, true}});
  object.ExpectSuccess("KesmoFile");
  if (ReadFile(restored) != content) throw std::runtime_error("the decrypted file differs");
  std::printf("file decrypted: %s (%zu bytes, as written)\n", restored.c_str(), content.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s WORKDIR [LIBRARY]\n", argv[0]);
    return 2;
  }
  const char* path = argc == 3 ? argv[2] : SKARNEL_LIBRARY;
  try {
    Keys keys = ReadKeys();
    Library lib = Load(path);
    std::printf("loaded %s\n", path);
    Check(lib, lib.register_server(), "register");
    std::printf("registered %s\n", SKARNEL_PROG_ID);
    RunSession(lib, argv[1], keys);
    Check(lib, lib.unregister_server(), "unregister");
    bool idle = lib.can_unload_now() == SKARNEL_OK;
    std::printf("unregistered; can unload now: %s\n", idle ? "yes" : "no");
    dlclose(lib.handle);
    return idle ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skarnel_host: %s\n", e.what());
    return 1;
  }
}
