#include "files.hpp"

#include <fcntl.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "call.hpp"
#include "data.hpp"
#include "failure.hpp"
#include "keys.hpp"
#include "skarnel/files.hpp"
#include "skarnel/status.hpp"
#include "skarnel/utf8.hpp"

namespace fs = std::filesystem;
namespace py = pybind11;

namespace skarnel::python {
namespace {

constexpr char kUseForce[] = " (use force=True to replace it)";

// One file as encrypt_file and decrypt_file take it.
struct FileRequest {
  fs::path source;
  // Empty: beside the source. A folder when it is one or its name ends in "/" (made when
  // missing); otherwise the output's exact name.
  fs::path target;
  bool encrypting = true;
  std::optional<String> extension;  // encrypting: stored instead of the source's
  bool force = false;               // replace an output that exists
  bool replace = false;             // remove the source once its output is in place
};

bool IntoFolder(const fs::path& target) {
  std::error_code error;
  return target.native().ends_with('/') || fs::is_directory(target, error);
}

[[noreturn]] void RefuseOutput(const std::string& message, const fs::path& output) {
  throw Failure(Failure::Meaning::kOutputExists, message, output);
}

// A failure of a run or a commit; a file that took the output's name meanwhile is a refusal
// to replace it.
[[noreturn]] void Fail(const FileJob& job, const FileResult& result) {
  if (result.problem == FileProblem::kOutputTaken) {
    RefuseOutput(std::string("appeared during the run") + kUseForce, job.output());
  }
  throw Failure::Of(result, job.source());
}

// The job of the request, planned and named as the tool plans one: of the kind the call
// needs, the keys judged, and an output that neither exists (unless `force`) nor is the
// source itself.
FileJob Plan(const FileRequest& request, const String& key, const String& pcc) {
  FileJob job = FileJob::Look(request.source);
  const FileResult& planned = job.planned();
  if (planned.problem == FileProblem::kNotAFile) {
    throw Failure::Of(planned, request.source, Failure::Meaning::kWrongKind);
  }
  if (!planned) throw Failure::Of(planned, request.source);
  const bool encrypts = job.action() == FileAction::kEncrypt;
  if (request.encrypting != encrypts) {
    throw Failure(Failure::Meaning::kWrongKind,
                  encrypts ? "not an encrypted file" : "already encrypted", request.source);
  }
  JudgeKeys(key, pcc, request.encrypting ? KeyUse::kEncrypt : KeyUse::kDecrypt);
  // An exact name needs no header read.
  if (!request.target.empty() && !IntoFolder(request.target)) {
    if (request.encrypting) job.Name(key, pcc);
    job.Rename(request.target);
  } else {
    job.Name(key, pcc, request.target);
  }
  if (request.extension) job.StoreExtension(*request.extension);
  const fs::path& output = job.output();
  if (job.OutputIsSource()) {
    RefuseOutput("the output would replace the source itself", output);
  }
  if (job.OutputTaken() && !request.force) RefuseOutput(std::string("exists") + kUseForce, output);
  return job;
}

void MakeOutputFolder(const fs::path& output) {
  const fs::path dir = output.parent_path();
  std::error_code error;
  if (output.empty() || dir.empty() || fs::is_directory(dir, error)) return;
  fs::create_directories(dir, error);
  if (!fs::is_directory(dir)) {
    throw Failure(Failure::Meaning::kByStatus, "cannot create the folder: " + error.message(), dir);
  }
}

// Runs the job up to its output in place; nothing when the call was stopped meanwhile.
fs::path RunJob(FileJob& job, const FileRequest& request, clsDecryption& obj, const String& key,
                const String& pcc, const Call& call) {
  MakeOutputFolder(job.output());
  const auto existing = request.force ? ExistingOutput::kReplace : ExistingOutput::kRefuse;
  const FileResult ran = job.Run(obj, key, pcc, existing);
  if (ran.status == 0 && ran.problem == FileProblem::kHeaderChanged) {
    throw Failure(Failure::Meaning::kByStatus,
                  "the stored extension is not the one the run planned with; nothing written",
                  request.source);
  }
  if (!ran) Fail(job, ran);
  // Interrupted once the output was complete: it is not put in place.
  if (call.Stopping()) return {};
  if (const FileResult put = job.Commit(); !put) Fail(job, put);
  if (request.replace) {
    if (const FileResult removed = job.RemoveSource(); !removed) {
      throw Failure::Of(removed, request.source);
    }
  }
  return job.output();
}

fs::path RunFile(const FileRequest& request, const String& key, const String& pcc,
                 py::object progress) {
  if (request.extension) CheckExtension(*request.extension);
  auto obj = NewObject();
  Call call(std::move(progress));
  obj->SetHostHooks(call.HooksFor(*obj));
  fs::path written;
  call.Run([&] {
    FileJob job = Plan(request, key, pcc);
    written = RunJob(job, request, *obj, key, pcc, call);
  });
  // Stopped, and the program's own SIGINT handler raised nothing.
  if (written.empty()) {
    throw Failure::OfStatus(request.encrypting ? status::kEncodeAborted : status::kDecodeAborted);
  }
  return written;
}

fs::path EncryptFile(fs::path source, std::optional<fs::path> target, const String& key,
                     const String& pcc, std::optional<String> extension, bool force, bool replace,
                     py::object progress) {
  return RunFile({.source = std::move(source),
                  .target = target.value_or(fs::path()),
                  .encrypting = true,
                  .extension = std::move(extension),
                  .force = force,
                  .replace = replace},
                 key, pcc, std::move(progress));
}

fs::path DecryptFile(fs::path source, std::optional<fs::path> target, const String& key,
                     const String& pcc, bool force, bool replace, py::object progress) {
  return RunFile({.source = std::move(source),
                  .target = target.value_or(fs::path()),
                  .encrypting = false,
                  .extension = std::nullopt,
                  .force = force,
                  .replace = replace},
                 key, pcc, std::move(progress));
}

// What the tool's check tells of a file: only one that cannot be read fails.
Integer Classify(const fs::path& path) {
  py::gil_scoped_release released;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      throw Failure::OfStatus(status::kSourceNotFound, String(), path);
    }
    throw Failure(status::kSourceNotFound, std::string("cannot read: ") + std::strerror(error),
                  std::nullopt, path);
  }
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  if (!regular) throw Failure(Failure::Meaning::kWrongKind, "not a regular file", path);
  String name;
  if (!TextFromUtf8(path.native(), name)) {
    throw Failure(Failure::Meaning::kWrongKind, "the file name is not UTF-8", path);
  }
  return clsDecryption().CheckKesmoFile(name);
}

}  // namespace

void DefineFiles(py::module_& m) {
  m.def("encrypt_file", &EncryptFile);
  m.def("decrypt_file", &DecryptFile);
  m.def("classify", &Classify);
}

}  // namespace skarnel::python
