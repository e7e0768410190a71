/*
 * Plans a run in passes over one vector of jobs: ClassifyInputs sets each job's action,
 * NameOutputs its output path, and RefuseConflicts compares the places the jobs read and write. A
 * job is live while its status is 0; Fail sets the status and message, and the later passes skip a
 * failed job, so it keeps its first error. NameOutputs needs the rule from OutputRuleFor, and
 * RefuseConflicts needs the outputs already named.
 */
#include "plan.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "exit_status.hpp"
#include "skarnel/clsDecryption.hpp"
#include "skarnel/codepage.hpp"
#include "skarnel/file_names.hpp"
#include "skarnel/formats.hpp"
#include "utf8.hpp"

namespace fs = std::filesystem;

namespace skarnel::cli {
namespace {

void Fail(Job& job, int status, std::string message) {
  job.status = status;
  job.message = std::move(message);
}

void Classify(Job& job, Mode mode, clsDecryption& obj) {
  if (job.input.identity.size == 0) {
    Fail(job, exit_status::kEmptyFile, exit_status::ComponentMessage(exit_status::kEmptyFile));
    return;
  }
  String name;
  DecodeUtf8(job.input.path.native(), name);
  const Integer kind = obj.CheckKesmoFile(name);
  if (kind == file_kind::kPlain) {
    // The action is set even where the mode then refuses the file. kAuto refuses neither kind: a
    // plain file is encrypted, an encrypted one decrypted.
    job.action = Action::kEncrypt;
    if (mode == Mode::kDecrypt || mode == Mode::kVerify) {
      Fail(job, exit_status::kWrongKind, "not an encrypted file");
    }
  } else if (kind == file_kind::kEncrypted) {
    job.action = mode == Mode::kVerify ? Action::kVerify : Action::kDecrypt;
    if (mode == Mode::kEncrypt) Fail(job, exit_status::kWrongKind, "already encrypted");
  } else {
    Fail(job, exit_status::kBadFileVersion,
         exit_status::ComponentMessage(exit_status::kBadFileVersion));
  }
}

std::string Quoted(const String& text) {
  return std::string("\"").append(Printable(text)).append("\"");
}

// With the directory `out`, an input whose relative path is `sub/a.txt` and the name `n`, the
// result is `out/sub/n`, so a walked tree keeps its shape. An exact path ignores `name`.
fs::path Placed(const OutputRule& rule, const Input& input, const fs::path& name) {
  if (rule.path.empty()) return input.path.parent_path() / name;
  if (rule.into_directory) return rule.path / input.relative.parent_path() / name;
  return rule.path;
}

void NameEncryption(Job& job, const OutputRule& rule, Console& console) {
  job.extension = StoredExtensionOf(job.input.path);
  job.output = Placed(rule, job.input, EncryptedNameOf(job.input.path));
  if (!std::all_of(job.extension.begin(), job.extension.end(), InCodePage)) {
    console.Note(job.input.path.native() + ": the extension " + Quoted(job.extension) +
                 " cannot be stored exactly; characters outside Windows-1252 come back as \"?\"");
  }
}

void NameDecryption(Job& job, const OutputRule& rule, const Keys& keys) {
  // An exact output name does not depend on the stored extension, so none is read here and
  // `named_by_extension` stays false.
  if (!rule.path.empty() && !rule.into_directory) {
    job.output = rule.path;
    return;
  }
  const auto extension = ReadStoredExtension(job.input.path, keys.key.text(), keys.pcc.text());
  // The job stays live with an empty output, so Writes is false for it and RefuseConflicts checks
  // only its input.
  if (!extension) return;  // cannot decrypt: the component will say why
  job.extension = *extension;
  job.named_by_extension = true;
  job.output = Placed(rule, job.input, DecryptedNameOf(job.input.path, job.extension));
}

// One file as the conflict check sees it: its resolved name, and its inode once it exists.
struct Place {
  std::string path;
  std::optional<std::pair<dev_t, ino_t>> inode;
};

// weakly_canonical follows links in the part of the path that exists and accepts a missing rest,
// so an output not yet created still gets a comparable name. If it fails, the absolute path is
// normalized as text. The inode catches what names cannot, such as two hard links to one file.
Place PlaceOf(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(path, error);
  if (error) resolved = fs::absolute(path, error).lexically_normal();
  Place place{resolved.native(), std::nullopt};
  if (const auto id = IdentityOf(path)) place.inode = std::make_pair(id->device, id->inode);
  return place;
}

// Which jobs hold each place, by name and by inode.
class PlaceIndex {
 public:
  void Add(const Place& place, std::size_t job) {
    by_path_[place.path].push_back(job);
    if (place.inode) by_inode_[*place.inode].push_back(job);
  }
  // Whether a job other than `job` holds `place`.
  bool HeldByOther(const Place& place, std::size_t job) const {
    return Other(by_path_, place.path, job) || (place.inode && Other(by_inode_, *place.inode, job));
  }

