// The command line: every command and option of the tool, parsed with CLI11.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/key_input.hpp"

namespace CLI {
class App;
}

namespace skarnel::cli {

enum class Command {
  kAuto,  // files named with no command: each is encrypted or decrypted as it is
  kEncrypt,
  kDecrypt,
  kCheck,
  kVerify,
  kTextEncrypt,
  kTextDecrypt,
  kTextCheck,
  kRawEncrypt,
  kRawDecrypt,
  kKeyCheck,
  kKeyNew,
};

struct Options {
  Command command = Command::kAuto;
  std::vector<std::string> files;
  std::string input;
  std::string output;
  bool to_stdout = false;  // -c: the result goes to standard output
  std::string ext;         // --ext: the extension to store when encrypting standard input
  bool ext_given = false;
  bool recursive = false;
  bool force = false;
  bool update = false;      // skip the inputs whose outputs are not older than they are
  bool long_names = false;  // name every encrypted file after its whole name
  std::uint64_t volume_size =
      0;                 // cut files larger than this into volumes; 0: only those too large
  bool volumes = false;  // cut standard input into volumes as it arrives
  bool replace = false;
  unsigned jobs = 1;
  bool quiet = false;
  bool progress = false;
  bool json = false;  // one JSON object a line for each result
  KeySources keys;
  // key new
  std::size_t key_length = 32;
  bool show = false;
  bool make_pcc = false;
};

// Defines the commands and their options on `app`; parsing fills `options`.
void DefineCommands(CLI::App& app, Options& options);

}  // namespace skarnel::cli
