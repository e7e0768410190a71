/*
 * Turns inputs into jobs and settles what each will do, where it will write and whether it may.
 * ClassifyInputs finds the action of each job, NameApart picks the kind of name, an OutputNamer
 * then makes the names and finds the places of input and output, and RefuseConflicts compares
 * those places; each step needs the results of those before it. A job carries its state along, and
 * a status other than 0 marks it as failed. Jobs can be named by several threads, which share the
 * namer's record of directories under a mutex and once flags.
 */
#include "files/plan.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "commands/exit_status.hpp"
#include "skarnel/file_names.hpp"
#include "terminal/file_status.hpp"
#include "terminal/utf8.hpp"

namespace fs = std::filesystem;

namespace skarnel::cli {
namespace {

void Fail(Job& job, int status, std::string message) {
  job.status = status;
  job.message = std::move(message);
}

void Classify(Job& job, Mode mode) {
  // A look taken while the operands were examined is moved in, so the file is not looked at twice.
  job.file = job.input.look ? std::move(*job.input.look) : LookAtFile(job.input.path);
  job.input.look.reset();
  const FileResult& planned = job.file->planned();
  if (planned.problem == FileProblem::kNotAFile) {
    Fail(job, exit_status::kWrongKind, Utf8FromText(planned.message));
  } else if (!planned) {
    Fail(job, planned.status, exit_status::WithHint(Utf8FromText(planned.message), planned.hint));
  } else if (job.file->action() == FileAction::kEncrypt) {
    job.action = Action::kEncrypt;
    // Mode::kAuto passes here and in the other branch, so the file's kind alone picks its action.
    if (mode == Mode::kDecrypt || mode == Mode::kVerify) {
      Fail(job, exit_status::kWrongKind, "not an encrypted file");
    }
  } else {
    job.action = mode == Mode::kVerify ? Action::kVerify : Action::kDecrypt;
    if (mode == Mode::kEncrypt) Fail(job, exit_status::kWrongKind, "already encrypted");
  }
}

std::string Quoted(const String& text) {
  return std::string("\"").append(Printable(text)).append("\"");
}

// Names the job's output by the rule: beside the input, under the output directory as the
// input lies under its operand, or exactly. An exact name needs no header read.
// The folder of an output named by the rule's directory or beside its input (empty).
fs::path FolderFor(const Job& job, const OutputRule& rule) {
  // With the rule out/, a walked file whose relative name is b/c/d.txt goes to out/b/c. Callers
  // rule out an exact name first, as its path would be taken for a folder here.
  return rule.path.empty() ? fs::path() : rule.path / job.input.relative.parent_path();
}

bool ExactName(const OutputRule& rule) {
  return !rule.path.empty() && !rule.into_directory;
}

void NameOutput(Job& job, const OutputRule& rule, const Keys& keys) {
  FileJob& file = *job.file;
  if (ExactName(rule)) {
    if (job.action == Action::kEncrypt) file.Name(keys.key.text(), keys.pcc.text());
    file.Rename(rule.path);
  } else {
    file.Name(keys.key.text(), keys.pcc.text(), FolderFor(job, rule), job.naming);
    job.named_by_extension = job.action == Action::kDecrypt && !file.output().empty();
  }
  job.output = file.output();
  if (file.ExtensionInexact()) {
    job.note = ShownPath(job.input.path) + ": the extension " + Quoted(file.extension()) +
               " cannot be stored exactly; characters outside Windows-1252 come back as \"?\"";
  }
}

// The place of a file that the names of its directory do not show: what a symbolic link
// leads to, and where "." or ".." goes.
Place PlaceResolvedWhole(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(path, error);
  if (error) resolved = fs::absolute(path, error).lexically_normal();
  Place place{resolved.native(), std::nullopt};
  if (const auto id = IdentityOf(path)) place.inode = std::make_pair(id->device, id->inode);
  // A link that leads nowhere may have no identity, but a look that does not follow links still
  // finds it, so its name counts as taken.
  place.taken = place.inode || !StatusOf(path, true).error;
  return place;
}

struct InodeHash {
  std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& inode) const {
    return std::hash<std::uint64_t>()(inode.second) * 31 + std::hash<std::uint64_t>()(inode.first);
  }
};

// Which jobs hold each place, by name and by inode.
class PlaceIndex {
 public:
  explicit PlaceIndex(std::size_t jobs) {
    by_path_.reserve(jobs);
    by_inode_.reserve(jobs);
  }
  void Add(const Place& place, std::size_t job) {
    // Both keys are needed: two hard links have different names but one inode, while an output
    // that does not exist yet has a name and no inode.
    by_path_[place.path].Add(job);
    if (place.inode) by_inode_[*place.inode].Add(job);
  }
  // Whether a job other than `job` holds `place`.
  bool HeldByOther(const Place& place, std::size_t job) const {
    return Other(by_path_, place.path, job) || (place.inode && Other(by_inode_, *place.inode, job));
  }

