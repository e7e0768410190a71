/*
 * Cuts standard input into encrypted volumes, with the content of one volume in memory.
 * PlanInputVolumes checks the options and the first names before a byte is read, and
 * EncryptInputIntoVolumes works from the plan it returns. Its loop fills a buffer, reads one byte
 * ahead to learn whether more follows, and hands the buffer to StreamVolumes; Commit runs after
 * the last volume was added.
 */
#include "files/input_volumes.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <system_error>

#include "commands/component_object.hpp"
#include "commands/exit_status.hpp"
#include "skarnel/files.hpp"
#include "terminal/interrupt.hpp"
#include "terminal/utf8.hpp"

namespace fs = std::filesystem;

namespace skarnel::cli {
namespace {

constexpr char kStandardInput[] = "standard input";

// Fills `buffer` from standard input; fewer bytes only at its end.
std::size_t Fill(std::span<std::uint8_t> buffer) {
  std::size_t got = 0;
  while (got < buffer.size()) {
    // A pipe may hand over fewer bytes than asked for, so a short read is not taken for the end; a
    // read of 0 is.
    const ssize_t n = read(STDIN_FILENO, buffer.data() + got, buffer.size() - got);
    if (n == 0) break;
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      throw ExitError(
          exit_status::kEncryptFailed,
          std::string(kStandardInput) + ": " + std::strerror(errno) + "; no volume written");
    } else if (Interrupted()) {
      // A signal breaks off a read with EINTR; the loop reads on unless Interrupted() reports a
      // stop.
      throw ExitError(
          exit_status::kEncodingAborted,
          std::string(kStandardInput) + ": the run was interrupted (Ctrl-C); no volume written");
    }
  }
  return got;
}

void RefuseTaken(const fs::path& name) {
  throw ExitError(exit_status::kCannotWrite,
                  ShownPath(name) + " exists (use --force to replace it)");
}

void MakeFolder(const fs::path& dir) {
  std::error_code error;
  if (dir.empty() || fs::is_directory(dir, error)) return;
  fs::create_directories(dir, error);
  // The check afterwards decides, not the error code, so a folder made by someone else in the
  // meantime is accepted.
  if (!fs::is_directory(dir)) {
    throw ExitError(exit_status::kCannotWrite,
                    "cannot create " + ShownPath(dir) + ": " + error.message());
  }
}

}  // namespace

bool CutsInput(const Options& o) {
  return o.volumes || o.volume_size > 0;
}

InputVolumes PlanInputVolumes(const Options& o) {
  if (o.to_stdout || o.output.empty() || o.output == "-") {
    throw ExitError(exit_status::kUsage,
                    "--volumes writes files, never standard output: name their folder with "
                    "-o DIR/");
  }
  const fs::path folder = PathFromUtf8(o.output);
  std::error_code error;
  // Without a final slash the name must already be a directory: -o vault is refused when vault is
  // missing, -o vault/ is not.
  if (!o.output.ends_with('/') && !fs::is_directory(folder, error)) {
    const std::string shown = ShownPath(folder) + "/";
    throw ExitError(
        exit_status::kUsage,
        "with --volumes, -o names the volumes' folder: end it with / (-o " + shown + ")");
  }
  // The length 3 puts the NUL character into the set; without it the string would end before the
  // NUL.
  if (o.ext.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
    throw ExitError(exit_status::kUsage,
                    "--ext with --volumes is part of the volumes' names: no "
                    "\"/\" or \"\\\" in it");
  }
  std::string name = kInputSetName;
  if (o.ext_given && !o.ext.empty()) name += "." + o.ext;
  const std::uint64_t content = o.volume_size > 0 ? o.volume_size : kVolumeContent;
  const InputVolumes plan{folder / PathFromUtf8(name), content, o.force};
  // The names a run of any length takes first; a later one taken fails when it is reached.
  const StreamVolumes names(plan.set);
  // Whether the first volume stands alone depends on the input's length, not known yet, so both of
  // its possible names must be free. Links are not followed: one that leads nowhere counts as
  // taken.
  for (const bool alone : {true, false}) {
    if (!o.force && fs::exists(fs::symlink_status(names.NameOf(1, alone), error))) {
      RefuseTaken(names.NameOf(1, alone));
    }
  }
  return plan;
}

int EncryptInputIntoVolumes(const InputVolumes& plan, const Keys& keys, Console& console) {
  MakeFolder(plan.set.parent_path());
  StreamVolumes volumes(plan.set);
  const ExistingOutput existing = plan.force ? ExistingOutput::kReplace : ExistingOutput::kRefuse;
  auto obj = NewComponentObject(console.bar(), 0);
  // Pages of the buffer are taken only as the input fills them.
  const auto size = static_cast<std::size_t>(plan.content);
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  std::size_t held = 0;
  for (std::uint32_t index = 1;; ++index) {
    held += Fill({buffer.get() + held, size - held});
    std::uint8_t next = 0;
    // With a content of 4 and 8 bytes of input, the second volume is full and the extra read finds
    // the end, so no empty volume follows. With 9 bytes, the ninth is held in next and becomes a
    // third volume of one byte. Empty input gives one last volume without content.
    const bool last = held < size || Fill({&next, 1}) == 0;
    console.bar().Begin(1, std::string(kStandardInput) + ", volume " + std::to_string(index));
    const FileResult added =
        volumes.Add(*obj, {buffer.get(), held}, last, keys.key.text(), keys.pcc.text(), existing);
    console.bar().Complete(0);
    console.bar().End();
    if (added.problem == FileProblem::kOutputTaken) RefuseTaken(volumes.NameOf(index, last));
    if (!added) {
      console.Error(std::string(kStandardInput) + ": " +
                    exit_status::WithHint(Utf8FromText(added.message), added.hint));
      console.Error("skarnel: no volume written");
      return added.status;
    }
    if (last) break;
    buffer[0] = next;
    held = 1;
  }
  if (const FileResult put = volumes.Commit(); !put) {
    console.Error(std::string(kStandardInput) + ": " +
                  exit_status::WithHint(Utf8FromText(put.message), put.hint));
    return put.problem == FileProblem::kOutputTaken ? exit_status::kCannotWrite : put.status;
  }
  const std::vector<fs::path> outputs = volumes.Outputs();
  if (outputs.size() == 1) {
    console.Note(std::string(kStandardInput) + ": within one volume, encrypted to " +
                 ShownPath(outputs.front()));
  } else {
    console.Note(std::string(kStandardInput) + ": encrypted to " + std::to_string(outputs.size()) +
                 " volumes, " + ShownPath(outputs.front()) + " to " + ShownPath(outputs.back()));
  }
  return exit_status::kOk;
}

}  // namespace skarnel::cli
