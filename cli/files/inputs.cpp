/*
 * Turns the operands of a command into one ordered list of inputs. Crew threads first examine the
 * operands side by side, each result going to the slot of its operand; then a Collector goes
 * through the slots in order, adding files and walking directories. Since the list is filled in
 * that second step, its order does not depend on the threads. An operand that cannot be used
 * becomes an entry with a status and a message, and collecting goes on.
 */
#include "files/inputs.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "commands/exit_status.hpp"
#include "skarnel/file_names.hpp"
#include "terminal/file_status.hpp"
#include "terminal/utf8.hpp"

namespace fs = std::filesystem;

namespace skarnel::cli {
namespace {

Input Failed(fs::path path, int status, std::string message) {
  Input input;
  input.path = std::move(path);
  input.status = status;
  input.message = std::move(message);
  return input;
}

bool Utf8Name(const fs::path& path) {
  std::u16string ignored;
  return TextFromUtf8(NameBytes(path), ignored);
}

// The name a walked directory keeps under an output directory: none for "." or "/".
fs::path WalkPrefix(const fs::path& root) {
  // "a/b/" normalizes with an empty last part, so its parent "a/b" supplies the name "b"; "a/.."
  // becomes "." and gives none.
  fs::path p = root.lexically_normal();
  if (p.filename().empty() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  const fs::path name = p.filename();
  if (name.empty() || name == "." || name == "..") return {};
  return name;
}

// What stat found for an operand (through a symbolic link), or why it could not look, and
// what the look found.
struct Examined {
  FileStatus st;
  bool link = false;
  std::optional<FileJob> look;
};

Examined Examine(const fs::path& path, const FileLook& look) {
  Examined examined;
  FileStatus& st = examined.st;
  st = StatusOf(path, true);
  if (st.error) return examined;
  examined.link = st.type == fs::file_type::symlink;
  // The first look stops at the link itself; this one follows it, so type, size and identity are
  // those of the target.
  if (examined.link) st = StatusOf(path, false);
  if (st.error) return examined;
  // A file passed over here keeps an empty look, and Classify looks at it later if it is still
  // usable.
  if (look && st.type == fs::file_type::regular && st.size > 0 && Utf8Name(path)) {
    examined.look = look(path);
  }
  return examined;
}

class Collector {
 public:
  // For `operands` named, most of which are files.
  Collector(std::size_t operands, bool recursive, Console& console)
      : recursive_(recursive), console_(console) {
    inputs_.reserve(operands);
  }

  void Operand(const fs::path& path, Examined& examined) {
    const FileStatus& st = examined.st;
    if (st.error) {
      inputs_.push_back(Failed(path, exit_status::kSourceNotFound,
                               st.Missing()
                                   ? exit_status::ComponentMessage(exit_status::kSourceNotFound)
                                   : st.error.message()));
    } else if (st.type == fs::file_type::directory) {
      if (recursive_) {
        Walk(path, WalkPrefix(path));
      } else {
        inputs_.push_back(Failed(path, exit_status::kWrongKind, "is a directory (use -r)"));
      }
    } else {
      File(path, path.filename(), st);
      // File() adds exactly one entry, usable or failed, so back() is the entry of this operand.
      inputs_.back().link = examined.link;
      inputs_.back().look = std::move(examined.look);
    }
  }

  std::vector<Input> Take() { return std::move(inputs_); }

 private:
  void File(const fs::path& path, fs::path relative, const FileStatus& st) {
    if (st.type != fs::file_type::regular) {
      inputs_.push_back(Failed(path, exit_status::kWrongKind, "not a regular file"));
    } else if (!Utf8Name(path)) {
      inputs_.push_back(Failed(path, exit_status::kWrongKind, "the file name is not UTF-8"));
    } else {
      Input input;
      input.path = path;
      input.relative = std::move(relative);
      input.identity = st.identity;
      inputs_.push_back(std::move(input));
    }
  }

  void Walk(const fs::path& dir, const fs::path& relative) {
    std::error_code error;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
      entries.push_back(it->path());
    }
    // A listing that breaks off is dropped whole: the directory becomes one failed input instead
    // of a part of its files.
    if (error) {
      inputs_.push_back(
          Failed(dir, exit_status::kWrongKind, "cannot read the directory: " + error.message()));
      return;
    }
    if (entries.empty()) console_.Note(ShownPath(dir) + ": skipped (empty folder)");
    // A directory is listed in no set order; sorting keeps inputs and notes in the same order from
    // run to run.
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
      // Links are not followed here, so a link to a directory above cannot send the walk round in
      // circles.
      const FileStatus st = StatusOf(entry, true);
      if (st.error) continue;  // gone since the listing
      // Walking "a/b" starts with the prefix "b", so "a/b/c/d.txt" gets the relative name
      // "b/c/d.txt".
      const fs::path below = relative / entry.filename();
      if (st.type == fs::file_type::directory) {
        Walk(entry, below);
      } else if (st.type == fs::file_type::regular && IsUnfinishedOutputName(entry)) {
        console_.Note(ShownPath(entry) + ": skipped (an unfinished output of a stopped run)");
      } else if (st.type == fs::file_type::regular) {
        File(entry, below, st);
        inputs_.back().walked = true;
      } else {
        console_.Note(ShownPath(entry) + ": skipped (" +
                      (st.type == fs::file_type::symlink ? "symbolic link" : "not a regular file") +
                      ")");
      }
    }
  }

  const bool recursive_;
  Console& console_;
  std::vector<Input> inputs_;
};

}  // namespace

std::vector<Input> CollectInputs(const std::vector<std::string>& operands, bool recursive,
                                 unsigned parallel, Crew& crew, Console& console,
                                 const FileLook& look) {
  // A shell's pattern names many files: they are examined side by side, and then collected
  // in order.
  std::vector<Examined> examined(operands.size());
  std::atomic<std::size_t> next{0};
  // fetch_add hands each index to a single thread, and examined has its full size beforehand, so
  // the threads write to separate elements without a lock. The collecting below relies on all of
  // them having finished.
  crew.Run(ThreadsForQuickItems(operands.size(), parallel), [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < operands.size();) {
      examined[i] = Examine(PathFromUtf8(operands[i]), look);
    }
  });
  Collector collector(operands.size(), recursive, console);
  for (std::size_t i = 0; i < operands.size(); ++i)
    collector.Operand(PathFromUtf8(operands[i]), examined[i]);
  return collector.Take();
}

}  // namespace skarnel::cli