 private:
  // The first two jobs that hold a place tell whether one other than any given job does.
  struct Holders {
    static constexpr std::size_t kNone = SIZE_MAX;
    std::size_t first = kNone;
    std::size_t second = kNone;
    void Add(std::size_t job) {
      if (first == kNone) {
        first = job;
      } else if (second == kNone && job != first) {
        second = job;
      }
    }
  };

  template <class Map, class Key>
  static bool Other(const Map& map, const Key& key, std::size_t job) {
    const auto it = map.find(key);
    // If jobs 3, 5 and 7 hold a place, first is 3 and second is 5. Job 7 differs from first, so
    // another holds it; job 3 is first itself, and the filled second shows another. With job 3
    // alone, second is kNone and the answer for job 3 is no.
    return it != map.end() && (it->second.first != job || it->second.second != Holders::kNone);
  }

  std::unordered_map<fs::path::string_type, Holders> by_path_;
  std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, Holders, InodeHash> by_inode_;
};

bool Live(const Job& job) {
  return job.status == 0;
}
bool Writes(const Job& job) {
  // A volume in a set is written by the job of its first volume, so its own output must not count
  // as a second writer. Status is not tested here; callers check Live() first.
  return job.action != Action::kVerify && !job.output.empty() && !job.up_to_date && !job.in_set;
}

}  // namespace

FileJob LookAtFile(const fs::path& path) {
  return FileJob::Look(path);
}

std::vector<Job> ClassifyInputs(std::vector<Input> inputs, Mode mode, unsigned parallel, Crew& crew,
                                Console& console, Skipped& skipped) {
  std::vector<Job> jobs(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    jobs[i].status = inputs[i].status;
    jobs[i].message = std::move(inputs[i].message);
    jobs[i].input = std::move(inputs[i]);
  }
  // The elements are char because vector<bool> packs its values into shared words, and threads
  // setting neighbouring flags would then race.
  std::vector<char> classified(jobs.size());
  std::atomic<std::size_t> next{0};
  const auto unlooked = std::count_if(jobs.begin(), jobs.end(),
                                      [](const Job& job) { return Live(job) && !job.input.look; });
  crew.Run(ThreadsForQuickItems(unlooked, parallel), [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) {
      if (!Live(jobs[i])) continue;
      Classify(jobs[i], mode);
      classified[i] = 1;
    }
  });
  const char* const nothing_to =
      mode == Mode::kDecrypt || mode == Mode::kVerify ? "decrypt" : "encrypt";
  skipped = {};
  std::size_t kept = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    Job& job = jobs[i];
    // A walked file that failed before classification, such as one whose name is not UTF-8, also
    // has kWrongKind. Its flag is still 0, so it stays in the list as a failure instead of being
    // skipped.
    const bool walked = classified[i] && job.input.walked;
    if (walked && job.status == exit_status::kWrongKind) {
      console.Note(ShownPath(job.input.path) + ": skipped (" + job.message + ")");
      ++skipped.other_kind;
      continue;
    }
    if (walked && job.status == exit_status::kEmptyFile) {
      console.Note(ShownPath(job.input.path) + ": skipped: empty, nothing to " + nothing_to);
      ++skipped.empty;
      continue;
    }
    // Kept jobs close the gaps in order: if job 1 of 0 to 3 is left out, 2 moves to 1 and 3 to 2,
    // and the tail from 3 on is erased. The test avoids moving a job onto itself.
    if (kept != i) jobs[kept] = std::move(job);
    ++kept;
  }
  jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(kept), jobs.end());
  return jobs;
}

OutputRule OutputRuleFor(const std::string& output, const std::vector<std::string>& operands,
                         bool recursive) {
  OutputRule rule;
  if (output.empty()) return rule;
  rule.path = PathFromUtf8(output);
  std::error_code error;
  // A walk can yield many files from a single operand, so it asks for a directory even where the
  // count of operands does not.
  const bool walked = recursive && std::any_of(operands.begin(), operands.end(), [](auto& op) {
                        std::error_code ignored;
                        return fs::is_directory(op, ignored);
                      });
  rule.into_directory =
      output.ends_with('/') || fs::is_directory(rule.path, error) || operands.size() > 1 || walked;
  return rule;
}

