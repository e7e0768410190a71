// The commands of the tool. Each returns the exit status, or throws ExitError.
#pragma once

#include "commands/options.hpp"
#include "terminal/console.hpp"

namespace skarnel::cli {

// Files: file_commands.cpp. Each file named is encrypted or decrypted (kAuto: as it is).
int FilesEncrypt(const Options& options, Console& console);
int FilesDecrypt(const Options& options, Console& console);
int FilesAuto(const Options& options, Console& console);
int FilesCheck(const Options& options, Console& console);
int FilesVerify(const Options& options, Console& console);

// Text messages: text_commands.cpp.
int TextEncrypt(const Options& options, Console& console);
int TextDecrypt(const Options& options, Console& console);
int TextCheck(const Options& options, Console& console);

// The bare stream cipher: raw_commands.cpp.
int RawEncrypt(const Options& options, Console& console);
int RawDecrypt(const Options& options, Console& console);

// Keys: key_command.cpp judges one, key_new.cpp makes one.
int KeyCheck(const Options& options, Console& console);
int KeyNew(const Options& options, Console& console);

}  // namespace skarnel::cli
