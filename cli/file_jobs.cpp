#include "file_jobs.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "component_object.hpp"
#include "exit_status.hpp"
#include "interrupt.hpp"
#include "io.hpp"
#include "naming.hpp"
#include "utf8.hpp"

namespace fs = std::filesystem;

namespace skarnel::cli {
namespace {

class JobRunner {
 public:
  JobRunner(Job& job, const RunOptions& options, const Keys& keys, Console& console,
            std::size_t unit)
      : job_(job),
        options_(options),
        keys_(keys),
        console_(console),
        obj_(NewComponentObject(console.bar(), unit)) {}

  void Run() {
    switch (job_.action) {
      case Action::kEncrypt:
        Encrypt();
        break;
      case Action::kDecrypt:
        Decrypt();
        break;
      case Action::kVerify:
        Verify();
        break;
    }
  }

 private:
  ExistingOutput Existing() const {
    return options_.force ? ExistingOutput::kReplace : ExistingOutput::kRefuse;
  }

  std::string Name() const { return job_.input.path.native(); }

  void Fail(int status, std::string message) {
    job_.status = status;
    job_.message = std::move(message);
  }

  // The component's outcome; an engine failure over an output that appeared meanwhile is
  // the tool's refusal to replace it.
  void FailWithStatus(Integer status) {
    std::error_code error;
    if ((status == exit_status::kEncryptFailed || status == exit_status::kDecryptFailed) &&
        !options_.force && fs::exists(job_.output, error)) {
      Fail(exit_status::kCannotWrite,
           job_.output.native() + " appeared during the run (use --force to replace it)");
      return;
    }
    Fail(status, EncodeUtf8(obj_->KesmoReturnString()));
  }

  bool MakeOutputDirectory() {
    const fs::path dir = job_.output.parent_path();
    std::error_code error;
    if (dir.empty() || fs::is_directory(dir, error)) return true;
    fs::create_directories(dir, error);
    if (!fs::is_directory(dir)) {
      Fail(exit_status::kCannotWrite, "cannot create " + dir.native() + ": " + error.message());
      return false;
    }
    return true;
  }

  void Encrypt() {
    if (!MakeOutputDirectory()) return;
    const Integer status = obj_->EncryptFileTo(job_.input.path, job_.output, job_.extension,
                                               keys_.key.text(), keys_.pcc.text(), Existing());
    if (status != 0) return FailWithStatus(status);
    Finish("encrypted");
  }

  // Without a planned output the header held no usable extension: the component then
  // reports why the file cannot decrypt, and nothing is written in any case.
  void Decrypt() {
    if (!job_.output.empty() && !MakeOutputDirectory()) return;
    auto output_for = [&](const String& extension) -> fs::path {
      if (job_.named_by_extension && extension != job_.extension) return {};
      return job_.output;
    };
    fs::path written;
    const Integer status = obj_->DecryptFileTo(job_.input.path, output_for, keys_.key.text(),
                                               keys_.pcc.text(), Existing(), &written);
    if (status != 0) return FailWithStatus(status);
    if (written.empty()) {
      Fail(exit_status::kCannotWrite,
           "the stored extension is not the one the run planned with; nothing written");
      return;
    }
    if (job_.named_by_extension && !job_.extension.empty() && !UsableInName(job_.extension)) {
      console_.Note(Name() + ": the stored extension \"" + Printable(job_.extension) +
                    "\" cannot be part of a file name; written without it");
    }
    Finish("decrypted");
  }

  void Verify() {
    std::vector<std::uint8_t> data;
    try {
      data = ReadAll(job_.input.path.native());
    } catch (const ExitError& error) {
      // The message names the file already; the report puts the name in front again.
      std::string message = error.what();
      if (message.starts_with(Name() + ": ")) message.erase(0, Name().size() + 2);
      return Fail(error.status(), message);
    }
    String extension;
    const Integer status =
        obj_->DecryptContent(data, extension, keys_.key.text(), keys_.pcc.text());
    if (status != 0) return Fail(status, EncodeUtf8(obj_->KesmoReturnString()));
    console_.Result(Name() + ": OK");
  }

  void Finish(const char* done) {
    console_.Note(Name() + ": " + done + " to " + job_.output.native());
    if (!options_.replace) return;
    if (!StillTheFile(job_.input.path, job_.input.identity)) {
      Fail(exit_status::kCannotWrite, "changed since it was read; kept");
    } else if (unlink(job_.input.path.c_str()) != 0) {
      Fail(exit_status::kCannotWrite, std::string("cannot remove: ") + std::strerror(errno));
    }
  }

  Job& job_;
  const RunOptions& options_;
  const Keys& keys_;
  Console& console_;
  std::unique_ptr<clsDecryption> obj_;
};

void NotStarted(Job& job) {
  const int status = job.action == Action::kEncrypt ? exit_status::kEncodingAborted
                                                    : exit_status::kDecodingAborted;
  job.status = status;
  job.message = exit_status::ComponentMessage(status) + " (not started)";
}

}  // namespace

void RunJobs(std::vector<Job>& jobs, const RunOptions& options, const Keys& keys,
             Console& console) {
  std::vector<Job*> live;
  for (auto& job : jobs) {
    if (job.status == 0) live.push_back(&job);
  }
  if (live.empty()) return;
  console.bar().Begin(live.size(), live.size() == 1 ? live[0]->input.path.filename().native()
                                                    : std::to_string(live.size()) + " files");
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t unit; (unit = next.fetch_add(1)) < live.size();) {
      Job& job = *live[unit];
      if (Interrupted()) {
        NotStarted(job);
      } else {
        JobRunner(job, options, keys, console, unit).Run();
      }
      console.bar().Complete(unit);
      if (job.status != 0) {
        console.Error(job.input.path.native() + ": " + job.message);
        job.reported = true;
      }
    }
  };
  const std::size_t threads = std::min<std::size_t>(std::max(1u, options.parallel), live.size());
  std::vector<std::thread> pool;
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& thread : pool) thread.join();
  console.bar().End();
}

}  // namespace skarnel::cli
