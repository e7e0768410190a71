#include "files/file_jobs.hpp"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

#include "commands/component_object.hpp"
#include "commands/exit_status.hpp"
#include "commands/io.hpp"
#include "files/commit_queue.hpp"
#include "files/format_limits.hpp"
#include "terminal/interrupt.hpp"
#include "terminal/utf8.hpp"

namespace fs = std::filesystem;

namespace skarnel::cli {
namespace {

// What a job came to. Until the run is settled it is held back here, apart from the job.
struct Outcome {
  int status = 0;
  std::string message;
  std::string note;              // for standard error
  std::string result;            // for standard output
  bool commit = false;           // the file job holds an output to put in place
  std::vector<FileJob> volumes;  // or its volumes do
};

template <class Failing>
void Fail(Failing& failing, int status, std::string message) {
  failing.status = status;
  failing.message = std::move(message);
}

// A failure of the file job; a file that took the output's name is the tool's refusal to
// replace it.
template <class Failing>
void FailWith(Failing& failing, const Job& job, const FileResult& result, std::string message) {
  if (result.problem == FileProblem::kOutputTaken) {
    Fail(failing, exit_status::kCannotWrite,
         ShownPath(job.output) + " appeared during the run (use --force to replace it)");
  } else {
    Fail(failing, result.status, std::move(message));
  }
}

// The work of one job on a component object of its own, up to a complete output.
class JobRunner {
 public:
  JobRunner(Job& job, const RunOptions& options, const Keys& keys,
            std::function<void(Single)> progress)
      : job_(job), options_(options), keys_(keys), obj_(NewComponentObject(std::move(progress))) {}

  // With the output to put in place; none after a failure, and none for a verification.
  Outcome Run() {
    switch (job_.action) {
      case Action::kEncrypt:
      case Action::kDecrypt:
        Write();
        break;
      case Action::kVerify:
        Verify();
        break;
    }
    return std::move(outcome_);
  }

 private:
  ExistingOutput Existing() const {
    return options_.force ? ExistingOutput::kReplace : ExistingOutput::kRefuse;
  }

  std::string Name() const { return ShownPath(job_.input.path); }

  static std::string ComponentMessage(const FileResult& result) {
    return exit_status::WithHint(Utf8FromText(result.message), result.hint);
  }

  bool MakeOutputDirectory() {
    const fs::path dir = job_.output.parent_path();
    std::error_code error;
    if (dir.empty() || fs::is_directory(dir, error)) return true;
    fs::create_directories(dir, error);
    if (!fs::is_directory(dir)) {
      Fail(outcome_, exit_status::kCannotWrite,
           "cannot create " + ShownPath(dir) + ": " + error.message());
      return false;
    }
    return true;
  }

  // Without a planned output the header held no usable extension: the component then
  // reports why the file cannot decrypt, and nothing is written in any case.
  void Write() {
    if (!job_.output.empty() && !MakeOutputDirectory()) return;
    FileJob& file = *job_.file;
    const std::int64_t size = job_.input.identity.size;
    const auto asked = static_cast<std::int64_t>(options_.volume_size);
    const bool encrypting = job_.action == Action::kEncrypt && options_.volumes;
    if (encrypting && asked > 0 && size > asked) return WriteVolumes(asked);
    const FileResult result = file.Run(*obj_, keys_.key.text(), keys_.pcc.text(), Existing());
    // Too large for one encrypted file: cut into volumes that each hold what one can.
    if (encrypting && asked == 0 && size > kVolumeContent &&
        !FormatLimitsNote(Utf8FromText(result.message)).empty()) {
      outcome_.note = Name() +
                      ": too large for one encrypted file (it holds about 256 MiB of data that "
                      "does not compress); cut into volumes";
      return WriteVolumes(kVolumeContent);
    }
    if (result.status != 0) {
      std::string message = ComponentMessage(result);
      const std::string note = FormatLimitsNote(Utf8FromText(result.message));
      if (!note.empty()) {
        message += "\n" + note;
        if (!options_.volumes)
          message += "; name an output folder (-o DIR/) to cut it into volumes";
      }
      return FailWith(outcome_, job_, result, std::move(message));
    }
    if (result.problem == FileProblem::kHeaderChanged) {
      return Fail(outcome_, exit_status::kCannotWrite,
                  "the stored extension is not the one the run planned with; nothing written");
    }
    if (!result) return FailWith(outcome_, job_, result, Utf8FromText(result.message));
    outcome_.commit = true;
    if (job_.named_by_extension && file.ExtensionLeftOut()) {
      outcome_.note = Name() + ": the stored extension \"" + Printable(file.extension()) +
                      "\" cannot be part of a file name; written without it";
    }
  }