WholeNames NameApart(std::vector<Job>& jobs, const OutputRule& rule, bool long_names) {
  WholeNames renamed;
  if (ExactName(rule)) return renamed;
  // The three lists run in step: entry i of encrypting, sources, folders and later namings belongs
  // to the same job.
  std::vector<Job*> encrypting;
  std::vector<fs::path> sources, folders;
  for (auto& job : jobs) {
    if (!Live(job) || job.action != Action::kEncrypt) continue;
    encrypting.push_back(&job);
    sources.push_back(job.input.path);
    folders.push_back(FolderFor(job, rule));
  }
  const std::vector<OutputNaming> namings =
      long_names ? std::vector<OutputNaming>(sources.size(), OutputNaming::kWholeName)
                 : NamingsApart(sources, folders);
  for (std::size_t i = 0; i < encrypting.size(); ++i) {
    encrypting[i]->naming = namings[i];
    const fs::path whole = WholeEncryptedNameOf(sources[i]);
    if (namings[i] == OutputNaming::kWholeName && whole != EncryptedNameOf(sources[i])) {
      if (renamed.count++ == 0) renamed.first = whole;
    }
  }
  return renamed;
}

bool Runs(const Job& job) {
  return !job.up_to_date && !job.in_set && !job.refused;
}

namespace {

// Works on the text alone and resolves no links, so names match when their absolute spelling does:
// in /w, "a/../b.zqk" gives "/w/b.zqk".
fs::path::string_type Absolute(const fs::path& path) {
  std::error_code error;
  return fs::absolute(path, error).lexically_normal().native();
}

}  // namespace

OutputNamer::OutputNamer(OutputRule rule, const Keys& keys, const std::vector<Job>& jobs)
    : rule_(std::move(rule)), keys_(keys), files_(jobs.size()) {
  // The set is filled here and only read afterwards, so the naming threads search it without a
  // lock.
  for (const auto& job : jobs) {
    if (job.input.path.native().ends_with(fs::path(".zqk").native()))
      inputs_.insert(Absolute(job.input.path));
  }
}

void OutputNamer::NameVolume(Job& job) {
  FileJob& file = *job.file;
  const Volume volume = *file.volume();
  if (volume.index != 1) {
    const fs::path first = file.FirstVolumeName();
    // Given volumes 1, 2 and 3, the last two are marked in_set and leave the work to the first.
    // Given volume 2 without the first, it runs alone, with a note.
    job.in_set = !first.empty() && inputs_.contains(Absolute(first));
    if (!job.in_set) {
      // A set written from a stream knows its count only in its last volume.
      const std::string of = volume.count == 0 ? "" : " of " + std::to_string(volume.count);
      job.note = ShownPath(job.input.path) + ": volume " + std::to_string(volume.index) + of +
                 ", decrypted alone into its piece; its first volume decrypts the whole set";
    }
    return;
  }
  const fs::path folder = rule_.into_directory ? FolderFor(job, rule_) : fs::path();
  if (const FileResult joined = file.JoinVolumes(keys_.key.text(), keys_.pcc.text(), folder);
      !joined) {
    Fail(job, exit_status::kWrongKind, "a set of volumes: " + Utf8FromText(joined.message));
    job.refused = true;
    return;
  }
  // The output is read again because the name copied by NameOutput dates from before the join; an
  // exact name is set once more first.
  if (ExactName(rule_)) file.Rename(rule_.path);
  job.output = file.output();
  job.named_by_extension = false;
}

// Needs a classified job, as job.file is used unchecked. The target comes last because Writes()
// depends on the output and on the in_set flag that NameVolume may set.
void OutputNamer::Name(Job& job) {
  if (job.action != Action::kVerify) NameOutput(job, rule_, keys_);
  if (job.action == Action::kDecrypt && job.file->volume()) NameVolume(job);
  job.source = SourcePlace(job.input);
  if (Writes(job)) job.target = PlaceOf(job.output);
}

// An input's place from what examining it found; a symbolic link is resolved.
Place OutputNamer::SourcePlace(const Input& input) {
  const fs::path name = input.path.filename();
  // Other names take the identity found when the input was examined, which saves another look at
  // the file. The place's taken stays false on that path; RefuseConflicts reads it for targets
  // alone.
  if (input.link || name.empty() || name == "." || name == "..") return PlaceOf(input.path);
  const Directory& dir = Known(input.path.parent_path(), false);
  if (!dir.resolved) return PlaceResolvedWhole(input.path);
  return Place{(fs::path(*dir.resolved) / name).native(),
               std::make_pair(input.identity.device, input.identity.inode)};
}

