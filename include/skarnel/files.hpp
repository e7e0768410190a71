// Files: one file encrypted or decrypted by its kind, the way every host does it.
//
// A job is planned, run, committed and its source removed, each a call of its own, so that a
// host puts its own surface between them: a question about a taken name, many jobs on many
// threads, commits on a thread of their own.
//
//   FileJob job = FileJob::Plan(path, key, pcc);  // its kind, its header, its output's name
//   if (!job.planned()) return Show(job.planned());
//   if (job.OutputTaken()) ...                    // ask: skip, replace, or job.Rename(...)
//   FileResult r = job.Run(obj, key, pcc, ExistingOutput::kRefuse);
//   if (r) r = job.Commit();
//   if (r && remove) r = job.RemoveSource();
//
// Planning classifies the source as KesmoFile does (not found 4, empty 6, named .zqk without
// the banner 20) and, for an encrypted file, decrypts its header once to learn the stored
// extension. The output is named as the tool and the desktop name it, the POSIX way (only the
// base name has an extension): report.TXT encrypts to report.zqk storing "txt", report.zqk
// storing "txt" decrypts to report.txt, beside the source or in the folder the host gives.
// A stored extension that cannot be part of a name (a "/", a control character) is left out.
// Encryptions whose short names would meet in one run are named after their whole names
// (NamingsApart).
//
// Running writes the output to a file without a name, with the object's hooks, polls and
// abort exactly as EncryptFileTo and DecryptFileTo, and takes the source's permissions and
// modification time; nothing shows under the output's name before Commit. Removing the source
// happens only when it is still the very file that planning examined.
//
// Threads: Plan on any thread; Run on the thread that uses `obj` (its hooks are called there);
// Commit and RemoveSource on any one thread, after Run. A job is used by one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "skarnel/clsDecryption.hpp"
#include "skarnel/export.h"
#include "skarnel/file_identity.hpp"
#include "skarnel/file_names.hpp"
#include "skarnel/result.hpp"
#include "skarnel/types.hpp"

namespace skarnel {

namespace component {
struct EntryJob;
}  // namespace component

enum class FileAction { kEncrypt, kDecrypt };

// A file too large for one encrypted file is cut into volumes: each a complete encrypted file
// of a stretch of it, named after its whole name and its number (big.bin.001.zqk,
// big.bin.002.zqk, ...) and storing no extension, so that every reader of the format decrypts
// them to big.bin.001, big.bin.002, ..., which joined in order (cat) are big.bin. The set's
// identity, the volume's number and the count travel in each volume's salt, which every reader
// skips; without the key none of it shows.
struct Volume {
  std::uint64_t set = 0;
  std::uint32_t index = 0;  // from 1
  std::uint32_t count = 0;  // 0: not known (StreamVolumes, whose last has its number)
  friend bool operator==(const Volume&, const Volume&) = default;
};
// The content of each volume but the last, unless a host asks for another size: one
// encrypted file holds that much whatever it is (its compressed form is never longer than 8
// bits a byte).
inline constexpr std::int64_t kVolumeContent = 256'000'000;
inline constexpr std::uint32_t kMostVolumes = 65535;

// Watches content while a host reads it from a stream it cannot read twice (a pipe), so that
// it can stop as soon as what was read can no longer fit in one encrypted file, whatever
// follows: the compressed form of those bytes alone needs more than the format's
// 2,147,483,647 bits (for data that does not compress, just past 256 MiB).
class SKARNEL_CXX_API ContentBound {
 public:
  void Add(std::span<const std::uint8_t> bytes);
  bool TooLarge() const { return too_large_; }

 private:
  std::uint64_t counts_[256] = {};
  std::uint64_t total_ = 0;
  std::uint64_t next_check_ = 0;
  bool too_large_ = false;
};

// How an encryption's output is named: after the base name without its extension, which is
// stored (report.TXT: report.zqk storing "txt"), or after the whole base name, storing no
// extension (report.TXT: report.TXT.zqk), which every reader of the format decrypts to
// report.TXT again.
enum class OutputNaming { kShort, kWholeName };

// Why a step of a job did not happen, where no status of the component says it.
enum class FileProblem {
  kNone,
  kNotAFile,          // Plan: the source is a directory or another file that is not regular
  kOutputTaken,       // Run or Commit with kRefuse: a file took the output name meanwhile
  kHeaderChanged,     // Run: the stored extension is not the one the output was named by
  kSourceChanged,     // RemoveSource: the source changed since planning, so it is kept
  kSourceNotRemoved,  // RemoveSource: the system refused; the message holds its reason
  kIncompleteSet      // JoinVolumes: a volume is missing or of another set
};

struct FileResult : Result {
  FileProblem problem = FileProblem::kNone;