  void WriteVolumes(std::int64_t content) {
    std::vector<FileJob> volumes = job_.file->CutIntoVolumes(content, job_.output.parent_path());
    if (volumes.empty()) {
      return Fail(outcome_, exit_status::kCannotWrite,
                  "it would take more than " + std::to_string(kMostVolumes) + " volumes");
    }
    for (FileJob& volume : volumes) {
      const FileResult result = volume.Run(*obj_, keys_.key.text(), keys_.pcc.text(), Existing());
      if (result.problem == FileProblem::kOutputTaken) {
        return Fail(outcome_, exit_status::kCannotWrite,
                    ShownPath(volume.output()) + " exists (use --force to replace it)");
      }
      if (!result) return FailWith(outcome_, job_, result, ComponentMessage(result));
    }
    outcome_.volumes = std::move(volumes);
    outcome_.commit = true;
  }

  // Decrypts the file as a decryption would, in a few MiB, into nothing.
  void Verify() {
    const FileResult result = job_.file->Check(*obj_, keys_.key.text(), keys_.pcc.text());
    if (result.status != 0) Fail(outcome_, result.status, ComponentMessage(result));
  }

  Job& job_;
  const RunOptions& options_;
  const Keys& keys_;
  std::unique_ptr<clsDecryption> obj_;
  Outcome outcome_;
};

// An encryption cut into volumes: each put in place, and said once.
bool PutVolumesInPlace(Job& job, Console& console) {
  for (FileJob& volume : job.volumes) {
    if (const FileResult put = volume.Commit(); !put) {
      FailWith(job, job, put, Utf8FromText(put.message));
      return false;
    }
  }
  console.Note(ShownPath(job.input.path) + ": encrypted to " + std::to_string(job.volumes.size()) +
               " volumes, " + ShownPath(job.volumes.front().output()) + " to " +
               ShownPath(job.volumes.back().output()));
  return true;
}

// Puts a complete output in place, says so and, with --replace, removes its source, which
// is then no longer needed.
void PutInPlace(Job& job, const RunOptions& options, Console& console) {
  FileJob& file = *job.file;
  if (!job.volumes.empty()) {
    if (!PutVolumesInPlace(job, console)) return;
    if (options.replace) {
      if (const FileResult removed = file.RemoveSource(); !removed) {
        Fail(job, exit_status::kCannotWrite, Utf8FromText(removed.message));
      }
    }
    return;
  }
  if (const FileResult put = file.Commit(); !put) {
    return FailWith(job, job, put, Utf8FromText(put.message));
  }
  const bool encrypting = job.action == Action::kEncrypt;
  console.Note(ShownPath(job.input.path) + ": " + (encrypting ? "encrypted" : "decrypted") +
               " to " + ShownPath(job.output));
  if (!options.replace) return;
  if (job.input.link) {
    Fail(job, exit_status::kCannotWrite, "a symbolic link; links are kept, not replaced");
  } else if (const FileResult removed = file.RemoveSource(); !removed) {
    Fail(job, exit_status::kCannotWrite, Utf8FromText(removed.message));
  }
}

Outcome NotStarted(const Job& job) {
  const int status = job.action == Action::kEncrypt ? exit_status::kEncodingAborted
                                                    : exit_status::kDecodingAborted;
  Outcome outcome;
  Fail(outcome, status, "not started: the run was interrupted (Ctrl-C)");
  return outcome;
}

// One run over its jobs, shared by the job threads. Every thread first names the outputs
// of the jobs no thread has taken yet, then runs the jobs in order, each as soon as its
// output is named. The thread that names the last output settles the run; what a thread
// ran before that waits with it until then.
class FileRun {
 public:
  FileRun(std::vector<Job*> jobs, const RunOptions& options, const Keys& keys,
          const Planning& planning, Console& console)
      : jobs_(std::move(jobs)),
        options_(options),
        keys_(keys),
        planning_(planning),
        console_(console),
        unit_(jobs_.size()),
        named_(std::make_unique<std::atomic<bool>[]>(jobs_.size())) {}

  // One job thread.
  void Work(CommitQueue& commits) {
    for (std::size_t i; (i = next_name_.fetch_add(1)) < jobs_.size();) {
      try {
        planning_.name(*jobs_[i]);
      } catch (...) {
        Keep(std::current_exception());
      }
      named_[i].store(true);
      named_[i].notify_all();
      if (names_done_.fetch_add(1) + 1 == jobs_.size()) Settle();
    }
    std::vector<Held> held;  // what this thread ran before the run was settled
    for (std::size_t i; (i = next_run_.fetch_add(1)) < jobs_.size();) {
      named_[i].wait(false);
      Job& job = *jobs_[i];
      if (!Runs(job)) continue;
      const bool early = !settled_ && StartsEarly(job) && MayHoldOneMore();
      if (!early) {
        settled_.wait(false);
        FinishHeld(held, commits);
        if (job.status != 0) continue;  // refused and reported when settled
      }
      Outcome outcome = Interrupted() ? NotStarted(job) : Runner(job, i).Run();
      if (early) {
        held.push_back({i, std::move(outcome)});
        continue;
      }
      Finish(job, i, std::move(outcome), commits);
    }
    settled_.wait(false);
    FinishHeld(held, commits);
  }