// The directory's resolved name followed by the file's own name: what resolving the whole
// name gives, unless the file is a symbolic link or its name "." or "..".
Place OutputNamer::PlaceOf(const fs::path& path) {
  const fs::path name = path.filename();
  if (name.empty() || name == "." || name == "..") return PlaceResolvedWhole(path);
  const Directory& dir = Known(path.parent_path(), true);
  // A name absent from the directory's listing is known to be free without a look at the file
  // system.
  const bool unlisted = dir.names && !dir.names->contains(name.native());
  const FileStatus st = unlisted ? FileStatus{} : StatusOf(path, true);
  const bool exists = !unlisted && !st.error;
  if (!dir.resolved || (exists && st.type == fs::file_type::symlink) ||
      (!exists && !unlisted && st.error != std::errc::no_such_file_or_directory)) {
    return PlaceResolvedWhole(path);
  }
  Place place{(fs::path(*dir.resolved) / name).native(), std::nullopt};
  if (exists) place.inode = std::make_pair(st.identity.device, st.identity.inode);
  place.taken = exists;
  return place;
}

namespace {

// The names in `dir`, when there are not many more of them than files in the run: reading
// them costs less than looking for each output in turn.
std::optional<std::unordered_set<fs::path::string_type>> ListNames(const fs::path& dir,
                                                                   std::size_t files) {
  constexpr std::size_t kNamesPerFile = 16;
  std::error_code error;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, error);
  if (error) return std::nullopt;
  std::unordered_set<fs::path::string_type> names;
  for (fs::directory_iterator end; it != end; it.increment(error)) {
    // For a run of 100 files the limit is 1600 names; a directory well beyond that is not listed,
    // and its outputs are looked up one by one.
    if (names.size() > files * kNamesPerFile) return std::nullopt;
    names.emplace(it->path().filename().native());
  }
  // Part of a listing would make names that exist look free, so an error gives no listing at all.
  if (error) return std::nullopt;
  return names;
}

}  // namespace

const OutputNamer::Directory& OutputNamer::Known(const fs::path& dir, bool listed) {
  Directory* known = nullptr;
  {
    std::shared_lock lock(mutex_);
    if (const auto found = directories_.find(dir.native()); found != directories_.end()) {
      known = &found->second;
    }
  }
  if (known == nullptr) {
    // Another thread may have added the entry since the shared lock was dropped; operator[] then
    // finds it instead of making a second. The pointer outlives the lock because std::map does not
    // move its entries on insertion and none is erased.
    std::lock_guard lock(mutex_);
    known = &directories_[dir.native()];
  }
  // This runs outside the mutex, so slow calls for one directory hold up just the threads that
  // want the same one.
  std::call_once(known->resolving, [&] {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(dir.empty() ? fs::path(".") : dir, error);
    if (!error) known->resolved = resolved.native();
  });
  constexpr std::size_t kFilesForAListing = 64;
  if (listed && files_ >= kFilesForAListing) {
    // Listing has its own flag because a source may have resolved the directory earlier without
    // asking for names. A caller that passes listed as false must not read names, which another
    // thread may be filling.
    std::call_once(known->listing, [&] { known->names = ListNames(dir, files_); });
  }
  return *known;
}

void RefuseConflicts(std::vector<Job>& jobs, bool force, bool replace) {
  PlaceIndex read(jobs.size()), written(jobs.size());
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    if (!Live(jobs[j])) continue;
    read.Add(jobs[j].source, j);
    if (Writes(jobs[j])) written.Add(jobs[j].target, j);
  }
  std::vector<std::pair<std::size_t, std::string>> refusals;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    if (!Live(jobs[j])) continue;
    const Place& in = jobs[j].source;
    // The index knows hard links by their inode, so two names of one file are caught too, and both
    // jobs are refused.
    if (replace && read.HeldByOther(in, j)) {
      refusals.emplace_back(j, "read by another input of this run; it cannot be removed");
    }
    if (!Writes(jobs[j])) continue;
    const Place& out = jobs[j].target;
    const std::string name = ShownPath(jobs[j].output);
    // The first three refusals hold even with force, which lifts just the last. Two jobs that both
    // write out/a each find the other in written, so both fail and neither wins; a job whose
    // output is another's input fails alone.
    if (out.path == in.path || (out.inode && out.inode == in.inode)) {
      refusals.emplace_back(j, "the output " + name + " would replace the input itself");
    } else if (read.HeldByOther(out, j)) {
      refusals.emplace_back(j, "the output " + name + " is another input of this run");
    } else if (written.HeldByOther(out, j)) {
      refusals.emplace_back(j, "the output " + name + " is also written by another input");
    } else if (out.taken && !force) {
      refusals.emplace_back(j, name + " exists (use --force to replace it)");
    }
  }
  for (auto& [j, message] : refusals) {
    // A job may be refused once for its input and once for its output; after the first it is no
    // longer live, so the first message stands.
    if (Live(jobs[j])) Fail(jobs[j], exit_status::kCannotWrite, std::move(message));
  }
}

}  // namespace skarnel::cli
