/*
 * Carries out the commands on named files. Encrypting, decrypting, auto and verifying share one
 * path: inputs become classified jobs, one key is read for all of them, outputs are named and
 * conflicts refused, and then the jobs run. A job whose status is no longer 0 is left out of the
 * later stages. Checking needs no key and goes straight through its inputs.
 */
#include <algorithm>

#include "commands.hpp"
#include "exit_status.hpp"
#include "file_jobs.hpp"
#include "inputs.hpp"
#include "key_check.hpp"
#include "key_input.hpp"
#include "plan.hpp"
#include "skarnel/clsDecryption.hpp"
#include "stream_job.hpp"
#include "utf8.hpp"

namespace skarnel::cli {
namespace {

const char* const kKindNames[] = {"plain", "encrypted", "bad version"};

bool Live(const Job& job) {
  return job.status == 0;
}

// May be called after each stage: `reported` keeps a failure from being printed twice.
void ReportFailures(std::vector<Job>& jobs, Console& console) {
  for (auto& job : jobs) {
    if (Live(job) || job.reported) continue;
    console.Error(job.input.path.native() + ": " + job.message);
    job.reported = true;
  }
}

// The exit status: that of the first input, in the order given, that failed.
int FirstFailure(const std::vector<Job>& jobs) {
  const auto failed = std::find_if(jobs.begin(), jobs.end(), [](auto& j) { return !Live(j); });
  return failed == jobs.end() ? exit_status::kOk : failed->status;
}

// One live encrypting job is enough: with one plain file among nine encrypted ones, an auto run
// reads its key as for encryption.
KeyUse KeyUseFor(const std::vector<Job>& jobs) {
  const bool encrypts = std::any_of(jobs.begin(), jobs.end(), [](const Job& job) {
    return Live(job) && job.action == Action::kEncrypt;
  });
  return encrypts ? KeyUse::kEncrypt : KeyUse::kDecrypt;
}

void RunPlanned(std::vector<Job>& jobs, const Options& o, Mode mode, Console& console) {
  const Keys keys = ReadKeys(o.keys, KeyUseFor(jobs));
  clsDecryption judge;
  std::string why;
  // The key is tried once, before any output is named. If it is refused, a single message stands
  // for all live jobs, yet each gets the status, so FirstFailure still finds it.
  if (!KeyAccepted(judge, keys.key.text(), why)) {
    console.Error("skarnel: " + why);
    for (auto& job : jobs) {
      if (!Live(job)) continue;
      job.status = exit_status::kKeyRefused;
      job.reported = true;
    }
    return;
  }
  if (mode != Mode::kVerify) {
    // The order matters: conflicts can be judged only once outputs have names, and failures of
    // either step are printed before the work starts. Verification writes nothing and skips all
    // this.
    NameOutputs(jobs, OutputRuleFor(o.output, o.files, o.recursive), keys, console);
    RefuseConflicts(jobs, o.force, o.replace);
    ReportFailures(jobs, console);
  }
  RunJobs(jobs, RunOptions{o.force, o.replace, o.jobs}, keys, console);
}

int RunFiles(const Options& o, Mode mode, Console& console) {
  if (UsesPipes(o)) return RunOnPipes(o, mode, console);
  auto jobs = ClassifyInputs(CollectInputs(o.files, o.recursive, console), mode);
  ReportFailures(jobs, console);
  // With no live job left, the user is not asked for a key.
  if (std::any_of(jobs.begin(), jobs.end(), Live)) RunPlanned(jobs, o, mode, console);
  return FirstFailure(jobs);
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

int FilesCheck(const Options& o, Console& console) {
  clsDecryption obj;
  int status = exit_status::kOk;
  for (const auto& input : CollectInputs(o.files, o.recursive, console)) {
    if (input.status != 0) {
      console.Error(input.path.native() + ": " + input.message);
      // The first failed input decides the exit status; the kind found for a file, even "bad
      // version", does not change it.
      if (status == exit_status::kOk) status = input.status;
      continue;
    }
    String name;
    DecodeUtf8(input.path.native(), name);
    const Integer kind = obj.CheckKesmoFile(name);
    console.Result(input.path.native() + ": " + (kind >= 0 && kind <= 2 ? kKindNames[kind] : "?"));
  }
  return status;
}

}  // namespace skarnel::cli