  // What planning raised (memory running out) ends the run on the calling thread, with
  // nothing put in place.
  void RethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  struct Held {
    std::size_t job;
    Outcome outcome;
  };

  // An outcome held back until the run is settled keeps its temporary output open: a few
  // dozen may wait at a time, whatever the number of threads.
  bool MayHoldOneMore() {
    constexpr std::size_t kMostHeld = 64;
    if (held_.fetch_add(1) < kMostHeld) return true;
    held_.fetch_sub(1);
    return false;
  }

  // Once the run is settled: what it refused goes, with its temporary output.
  void FinishHeld(std::vector<Held>& held, CommitQueue& commits) {
    for (auto& [i, outcome] : held) {
      if (jobs_[i]->status == 0) {
        Finish(*jobs_[i], i, std::move(outcome), commits);
      } else {
        jobs_[i]->file.reset();  // refused: its unfinished output goes
      }
    }
    held_.fetch_sub(held.size());
    held.clear();
  }

  // Whether the job may run before the run is settled: it must write nothing but its
  // temporary output, so its output directory must be there already.
  static bool StartsEarly(const Job& job) {
    if (job.action == Action::kVerify || job.output.empty()) return true;
    const fs::path dir = job.output.parent_path();
    std::error_code error;
    return dir.empty() || fs::is_directory(dir, error);
  }

  void Keep(std::exception_ptr failure) {
    std::lock_guard lock(failure_mutex_);
    if (!failure_) failure_ = std::move(failure);
  }

  void Settle() {
    try {
      planning_.settle();
    } catch (...) {
      Keep(std::current_exception());
    }
    if (failure_) {
      for (Job* job : jobs_) Fail(*job, exit_status::kInternal, "not run");
    }
    std::size_t units = 0;
    std::uint64_t bytes = 0;
    const Job* only = nullptr;
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
      if (jobs_[i]->status != 0 || !Runs(*jobs_[i])) continue;
      unit_[i] = units++;
      bytes += static_cast<std::uint64_t>(jobs_[i]->input.identity.size);
      only = jobs_[i];
    }
    if (units > 0) {
      console_.bar().Begin(
          units,
          units == 1 ? ShownPath(only->input.path.filename()) : std::to_string(units) + " files",
          bytes);
    }
    settled_.store(true);
    settled_.notify_all();
  }

  // The job's progress shows once the run is settled, when the bar knows its units.
  JobRunner Runner(Job& job, std::size_t i) {
    return JobRunner(job, options_, keys_, [this, i](Single percent) {
      if (settled_) console_.bar().Report(unit_[i], percent);
    });
  }

  void Finish(Job& job, std::size_t i, Outcome outcome, CommitQueue& commits) {
    Fail(job, outcome.status, std::move(outcome.message));
    job.volumes = std::move(outcome.volumes);
    if (!outcome.note.empty()) console_.Note(outcome.note);
    if (!outcome.result.empty()) console_.Result(outcome.result);
    if (!outcome.commit) return Report(job, i);
    commits.Add([this, &job, i] {
      PutInPlace(job, options_, console_);
      Report(job, i);
    });
  }

  void Report(Job& job, std::size_t i) {
    console_.bar().Complete(unit_[i]);
    if (job.status != 0 && options_.report_failures) {
      console_.Error(ShownPath(job.input.path) + ": " + job.message);
      job.reported = true;
    }
  }

  const std::vector<Job*> jobs_;
  const RunOptions& options_;
  const Keys& keys_;
  const Planning& planning_;
  Console& console_;
  std::vector<std::size_t> unit_;  // each job's unit of the progress bar, once settled
  std::unique_ptr<std::atomic<bool>[]> named_;
  std::atomic<std::size_t> next_name_{0};
  std::atomic<std::size_t> names_done_{0};
  std::atomic<std::size_t> next_run_{0};
  std::atomic<bool> settled_{false};
  std::atomic<std::size_t> held_{0};
  std::mutex failure_mutex_;
  std::exception_ptr failure_;
};

}  // namespace

void RunJobs(std::vector<Job>& jobs, const RunOptions& options, const Keys& keys,
             const Planning& planning, Crew& crew, Console& console) {
  std::vector<Job*> live;
  for (auto& job : jobs) {
    if (job.status == 0) live.push_back(&job);
  }
  if (live.empty()) return;
  const std::size_t threads = std::min<std::size_t>(std::max(1u, options.parallel), live.size());
  FileRun run(std::move(live), options, keys, planning, console);
  {
    // Commits wait on the disk, not the processors: a few dozen keep any disk busy.
    constexpr std::size_t kMostCommitThreads = 64;
    CommitQueue commits(std::min(threads, kMostCommitThreads));
    crew.Run(threads, [&] { run.Work(commits); });
  }
  console.bar().End();
  run.RethrowFailure();
}

}  // namespace skarnel::cli
