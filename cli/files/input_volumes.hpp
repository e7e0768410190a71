// Standard input encrypted into volumes as it arrives (--volumes, or --volume-size): the
// content of one volume at a time is held in memory, never on disk, and each volume is
// written as soon as the next byte shows whether it is the last. An input that ends within
// its first volume is one ordinary encrypted file. Nothing is put in place before standard
// input ended and every volume was written.
#pragma once

#include <cstdint>
#include <filesystem>

#include "commands/key_input.hpp"
#include "commands/options.hpp"
#include "terminal/console.hpp"

namespace skarnel::cli {

// The name standard input goes by in a set's names: stdin, or stdin.EXT with --ext.
inline constexpr char kInputSetName[] = "stdin";

struct InputVolumes {
  std::filesystem::path set;  // the folder and the set's name: vault/stdin
  std::uint64_t content = 0;  // of each volume but the last
  bool force = false;
};

// Whether the options ask to cut standard input.
bool CutsInput(const Options& options);
// Checks what can be checked before standard input is read: an output folder (-o DIR/,
// made if missing; never standard output), the set's name, and names already taken.
// Throws ExitError 64 or 73.
InputVolumes PlanInputVolumes(const Options& options);
// Reads standard input to its end, encrypting it into volumes; returns the exit status.
int EncryptInputIntoVolumes(const InputVolumes& plan, const Keys& keys, Console& console);

}  // namespace skarnel::cli
