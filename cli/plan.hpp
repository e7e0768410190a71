// Planning a file run before anything is written: what each input is (by the component's
// classification), the name of every output, and the refusals that keep the run from
// replacing or removing a file that another of its inputs reads or writes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "inputs.hpp"
#include "key_input.hpp"
#include "skarnel/types.hpp"

namespace skarnel::cli {

// What the command asks for; kAuto does what each file's classification says.
enum class Mode { kEncrypt, kDecrypt, kAuto, kVerify };
enum class Action { kEncrypt, kDecrypt, kVerify };

struct Job {
  Input input;
  Action action = Action::kEncrypt;
  std::filesystem::path output;  // empty when none could be named
  // Encrypting: the extension to store. Decrypting: the one read from the header, which the
  // output name was made from (unless the output was named exactly).
  String extension;
  bool named_by_extension = false;
  int status = 0;
  std::string message;
  bool reported = false;
};

// Where outputs go: beside their inputs (no -o), into a directory, or one exact name.
struct OutputRule {
  std::filesystem::path path;
  bool into_directory = false;
};

// Turns inputs into jobs: an input of the wrong kind for the command fails with 65, an
// empty one with 6, one named .zqk without the banner with 20. A file of the other kind found
// on a walk is no mistake: it is left out with a note, and counted in `skipped`.
std::vector<Job> ClassifyInputs(std::vector<Input> inputs, Mode mode, Console& console,
                                std::size_t& skipped);
// -o names a directory when it is one already, ends in "/", or when the run has several
// inputs or walks.
OutputRule OutputRuleFor(const std::string& output, const std::vector<std::string>& operands,
                         bool recursive);
// Names the output of every job still to run; decryption reads the stored extension from
// each header with `keys`. Notes what will not come back exactly.
void NameOutputs(std::vector<Job>& jobs, const OutputRule& rule, const Keys& keys,
                 Console& console);
// Fails with 73 every job whose output exists (unless `force`), would replace its own or
// another job's input or output, or (with `replace`) whose input another job also reads.
void RefuseConflicts(std::vector<Job>& jobs, bool force, bool replace);

}  // namespace skarnel::cli
