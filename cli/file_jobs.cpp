/*
 * Runs the planned jobs in parallel and records each outcome in its Job. Worker threads claim jobs
 * one by one, and a JobRunner takes each up to a complete but still pending output. That output
 * goes to the CommitQueue, whose threads put it in place and, when asked, remove the source. A job
 * that leaves no output, because it failed, was not started or only verified, is reported by its
 * worker at once; the others are reported after their commit.
 */
#include "file_jobs.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "commit_queue.hpp"
#include "component_object.hpp"
#include "exit_status.hpp"
#include "format_limits.hpp"
#include "interrupt.hpp"
#include "io.hpp"
#include "skarnel/error.hpp"
#include "skarnel/file_names.hpp"
#include "skarnel/status.hpp"
#include "utf8.hpp"

namespace fs = std::filesystem;

namespace skarnel::cli {
namespace {

void Fail(Job& job, int status, std::string message) {
  job.status = status;
  job.message = std::move(message);
}

// A failure of the component; a refusal to write over an output that appeared meanwhile is
// the tool's refusal to replace it.
void FailWithStatus(Job& job, const RunOptions& options, int status, std::string message) {
  std::error_code error;
  // Only statuses 12 and 22 can turn into 73 here; an abort, say 21, keeps its own status even if
  // the output exists.
  if ((status == exit_status::kEncryptFailed || status == exit_status::kDecryptFailed) &&
      !options.force && fs::exists(job.output, error)) {
    Fail(job, exit_status::kCannotWrite,
         job.output.native() + " appeared during the run (use --force to replace it)");
    return;
  }
  Fail(job, status, std::move(message));
}

// The work of one job on a component object of its own, up to a complete output.
class JobRunner {
 public:
  JobRunner(Job& job, const RunOptions& options, const Keys& keys, Console& console,
            std::size_t unit)
      : job_(job),
        options_(options),
        keys_(keys),
        console_(console),
        obj_(NewComponentObject(console.bar(), unit)) {}

  // The output to put in place; none after a failure, and none for a verification.
  PendingOutput Run() {
    switch (job_.action) {
      case Action::kEncrypt:
        return Encrypt();
      case Action::kDecrypt:
        return Decrypt();
      case Action::kVerify:
        Verify();
        break;
    }
    return {};
  }

 private:
  ExistingOutput Existing() const {
    return options_.force ? ExistingOutput::kReplace : ExistingOutput::kRefuse;
  }

  std::string Name() const { return job_.input.path.native(); }

  void FailWithComponentStatus(Integer status) {
    std::string message = EncodeUtf8(obj_->KesmoReturnString());
    if (const std::string note = FormatLimitsNote(message); !note.empty()) {
      message += "\n" + note;
    }
    FailWithStatus(job_, options_, status, message);
  }

  bool MakeOutputDirectory() {
    const fs::path dir = job_.output.parent_path();
    std::error_code error;
    // An empty parent means the output lies in the current directory, so there is nothing to
    // create.
    if (dir.empty() || fs::is_directory(dir, error)) return true;
    fs::create_directories(dir, error);
    // Whether the directory exists now decides, not what create_directories returned: another
    // worker may have made the same one in the meantime.
    if (!fs::is_directory(dir)) {
      Fail(job_, exit_status::kCannotWrite,
           "cannot create " + dir.native() + ": " + error.message());
      return false;
    }
    return true;
  }

  PendingOutput Encrypt() {
    PendingOutput output;
    if (!MakeOutputDirectory()) return output;
    const Integer status =
        obj_->EncryptFileTo(job_.input.path, job_.output, job_.extension, keys_.key.text(),
                            keys_.pcc.text(), Existing(), &output);
    if (status != 0) FailWithComponentStatus(status);
    return output;
  }

  // Without a planned output the header held no usable extension: the component then
  // reports why the file cannot decrypt, and nothing is written in any case.
  PendingOutput Decrypt() {
    PendingOutput output;
    if (!job_.output.empty() && !MakeOutputDirectory()) return output;
    // Called with the extension the component found in the file. An empty path declines the
    // output: if the run planned the name with "txt" and the file turns out to hold "pdf", nothing
    // is written, and the status 0 with no output is reported below as a failure.
    auto output_for = [&](const String& extension) -> fs::path {
      if (job_.named_by_extension && extension != job_.extension) return {};
      return job_.output;
    };
    const Integer status = obj_->DecryptFileTo(job_.input.path, output_for, keys_.key.text(),
                                               keys_.pcc.text(), Existing(), nullptr, &output);
    if (status != 0) {
      FailWithComponentStatus(status);
    } else if (!output) {
      Fail(job_, exit_status::kCannotWrite,
           "the stored extension is not the one the run planned with; nothing written");
    } else if (job_.named_by_extension && !job_.extension.empty() &&
               !UsableInName(job_.extension)) {
      console_.Note(Name() + ": the stored extension \"" + Printable(job_.extension) +
                    "\" cannot be part of a file name; written without it");
    }
    return output;
  }