 private:
  template <class Map, class Key>
  static bool Other(const Map& map, const Key& key, std::size_t job) {
    const auto it = map.find(key);
    if (it == map.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(), [&](auto k) { return k != job; });
  }

  std::map<std::string, std::vector<std::size_t>> by_path_;
  std::map<std::pair<dev_t, ino_t>, std::vector<std::size_t>> by_inode_;
};

bool Live(const Job& job) {
  return job.status == 0;
}
bool Writes(const Job& job) {
  return job.action != Action::kVerify && !job.output.empty();
}

}  // namespace

std::vector<Job> ClassifyInputs(std::vector<Input> inputs, Mode mode) {
  clsDecryption obj;
  std::vector<Job> jobs;
  jobs.reserve(inputs.size());
  for (auto& input : inputs) {
    Job job;
    // Status and message are copied before the input is moved away. An input that has already
    // failed is carried along unclassified.
    job.status = input.status;
    job.message = input.message;
    job.input = std::move(input);
    if (Live(job)) Classify(job, mode, obj);
    jobs.push_back(std::move(job));
  }
  return jobs;
}

OutputRule OutputRuleFor(const std::string& output, const std::vector<std::string>& operands,
                         bool recursive) {
  OutputRule rule;
  if (output.empty()) return rule;
  rule.path = output;
  std::error_code error;
  // A recursive run counts as a walk only if an operand is a directory, so one plain file can
  // still get an exact output name.
  const bool walked = recursive && std::any_of(operands.begin(), operands.end(), [](auto& op) {
                        std::error_code ignored;
                        return fs::is_directory(op, ignored);
                      });
  rule.into_directory = fs::is_directory(rule.path, error) || operands.size() > 1 || walked;
  return rule;
}

void NameOutputs(std::vector<Job>& jobs, const OutputRule& rule, const Keys& keys,
                 Console& console) {
  for (auto& job : jobs) {
    if (!Live(job)) continue;
    if (job.action == Action::kEncrypt) NameEncryption(job, rule, console);
    if (job.action == Action::kDecrypt) NameDecryption(job, rule, keys);
  }
}

void RefuseConflicts(std::vector<Job>& jobs, bool force, bool replace) {
  std::vector<Place> sources(jobs.size()), outputs(jobs.size());
  PlaceIndex read, written;
  // Both indexes are filled before a job is judged, so a clash is seen whichever job comes first:
  // if two jobs write `x`, both are refused, not just the later one.
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    if (!Live(jobs[j])) continue;
    sources[j] = PlaceOf(jobs[j].input.path);
    read.Add(sources[j], j);
    if (!Writes(jobs[j])) continue;
    outputs[j] = PlaceOf(jobs[j].output);
    written.Add(outputs[j], j);
  }
  std::vector<std::pair<std::size_t, std::string>> refusals;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    if (!Live(jobs[j])) continue;
    const Place& in = sources[j];
    if (replace && read.HeldByOther(in, j)) {
      refusals.emplace_back(j, "read by another input of this run; it cannot be removed");
    }
    if (!Writes(jobs[j])) continue;
    const Place& out = outputs[j];
    const std::string name = jobs[j].output.native();
    // Two empty optionals compare equal, so without the test of `out.inode` a missing output could
    // pass for an input whose inode is unknown.
    if (out.path == in.path || (out.inode && out.inode == in.inode)) {
      refusals.emplace_back(j, "the output " + name + " would replace the input itself");
    } else if (read.HeldByOther(out, j)) {
      refusals.emplace_back(j, "the output " + name + " is another input of this run");
    } else if (written.HeldByOther(out, j)) {
      refusals.emplace_back(j, "the output " + name + " is also written by another input");
    } else if (out.inode && !force) {
      refusals.emplace_back(j, name + " exists (use --force to replace it)");
    }
  }
  // A job can collect two refusals, one for its input and one for its output; the Live test keeps
  // the first.
  for (auto& [j, message] : refusals) {
    if (Live(jobs[j])) Fail(jobs[j], exit_status::kCannotWrite, std::move(message));
  }
}

}  // namespace skarnel::cli
