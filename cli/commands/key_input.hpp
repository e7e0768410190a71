// Where the two key strings come from. A key never comes on the command line; in this
// order: a key file (UTF-8; one final LF or CR LF dropped), the environment variable, else
// a prompt on the terminal without echo. The second key string (PCC) comes the same way,
// and is empty when neither its file nor its variable is given, unless asking is requested.
#pragma once

#include <string>
#include <string_view>

#include "commands/secret.hpp"
#include "terminal/console.hpp"

namespace skarnel::cli {

struct KeySources {
  std::string key_file;
  std::string pcc_file;
  bool ask_pcc = false;
  bool weak_key_ok = false;  // no warning for a key that can be guessed
};

struct Keys {
  Secret key;
  Secret pcc;
};

// Encrypting asks twice at the prompt, so that a typing error cannot lock the data away.
enum class KeyUse { kDecrypt, kEncrypt };

// The end of the message about a key with characters outside Windows-1252.
extern const char kOutsideCodePage[];

// Throws ExitError (usage) when no key can be had, a key file cannot be read whole or is not
// UTF-8, the two replies at the prompt differ, or (encrypting) a key string holds characters
// outside Windows-1252. Decrypting with such a key warns; encrypting with a key that can be
// guessed warns too, unless `weak_key_ok`. A key file's byte order mark is dropped.
Keys ReadKeys(const KeySources& sources, KeyUse use, Console& console);
// Throws ExitError (key refused), with the component's reason, for a key it would refuse.
void RefuseUnusableKey(std::u16string_view key);
// The key alone, for commands without a PCC; no judgement.
Secret ReadKey(const KeySources& sources, KeyUse use);

}  // namespace skarnel::cli
