// Where the two key strings come from. A key never comes on the command line; in this
// order: a key file (UTF-8; one final LF or CR LF dropped), the environment variable, else
// a prompt on the terminal without echo. The second key string (PCC) comes the same way,
// and is empty when neither its file nor its variable is given, unless asking is requested.
#pragma once

#include <string>

#include "secret.hpp"

namespace skarnel::cli {

struct KeySources {
  std::string key_file;
  std::string pcc_file;
  bool ask_pcc = false;
};

struct Keys {
  Secret key;
  Secret pcc;
};

// Encrypting asks twice at the prompt, so that a typing error cannot lock the data away.
enum class KeyUse { kDecrypt, kEncrypt };

// Throws ExitError (usage) when no key can be had, a key file cannot be read or is not
// UTF-8, or the two replies at the prompt differ.
Keys ReadKeys(const KeySources& sources, KeyUse use);
// The key alone, for commands without a PCC.
Secret ReadKey(const KeySources& sources, KeyUse use);

}  // namespace skarnel::cli
