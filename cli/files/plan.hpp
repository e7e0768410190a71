// Planning a file run before anything is put in place: what each input is (by the
// component's classification), the name of every output, and the refusals that keep the run
// from replacing or removing a file that another of its inputs reads or writes. Classifying,
// naming and placing look at one job each and run side by side; the refusals compare every
// job with every other and run once all are placed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "commands/key_input.hpp"
#include "files/inputs.hpp"
#include "skarnel/types.hpp"

namespace skarnel::cli {

struct Job;
// Whether a job runs, as its naming decided: not when its output is up to date, when another
// job decrypts it with its set, or when naming refused it.
bool Runs(const Job& job);

// What the command asks for; kAuto does what each file's classification says.
enum class Mode { kEncrypt, kDecrypt, kAuto, kVerify };
enum class Action { kEncrypt, kDecrypt, kVerify };

// A file as the conflict check compares it: its resolved name, its inode once it exists, and
// whether anything has its name, a symbolic link that leads nowhere included.
struct Place {
  std::filesystem::path::string_type path;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> inode;  // device and inode
  bool taken = false;
};

struct Job {
  Input input;
  Action action = Action::kEncrypt;
  std::optional<FileJob> file;  // the library's job, once classified
  OutputNaming naming = OutputNaming::kShort;
  std::filesystem::path output;     // the file job's output; empty when none could be named
  bool up_to_date = false;          // --update: the output is not older than the input; skipped
  bool in_set = false;              // a volume the first volume of its set decrypts with it
  bool refused = false;             // failed when named: it does not run
  std::vector<FileJob> volumes;     // an encryption cut into volumes, once they are written
  bool named_by_extension = false;  // decrypting: by the stored extension, not exactly
  std::string note;  // what naming has to say, told in input order once all are named
  Place source;      // the places of the input and the output, once named
  Place target;
  int status = 0;
  std::string message;
  bool reported = false;
};

// Where outputs go: beside their inputs (no -o), into a directory, or one exact name.
struct OutputRule {
  std::filesystem::path path;
  bool into_directory = false;
};

// The library's look at a file (a FileLook): its kind, for its file job.
FileJob LookAtFile(const std::filesystem::path& path);

// The files a walk found and left out, each with a note.
struct Skipped {
  std::size_t other_kind = 0;
  std::size_t empty = 0;
};

// Turns inputs into jobs, classifying those not looked at yet up to `parallel` at once: an input of
// the wrong kind for the command fails with 65, an empty one with 6, one named .zqk without the
// banner with 20. A file of the other kind or an empty one found on a walk is no mistake: it is
// left out with a note, and counted in `skipped`.
std::vector<Job> ClassifyInputs(std::vector<Input> inputs, Mode mode, unsigned parallel, Crew& crew,
                                Console& console, Skipped& skipped);
// -o names a directory when it is one already, ends in "/", or when the run has several
// inputs or walks.
OutputRule OutputRuleFor(const std::string& output, const std::vector<std::string>& operands,
                         bool recursive);

// The outputs named after their whole names rather than their short ones: how many, and the
// first one's name.
struct WholeNames {
  std::size_t count = 0;
  std::filesystem::path first;
};

// Chooses how each encryption's output is named: after its whole name with `long_names`,
// else as the library keeps the outputs of the run apart.
WholeNames NameApart(std::vector<Job>& jobs, const OutputRule& rule, bool long_names);

// Names the output of each job still to run, and finds the places of its input and output.
// The file job names it; decryption reads the stored extension with the run's keys. Jobs may be
// named side by side, each by one thread.
class OutputNamer {
 public:
  // For a run of `files` files.
  // `jobs` are the run's, named or not: a volume whose set's first volume is among them is
  // decrypted with it.
  OutputNamer(OutputRule rule, const Keys& keys, const std::vector<Job>& jobs);
  void Name(Job& job);

 private:
  // A volume's job: the first joins its set, the others go with it or alone.
  void NameVolume(Job& job);
  // What is known of a directory, found once for all the files in it: its resolved name and,
  // in a run of many files, the names in it.
  struct Directory {
    std::once_flag resolving;
    std::optional<std::filesystem::path::string_type> resolved;
    std::once_flag listing;
    std::optional<std::unordered_set<std::filesystem::path::string_type>> names;
  };

  Place SourcePlace(const Input& input);
  Place PlaceOf(const std::filesystem::path& path);
  // The directory, resolved; `listed` asks for its names too.
  const Directory& Known(const std::filesystem::path& dir, bool listed);

  const OutputRule rule_;
  const Keys& keys_;
  const std::size_t files_;
  std::unordered_set<std::filesystem::path::string_type>
      inputs_;  // the inputs' names, absolute and normal
  std::shared_mutex mutex_;
  std::map<std::filesystem::path::string_type, Directory>
      directories_;  // its entries stay where they are
};

// Fails with 73 every job whose output exists (unless `force`), would replace its own or
// another job's input or output, or (with `replace`) whose input another job also reads.
// REQUIRES: every job still to run is named.
void RefuseConflicts(std::vector<Job>& jobs, bool force, bool replace);

}  // namespace skarnel::cli