  bool ok() const { return Result::ok() && problem == FileProblem::kNone; }
  explicit operator bool() const { return ok(); }
};

class SKARNEL_CXX_API FileJob {
 public:
  // Plans the job of `source`. `output_folder` empty puts the output beside the source;
  // otherwise in that folder (which Run does not make). `key` and `pcc` decrypt the header of
  // an encrypted file; a header they cannot decrypt leaves the output unnamed, and Run then
  // fails with the status that says why.
  static FileJob Plan(const std::filesystem::path& source, std::u16string_view key,
                      std::u16string_view pcc, const std::filesystem::path& output_folder = {},
                      OutputNaming naming = OutputNaming::kShort);

  // Planning in two steps, for a host that looks at many files before it has the keys: Look
  // classifies the source, Name reads an encrypted file's header and names the output.
  // REQUIRES for Name: planned() is ok.
  static FileJob Look(const std::filesystem::path& source);
  void Name(std::u16string_view key, std::u16string_view pcc,
            const std::filesystem::path& output_folder = {},
            OutputNaming naming = OutputNaming::kShort);

  FileJob(FileJob&&) noexcept;
  FileJob& operator=(FileJob&&) noexcept;
  ~FileJob();  // removes an output that was run but not committed

  // Whether the job can run: ok, or status 4, 6 or 20 with its message and hint, or
  // kNotAFile.
  const FileResult& planned() const;
  FileAction action() const;
  const std::filesystem::path& source() const;
  // The output's name; empty when decrypting a file whose header did not decrypt.
  const std::filesystem::path& output() const;
  // Encrypting: the extension to store. Decrypting: the one stored in the header.
  const String& extension() const;
  // Decrypting: the stored extension cannot be part of a name, so the output goes without it.
  bool ExtensionLeftOut() const;
  // Encrypting: the extension holds characters outside the code page, which come back as "?".
  bool ExtensionInexact() const;
  // What planning found at the output's name: a file of any kind, and whether that is the
  // source itself (which a job never replaces).
  bool OutputTaken() const;
  bool OutputIsSource() const;
  // Whether the output's name holds a regular file not older than the source (modification
  // times to the nanosecond): what a run leaves, since an output takes its source's time.
  // A run again with nothing changed has nothing to do for this file.
  bool OutputUpToDate() const;

  // Names the output otherwise: a host's exact name, or its answer to a taken name.
  // OutputTaken and OutputIsSource are looked at again. A decryption named without Name has
  // read no header: it writes the content under this name whatever extension is stored.
  void Rename(std::filesystem::path output);
  // Encrypting: stores `extension` in place of the source's own; the output's name stays.
  // REQUIRES: it holds no "." and no NUL character.
  void StoreExtension(String extension);
  // Encrypting: the jobs of the volumes the source is cut into, `volume_content` bytes each
  // but the last, in `output_folder` (empty: beside the source); empty when that would take
  // more than kMostVolumes. REQUIRES: planned() is ok, the job encrypts, volume_content > 0.
  std::vector<FileJob> CutIntoVolumes(std::int64_t volume_content = kVolumeContent,
                                      const std::filesystem::path& output_folder = {}) const;
  // The volume the job writes (encrypting) or that the header holds (decrypting, once named).
  const std::optional<Volume>& volume() const;
  // Decrypting the first volume of a set: finds the others beside it by name, reads their
  // headers and, when every one is there and of this set, decrypts them all, in order, into
  // one output named after the set (big.bin, in `output_folder`, else beside it), which takes
  // the first volume's permissions and time. A set whose count was not known is followed
  // up to the volume that records it is the last. Otherwise nothing changes and the result
  // (kIncompleteSet) says which volume is missing or of another set, before anything is
  // written. REQUIRES: the job is named and volume() has the index 1.
  FileResult JoinVolumes(std::u16string_view key, std::u16string_view pcc,
                         const std::filesystem::path& output_folder = {});
  // Decrypting a volume: the name its set's first volume has beside it (big.bin.003.zqk:
  // big.bin.001.zqk); empty when its own name is not that of a volume of its number.
  std::filesystem::path FirstVolumeName() const;
  // The volumes of a joined set, the first included; the source alone otherwise.
  std::vector<std::filesystem::path> Sources() const;
  // The output's name with " (2)", " (3)", ... before its extension: the first that is free.
  std::filesystem::path FreeOutputName() const;

