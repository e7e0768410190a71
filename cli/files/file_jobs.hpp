// Running a file run: up to `parallel` jobs at once, each on a component object of its own,
// all feeding one progress bar. The job threads first name every output side by side; a job
// then starts as soon as its own output is named, while the rest of the run is still being
// planned, but until the whole run is settled it writes nothing but its temporary output:
// a job whose output directory must be made waits, and an output is put in place, a source
// removed or a word about a job printed only once the run is settled. A job's finished
// output is flushed and put in place on a commit thread while the job's thread goes on with
// the next file. Ctrl-C stops the running jobs at their next poll step (nothing is written)
// and keeps the others from starting; outputs already complete are still put in place.
#pragma once

#include <functional>
#include <vector>

#include "commands/key_input.hpp"
#include "files/crew.hpp"
#include "files/plan.hpp"
#include "terminal/console.hpp"

namespace skarnel::cli {

struct RunOptions {
  bool force = false;    // replace outputs that exist
  bool replace = false;  // remove each source once its output is complete
  unsigned parallel = 1;
  std::uint64_t volume_size = 0;  // encrypting: cut files larger than this; 0: only too large
  bool volumes = true;            // whether a file may be cut (not for one exact -o name)
  bool report_failures = true;    // as they happen; else the caller reports them in order
};

// How a run is planned on the job threads.
struct Planning {
  // Names one job's output; called for every job still to run, several jobs at once.
  std::function<void(Job&)> name;
  // Called once on one thread when every job is named, before anything is put in place:
  // fails the jobs that may not run and reports what planning found.
  std::function<void()> settle;
};

// Runs every job whose status is still 0 and whose output was not found up to date when it
// was named, leaving each with its outcome; reports each failure on standard error as it
// happens unless told not to. A verification says nothing on success.
void RunJobs(std::vector<Job>& jobs, const RunOptions& options, const Keys& keys,
             const Planning& planning, Crew& crew, Console& console);

}  // namespace skarnel::cli
