/*
 * Carries the file commands from the named inputs to the exit status. Encrypt, decrypt, auto and
 * verify differ only in the Mode given to RunFiles, which collects and classifies the inputs into
 * jobs, has RunPlanned read the key and run them, and then reports. The vector of jobs is the
 * shared state: a nonzero status marks a job as failed, and its reported flag keeps ReportFailures
 * from telling the same failure twice. The check command takes its own shorter path and reads no
 * key.
 */
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "commands/commands.hpp"
#include "commands/exit_status.hpp"
#include "commands/key_input.hpp"
#include "files/file_jobs.hpp"
#include "files/inputs.hpp"
#include "files/plan.hpp"
#include "files/stream_job.hpp"
#include "skarnel/clsDecryption.hpp"
#include "skarnel/keys.hpp"
#include "skarnel/status.hpp"
#include "terminal/json.hpp"
#include "terminal/system.hpp"
#include "terminal/utf8.hpp"

namespace skarnel::cli {
namespace {

const char* const kKindNames[] = {"plain", "encrypted", "bad version"};

bool Live(const Job& job) {
  return job.status == 0;
}

void ReportFailures(std::vector<Job>& jobs, Console& console) {
  for (auto& job : jobs) {
    if (Live(job) || job.reported) continue;
    console.Error(ShownPath(job.input.path) + ": " + job.message);
    job.reported = true;
  }
}

// The exit status: that of the first input, in the order given, that failed.
int FirstFailure(const std::vector<Job>& jobs) {
  const auto failed = std::find_if(jobs.begin(), jobs.end(), [](auto& j) { return !Live(j); });
  return failed == jobs.end() ? exit_status::kOk : failed->status;
}

// "1 file", "2 files".
std::string Files(std::size_t count, const std::string& what = "file") {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// Whether the job's output, or the volumes it would be cut into, are not older than its input.
bool UpToDate(const Job& job, const Options& o) {
  const std::int64_t content =
      o.volume_size > 0 ? static_cast<std::int64_t>(o.volume_size) : kVolumeContent;
  // An input that fits into one volume, say 80 bytes with a content of 100, goes straight to the
  // test of its single output.
  if (job.action == Action::kEncrypt && job.input.identity.size > content && !job.output.empty()) {
    const std::vector<FileJob> volumes =
        job.file->CutIntoVolumes(content, job.output.parent_path());
    const bool all = !volumes.empty() && std::all_of(volumes.begin(), volumes.end(),
                                                     [](auto& v) { return v.OutputUpToDate(); });
    // With a volume size asked for, the volumes alone decide. Without one, stale or absent volumes
    // still leave the chance that a single whole output is current, which the last line tests.
    if (all || o.volume_size > 0) return all;
  }
  return job.file->OutputUpToDate();
}

// One encrypting job is enough to ask for the key under the encryption rules, even if the other
// jobs decrypt.
KeyUse KeyUseFor(const std::vector<Job>& jobs) {
  const bool encrypts = std::any_of(jobs.begin(), jobs.end(), [](const Job& job) {
    return Live(job) && job.action == Action::kEncrypt;
  });
  return encrypts ? KeyUse::kEncrypt : KeyUse::kDecrypt;
}

void RunPlanned(std::vector<Job>& jobs, const Options& o, Mode mode, Crew& crew, Console& console) {
  const Keys keys = ReadKeys(o.keys, KeyUseFor(jobs), console);
  if (const KeyJudgement j = JudgeKey(keys.key.text()); !j.valid) {
    const std::string why = Utf8FromText(j.why.message);
    console.Error("skarnel: " + exit_status::WithHint(why, StatusHint(exit_status::kKeyRefused)));
    // A refused key fails the whole run. Jobs that had failed before keep their own status and
    // message, and the rest are marked as reported because the one line above speaks for them all.
    for (auto& job : jobs) {
      if (!Live(job)) continue;
      job.status = exit_status::kKeyRefused;
      job.message = why;
      job.reported = true;
    }
    return;
  }
  const bool verifying = mode == Mode::kVerify;
  const OutputRule rule = OutputRuleFor(o.output, o.files, o.recursive);
  const WholeNames renamed = verifying ? WholeNames() : NameApart(jobs, rule, o.long_names);
  OutputNamer namer(rule, keys, jobs);
  // Verifying writes no output, so its naming and settling steps stay empty.
  Planning planning{.name = [](Job&) {}, .settle = [] {}};
  if (!verifying) {
    // What naming notes and what the conflicts refuse is told in input order.
    planning.name = [&](Job& job) {
      // The name comes first, because UpToDate compares the input with the output chosen here.
      namer.Name(job);
      job.up_to_date = o.update && UpToDate(job, o);
    };
    planning.settle = [&] {
      if (renamed.count > 0 && !o.long_names) {
        console.Note("skarnel: " + Files(renamed.count) + " named after the whole name (as " +
                     NameBytes(renamed.first) +
                     "), since another input would take the same output name");
      }
      for (const auto& job : jobs) {
        if (!job.note.empty()) console.Note(job.note);
      }
      // Conflicts can fail further jobs, so the failures are reported after this call.
      RefuseConflicts(jobs, o.force || o.update, o.replace);
      ReportFailures(jobs, console);
    };
  }
  // Several volumes need a directory to go into; a single named output file could not hold them.
  const bool volumes = rule.path.empty() || rule.into_directory;
  RunJobs(jobs,
          RunOptions{o.force || o.update, o.replace, o.jobs, o.volume_size, volumes, !verifying},
          keys, planning, crew, console);
}

// A message with its hint, as JSON fields.
void AddMessage(JsonLine& line, const std::string& message) {
  // The message may hold a hint in front, as WithHint lays it out; JSON gets the two as separate
  // fields.
  const auto [words, hint] = exit_status::SplitHint(message);
  line.Add("message", words);
  if (!hint.empty()) line.Add("hint", hint);
}

// Verification results, in the order the inputs were given.
void ReportVerifications(std::vector<Job>& jobs, const Options& o, Console& console) {
  for (auto& job : jobs) {
    const std::string name = NameBytes(job.input.path);
    // In JSON a failure is a result line like a success, even if it was already reported as an
    // error, so a reader finds each failed input there. Quiet drops only the successes.
    if (o.json) {
      if (o.quiet && Live(job)) continue;
      JsonLine line;
      line.Add("name", name).Add("result", Live(job) ? "ok" : "failed").Add("status", job.status);
      AddMessage(line, job.message);
      console.Result(line.Text());
    } else if (Live(job)) {
      if (!o.quiet) console.Result(ShownName(name) + ": OK");
    } else if (!job.reported) {
      console.Error(ShownName(name) + ": " + job.message);
    }
    job.reported = true;
  }
}

// Threads for the run: one a job, up to the jobs asked for.
std::size_t CrewFor(const Options& o) {
  // In a recursive run the number of files is not known yet, so the full count is taken. Otherwise
  // 8 jobs asked for and 3 files named make 3 threads.
  return o.recursive ? o.jobs : std::min<std::size_t>(o.jobs, o.files.size());
}

int RunFiles(const Options& o, Mode mode, Console& console) {
  if (UsesPipes(o)) return RunOnPipes(o, mode, console);
  Crew crew(CrewFor(o));
  Skipped skipped;
  auto jobs = ClassifyInputs(CollectInputs(o.files, o.recursive, o.jobs, crew, console, LookAtFile),
                             mode, o.jobs, crew, console, skipped);
  const bool verifying = mode == Mode::kVerify;
  // When verifying, early failures wait for ReportVerifications, which puts them in their place
  // among the other results.
  if (!verifying) ReportFailures(jobs, console);
  // With no live job left the run ends without asking for a key.
  if (std::any_of(jobs.begin(), jobs.end(), Live)) RunPlanned(jobs, o, mode, crew, console);
  if (verifying) ReportVerifications(jobs, o, console);
  if (skipped.other_kind > 0) {
    console.Note("skarnel: " + Files(skipped.other_kind) + " of the other kind skipped");
  }
  if (skipped.empty > 0)
    console.Note("skarnel: " + Files(skipped.empty, "empty file") + " skipped");
  const auto up_to_date =
      std::count_if(jobs.begin(), jobs.end(), [](auto& j) { return j.up_to_date && Live(j); });
  if (up_to_date > 0) {
    console.Note("skarnel: " + Files(static_cast<std::size_t>(up_to_date)) +
                 " up to date, skipped (--update)");
  }
  return FirstFailure(jobs);
}

// Whether the file can be opened for reading; `why` receives the system's reason if not.
bool Readable(const std::filesystem::path& path, std::string& why) {
  const int fd = OpenToRead(path);
  if (fd < 0) {
    // errno is read at once, before another call can change it.
    why = std::strerror(errno);
    return false;
  }
  close(fd);
  return true;
}

}  // namespace

int FilesEncrypt(const Options& o, Console& console) {
  return RunFiles(o, Mode::kEncrypt, console);
}
int FilesDecrypt(const Options& o, Console& console) {
  return RunFiles(o, Mode::kDecrypt, console);
}
int FilesAuto(const Options& o, Console& console) {
  return RunFiles(o, Mode::kAuto, console);
}
int FilesVerify(const Options& o, Console& console) {
  return RunFiles(o, Mode::kVerify, console);
}

// Exits 0 whatever the files are; only an input that cannot be read fails.
int FilesCheck(const Options& o, Console& console) {
  clsDecryption obj;
  int status = exit_status::kOk;
  Crew crew(CrewFor(o));
  for (auto& input : CollectInputs(o.files, o.recursive, o.jobs, crew, console)) {
    const std::string name = NameBytes(input.path);
    std::string why;
    // Opening the file here gives the system's reason for a failure, which the kind returned by
    // CheckKesmoFile could not tell.
    if (input.status == 0 && !Readable(input.path, why)) {
      input.status = exit_status::kSourceNotFound;
      input.message = "cannot read: " + why;
    }
    std::string kind;
    if (input.status == 0) {
      String wide;
      TextFromUtf8(name, wide);
      const Integer k = obj.CheckKesmoFile(wide);
      // The range test guards the index into kKindNames, which has entries for 0 to 2 only.
      kind = k >= 0 && k <= 2 ? kKindNames[k] : "?";
    } else if (status == exit_status::kOk) {
      // Set only while still kOk, so the first failed input decides the exit status and later ones
      // do not replace it.
      status = input.status;
    }
    if (o.json) {
      if (o.quiet && input.status == 0) continue;
      JsonLine line;
      line.Add("name", name).Add("kind", kind).Add("status", input.status);
      line.Add("message", input.message);
      console.Result(line.Text());
    } else if (input.status != 0) {
      console.Error(ShownName(name) + ": " + input.message);
    } else if (!o.quiet) {
      console.Result(ShownName(name) + ": " + kind);
    }
  }
  return status;
}

}  // namespace skarnel::cli