  // Writes the output, unnamed, through `obj`, which ends with the status and message of the
  // run as after EncryptFileTo or DecryptFileTo: 0, 11, 12 encrypting; 0, 5, 21, 22, 23
  // decrypting. With kRefuse a taken output fails at once (kOutputTaken, with the status 12 or
  // 22 "File already exists"); with kReplace a file is replaced only at Commit, and never the
  // source itself. REQUIRES: planned() is ok.
  FileResult Run(clsDecryption& obj, std::u16string_view key, std::u16string_view pcc,
                 ExistingOutput existing);
  // Run and Commit as one call, the way KesmoFile writes: the output is put in place under the
  // object's busy cursor before the call returns.
  FileResult RunAndCommit(clsDecryption& obj, std::u16string_view key, std::u16string_view pcc,
                          ExistingOutput existing);
  // Decrypts the file as Run would, into nothing: whether it decrypts with these keys.
  FileResult Check(clsDecryption& obj, std::u16string_view key, std::u16string_view pcc);
  // Flushes the output, puts it in place under its name and makes that durable. A failure
  // (status 12 or 22, kOutputTaken for a file that took the name under kRefuse) removes the
  // unfinished output. REQUIRES: Run was ok; once only.
  FileResult Commit();
  // Removes the source, when it is still the file that planning examined (kSourceChanged
  // otherwise). REQUIRES: Commit was ok.
  FileResult RemoveSource();

 private:
  friend struct component::EntryJob;  // the component's KesmoFile, under its own rules
  struct Impl;
  explicit FileJob(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// A stream whose length is not known (a pipe) encrypted into volumes as it arrives: the host
// holds one volume's content at a time and hands it over with whether more follows. The
// volumes are named as CutIntoVolumes names them, after `set` (a path: the folder and the
// set's name, say vault/stdin: vault/stdin.001.zqk, ...), and store no extension. Since the
// count is not known while they are written, every volume but the last records it as not
// known (Volume::count 0) and the last records that it is the last (its count is its
// number), so that JoinVolumes, given the first, follows the numbers up to it and refuses a
// set without it. A stream that ends within its first volume is one ordinary encrypted file,
// `set` with .zqk added (vault/stdin.zqk), storing no extension. Each is written unnamed;
// Commit puts them all in place, so a run that stops before leaves none of them.
class SKARNEL_CXX_API StreamVolumes {
 public:
  explicit StreamVolumes(std::filesystem::path set);
  StreamVolumes(StreamVolumes&&) noexcept;
  StreamVolumes& operator=(StreamVolumes&&) noexcept;
  ~StreamVolumes();  // removes the outputs that were written but not committed

  // The name of volume `index` (from 1), `last` or not: the first is the ordinary file when
  // it is the last too.
  std::filesystem::path NameOf(std::uint32_t index, bool last = false) const;
  // Encrypts the next volume through `obj`, which ends with its status and message as after
  // EncryptFileTo (0, 11, 12). With kRefuse a taken name fails at once (kOutputTaken, status
  // 12 "File already exists"); with kReplace a file is replaced only at Commit. A volume past
  // kMostVolumes fails with 12, Overflow. REQUIRES: the last was not added yet.
  FileResult Add(clsDecryption& obj, std::span<const std::uint8_t> content, bool last,
                 std::u16string_view key, std::u16string_view pcc, ExistingOutput existing);
  // The names of the outputs written so far, in order.
  std::vector<std::filesystem::path> Outputs() const;
  // Puts every output in place, in order; a failure leaves the ones before it in place and
  // removes the others. REQUIRES: the last was added; once only.
  FileResult Commit();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The namings that keep the outputs of one run's encryptions apart: `sources[i]` is encrypted
// into `folders[i]` (empty: beside the source). Short, except for the outputs that would take
// one name: those are named after their whole names (report.txt, report.pdf and report in one
// folder: report.txt.zqk, report.pdf.zqk and report.zqk). Names are compared as written, made
// absolute; outputs that meet through a symbolic link or under their whole names too are
// left for the host to refuse. REQUIRES: as many folders as sources.
SKARNEL_CXX_API std::vector<OutputNaming> NamingsApart(
    std::span<const std::filesystem::path> sources, std::span<const std::filesystem::path> folders);

}  // namespace skarnel
