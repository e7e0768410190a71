#include "files/stream_job.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "commands/component_object.hpp"
#include "commands/exit_status.hpp"
#include "commands/io.hpp"
#include "commands/key_input.hpp"
#include "files/format_limits.hpp"
#include "files/input_volumes.hpp"
#include "files/inputs.hpp"
#include "skarnel/clsDecryption.hpp"
#include "skarnel/codepage.hpp"
#include "skarnel/error.hpp"
#include "skarnel/file_names.hpp"
#include "skarnel/files.hpp"
#include "skarnel/formats.hpp"
#include "skarnel/status.hpp"
#include "terminal/system.hpp"
#include "terminal/utf8.hpp"

namespace fs = std::filesystem;

namespace skarnel::cli {
namespace {

constexpr char kStandardInput[] = "standard input";

bool IsDash(const std::string& name) {
  return name == "-";
}

// Standard input, with the bytes already read from it (`head`) given back first. Encrypting,
// it stops as soon as what it read can no longer fit in one encrypted file.
class InputReader {
 public:
  InputReader(std::vector<std::uint8_t> head, bool encrypting)
      : head_(std::move(head)), bound_(encrypting ? std::make_shared<ContentBound>() : nullptr) {}

  std::size_t operator()(std::span<std::uint8_t> buffer) {
    if (given_ < head_.size()) {
      const std::size_t n = std::min(buffer.size(), head_.size() - given_);
      std::copy_n(head_.begin() + given_, n, buffer.begin());
      given_ += n;
      return n;
    }
    for (;;) {
      const ssize_t n = read(STDIN_FILENO, buffer.data(), buffer.size());
      if (n >= 0) return Watched(buffer.first(static_cast<std::size_t>(n)));
      if (errno != EINTR) throw RuntimeError(error_number::kDeviceIo, u"", u"Device I/O error");
    }
  }

 private:
  std::size_t Watched(std::span<const std::uint8_t> read) {
    if (!bound_) return read.size();
    bound_->Add(read);
    if (bound_->TooLarge()) {
      throw RuntimeError(error_number::kOverflow, u"",
                         u"Overflow: standard input is too large for one encrypted file; "
                         u"stopped reading it there (--volumes -o DIR/ cuts it into volumes)");
    }
    return read.size();
  }