  // Decrypts the content in memory and drops it. Run then returns an empty output, so the job
  // never reaches the commit queue.
  void Verify() {
    std::vector<std::uint8_t> data;
    try {
      data = ReadAll(job_.input.path.native());
    } catch (const ExitError& error) {
      // The message names the file already; the report puts the name in front again.
      std::string message = error.what();
      if (message.starts_with(Name() + ": ")) message.erase(0, Name().size() + 2);
      return Fail(job_, error.status(), message);
    }
    String extension;
    const Integer status =
        obj_->DecryptContent(data, extension, keys_.key.text(), keys_.pcc.text());
    // Uses Fail and not FailWithStatus, since a verification has no output that could have
    // appeared meanwhile.
    if (status != 0) return Fail(job_, status, EncodeUtf8(obj_->KesmoReturnString()));
    console_.Result(Name() + ": OK");
  }

  Job& job_;
  const RunOptions& options_;
  const Keys& keys_;
  Console& console_;
  std::unique_ptr<clsDecryption> obj_;
};

// Puts a complete output in place, says so and, with --replace, removes its source, which
// is then no longer needed.
void PutInPlace(Job& job, const RunOptions& options, Console& console, PendingOutput& output) {
  const bool encrypting = job.action == Action::kEncrypt;
  try {
    // Until this call succeeds the source must stay: everything that could remove it comes after.
    output.Commit();
  } catch (const RuntimeError& error) {
    const int status = encrypting ? exit_status::kEncryptFailed : exit_status::kDecryptFailed;
    const String message = StatusMessage(status, error.description()).value_or(String());
    return FailWithStatus(job, options, status, EncodeUtf8(message));
  }
  console.Note(job.input.path.native() + ": " + (encrypting ? "encrypted" : "decrypted") + " to " +
               job.output.native());
  if (!options.replace) return;
  // The path may by now name another file, or one changed since it was read, whose content the
  // output does not hold. Either failure below marks the job as failed but leaves the new output
  // in place beside the source.
  if (!StillTheFile(job.input.path, job.input.identity)) {
    Fail(job, exit_status::kCannotWrite, "changed since it was read; kept");
  } else if (unlink(job.input.path.c_str()) != 0) {
    Fail(job, exit_status::kCannotWrite, std::string("cannot remove: ") + std::strerror(errno));
  }
}

void NotStarted(Job& job) {
  const int status = job.action == Action::kEncrypt ? exit_status::kEncodingAborted
                                                    : exit_status::kDecodingAborted;
  job.status = status;
  job.message = exit_status::ComponentMessage(status) + " (not started)";
}

}  // namespace

// Returns only when every live job has been run, committed and reported. Jobs that had already
// failed are left as they are. `live` points into `jobs`, so the vector must not grow or shrink
// during the run.
void RunJobs(std::vector<Job>& jobs, const RunOptions& options, const Keys& keys,
             Console& console) {
  std::vector<Job*> live;
  for (auto& job : jobs) {
    if (job.status == 0) live.push_back(&job);
  }
  if (live.empty()) return;
  console.bar().Begin(live.size(), live.size() == 1 ? live[0]->input.path.filename().native()
                                                    : std::to_string(live.size()) + " files");
  // At least one thread and no more than there are jobs: 8 asked for with 3 live jobs gives 3, and
  // 0 gives 1.
  const std::size_t threads = std::min<std::size_t>(std::max(1u, options.parallel), live.size());
  // Runs on a worker or on a commit thread, but once for each job and after its last status
  // change. A job is handled by one thread at a time, so its fields need no lock.
  auto report = [&](Job& job, std::size_t unit) {
    console.bar().Complete(unit);
    if (job.status != 0) {
      console.Error(job.input.path.native() + ": " + job.message);
      job.reported = true;
    }
  };
  {
    // Commits wait on the disk, not the processors: a few dozen keep any disk busy.
    constexpr std::size_t kMostCommitThreads = 64;
    // Declared before the workers start and destroyed at the end of this block, after they are
    // joined. Its destructor runs the remaining steps, so the bar ends only after the last commit.
    CommitQueue commits(std::min(threads, kMostCommitThreads));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      // Each fetch_add hands out a different index, so no two workers get the same job; a worker
      // stops at the first index past the end.
      for (std::size_t unit; (unit = next.fetch_add(1)) < live.size();) {
        Job& job = *live[unit];
        PendingOutput output;
        // After an interrupt the workers still claim the remaining jobs, so that each gets its
        // status and message. Outputs already complete are still committed.
        if (Interrupted()) {
          NotStarted(job);
        } else {
          output = JobRunner(job, options, keys, console, unit).Run();
        }
        if (!output) {
          report(job, unit);
          continue;
        }
        // std::function needs a callable it can copy; the shared pointer makes the step copyable
        // without copying the output.
        auto step = std::make_shared<PendingOutput>(std::move(output));
        commits.Add([&, &job = job, unit, step] {
          PutInPlace(job, options, console, *step);
          report(job, unit);
        });
      }
    };
    // The calling thread is a worker too, so 3 threads mean 2 started here.
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& thread : pool) thread.join();
  }
  console.bar().End();
}

}  // namespace skarnel::cli