  std::vector<std::uint8_t> head_;
  std::size_t given_ = 0;
  std::shared_ptr<ContentBound> bound_;  // a reader is copied into the library's stream
};

// The first bytes of standard input, up to `count`.
std::vector<std::uint8_t> ReadHead(std::size_t count) {
  std::vector<std::uint8_t> head(count);
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = read(STDIN_FILENO, head.data() + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw ExitError(exit_status::kWrongKind,
                      std::string(kStandardInput) + ": " + std::strerror(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  head.resize(got);
  return head;
}

// Standard output; counts what it took.
struct OutputWriter {
  std::shared_ptr<std::uint64_t> written = std::make_shared<std::uint64_t>(0);
  std::shared_ptr<int> error = std::make_shared<int>(0);  // of the write that failed

  bool operator()(std::span<const std::uint8_t> bytes) const {
    const std::size_t done = WriteFd(STDOUT_FILENO, bytes);
    *written += done;
    if (done == bytes.size()) return true;
    *error = errno;
    return false;
  }
};

// What the run works on: the input and where its result goes.
struct PipeRun {
  bool from_stdin = false;
  fs::path input;  // a named input
  bool to_stdout = false;
  fs::path output;   // a named output
  std::string name;  // the input as the messages call it
};

PipeRun PlanRun(const Options& o) {
  if (o.files.size() != 1) {
    throw ExitError(exit_status::kUsage, "-, -c and -o - work on one input only");
  }
  if (o.replace || o.recursive) {
    throw ExitError(exit_status::kUsage, "--replace and -r do not go with -, -c or -o -");
  }
  PipeRun run;
  run.from_stdin = IsDash(o.files[0]);
  run.input = run.from_stdin ? fs::path() : PathFromUtf8(o.files[0]);
  run.name = run.from_stdin ? kStandardInput : ShownName(o.files[0]);
  run.to_stdout = o.to_stdout || IsDash(o.output) || (run.from_stdin && o.output.empty());
  if (!run.to_stdout) run.output = PathFromUtf8(o.output);
  return run;
}

// A named input must be a plain file (encrypting) or an encrypted one (decrypting), as in a
// run over files.
void CheckNamedInput(const PipeRun& run, Mode mode, Console& console, String& extension) {
  Skipped skipped;
  Crew alone(1);
  auto jobs = ClassifyInputs(CollectInputs({NameBytes(run.input)}, false, 1, alone, console), mode,
                             1, alone, console, skipped);
  if (jobs.empty()) throw ExitError(exit_status::kSourceNotFound, run.name + ": not found");
  const Job& job = jobs.front();
  if (job.status != 0) throw ExitError(job.status, run.name + ": " + job.message);
  extension = StoredExtensionOf(run.input);
}

void CheckNamedOutput(const PipeRun& run, const Options& o) {
  std::error_code error;
  if (!run.to_stdout && !o.force && fs::exists(fs::symlink_status(run.output, error))) {
    throw ExitError(exit_status::kCannotWrite,
                    ShownPath(run.output) + " exists (use --force to replace it)");
  }
}

int Finish(clsDecryption& obj, Integer status, const PipeRun& run, const OutputWriter& out,
           Console& console) {
  if (status == 0) return exit_status::kOk;
  // The component knows only that the output took no more; the reason is the tool's.
  const bool full = run.to_stdout && OutOfSpace(*out.error);
  const String text = full ? StatusMessage(status, u"no space left on the output").value()
                           : obj.KesmoReturnString();
  const std::string message = Utf8FromText(text);
  console.Error(run.name + ": " + exit_status::WithHint(message, StatusHint(status, text)));
  if (const std::string note = FormatLimitsNote(message); !note.empty()) console.Error(note);
  if (run.to_stdout && *out.written > 0) {
    console.Error("skarnel: the output on standard output is incomplete or damaged: discard it");
  }
  return status;
}

// The keys, refused at once when the format would refuse the key.
Keys ReadRunKeys(const Options& o, KeyUse use, Console& console) {
  Keys keys = ReadKeys(o.keys, use, console);
  RefuseUnusableKey(keys.key.text());
  return keys;
}

}  // namespace

bool UsesPipes(const Options& o) {
  return o.to_stdout || IsDash(o.output) || std::any_of(o.files.begin(), o.files.end(), IsDash);
}

int RunOnPipes(const Options& o, Mode mode, Console& console) {
  if (mode != Mode::kEncrypt && mode != Mode::kDecrypt) {
    throw ExitError(exit_status::kUsage,
                    "standard input and output need the command: encrypt or decrypt");
  }
  const bool encrypting = mode == Mode::kEncrypt;
  const PipeRun run = PlanRun(o);
  if (encrypting && run.from_stdin && CutsInput(o)) {
    const InputVolumes volumes = PlanInputVolumes(o);
    return EncryptInputIntoVolumes(volumes, ReadRunKeys(o, KeyUse::kEncrypt, console), console);
  }
  if (encrypting && run.to_stdout) RefuseEncryptedToTerminal("-", o.force);
  String extension;
  std::vector<std::uint8_t> head;
  if (run.from_stdin) {
    if (!encrypting) {
      // The banner comes first: anything else is not an encrypted file.
      const std::vector<std::uint8_t> banner = KeyBytes(kFileBanner);
      head = ReadHead(banner.size());
      if (head != banner) {
        throw ExitError(exit_status::kWrongKind,
                        std::string(kStandardInput) + ": not an encrypted file");
      }
    }
  } else {
    CheckNamedInput(run, mode, console, extension);
  }
  if (o.ext_given) TextFromUtf8(o.ext, extension);
  CheckNamedOutput(run, o);

  const Keys keys = ReadRunKeys(o, encrypting ? KeyUse::kEncrypt : KeyUse::kDecrypt, console);
  auto obj = NewComponentObject(console.bar(), 0);

  OutputWriter out;
  const FileInput input =
      run.from_stdin ? FileInput(InputReader(std::move(head), encrypting)) : FileInput(run.input);
  const FileOutput output = run.to_stdout ? FileOutput(StreamWriter(out)) : FileOutput(run.output);
  const ExistingOutput existing = o.force ? ExistingOutput::kReplace : ExistingOutput::kRefuse;
  console.bar().Begin(1, run.from_stdin ? kStandardInput : ShownPath(run.input.filename()));
  const Integer status =
      encrypting
          ? obj->EncryptFileTo(input, output, extension, keys.key.text(), keys.pcc.text(), existing)
          : obj->DecryptFileTo(input, output, keys.key.text(), keys.pcc.text(), existing);
  console.bar().Complete(0);
  console.bar().End();
  return Finish(*obj, status, run, out, console);
}

}  // namespace skarnel::cli
