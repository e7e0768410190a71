/*
 * Drives one encryption or decryption from opening to final progress report, turning whatever is
 * thrown on the way into an outcome. The job's callbacks supply the input, take the output pieces
 * and store the result, with SealContent or OpenContent working between them. Storing waits for
 * their success, because pieces already streamed count for nothing until then.
 */
#include "file/jobs.hpp"

#include <exception>
#include <new>
#include <stdexcept>

#include "engine/status.hpp"
#include "platform/errors.hpp"
#include "platform/files.hpp"

namespace skarnel::file {
namespace {

namespace status = engine::status;

// The description of the exception being handled.
String CaughtDescription() {
  try {
    // Rethrows the current exception to sort it by type, so this may run only inside a catch
    // handler; elsewhere a bare throw terminates the program. The two memory cases must precede
    // std::exception, a base of both.
    throw;
  } catch (const RuntimeError& e) {
    return e.description();
  } catch (const std::bad_alloc&) {
    return u"Out of memory";
  } catch (const std::length_error&) {
    return u"Out of memory";
  } catch (const std::exception& e) {
    String text;
    platform::TextFromUtf8(e.what(), text);
    return text;
  } catch (...) {
    return String();
  }
}

}  // namespace

RunOutcome RunEncryption(engine::RunContext& run, const EncryptionJob& job, std::u16string_view key,
                         std::u16string_view pcc) {
  // An abort left over from an earlier run would otherwise end this one too.
  run.abort = kFalse;
  engine::Poll& poll = run.poll;
  RunOutcome outcome;
  try {
    String extension;
    std::unique_ptr<engine::ByteSource> content = job.open(extension);
    if (!SealContent(run, *content, extension, key, pcc, job.stream, job.salt_note)) {
      outcome.status = status::kEncodeAborted;
      outcome.ending = Ending::kAborted;
      poll.ReportProgress(0);
      poll.RestoreCursor();
      return outcome;
    }
    job.store();
    poll.ReportProgress(0);
    // Runs only after store has returned, so a store that throws leaves the source in place.
    if (job.after_store) job.after_store();
    poll.ReportProgress(0);
    poll.RestoreCursor();
    return outcome;
  } catch (...) {
    outcome.status = status::kEncryptFileError;
    outcome.detail = CaughtDescription();
    outcome.ending = Ending::kFailed;
    poll.RestoreCursor();
    poll.ReportProgress(0);
    return outcome;
  }
}

RunOutcome RunDecryption(engine::RunContext& run, const DecryptionJob& job, std::u16string_view key,
                         std::u16string_view pcc) {
  run.abort = kFalse;
  engine::Poll& poll = run.poll;
  RunOutcome outcome;
  try {
    std::unique_ptr<engine::ByteSource> source = job.open();
    String extension;
    Opened opened =
        OpenContent(run, *source, extension, key, pcc, job.sink, job.start, job.refused);
    if (opened == Opened::kRefused) {
      poll.ReportProgress(0);
      outcome.status = status::kFileRefused;
      outcome.ending = Ending::kRefused;
      poll.RestoreCursor();
      return outcome;
    }
    // The ending stays kCompleted; the status alone tells that nothing was stored.
    if (opened == Opened::kNotDecoded) outcome.status = status::kChecksum;
    if (opened == Opened::kContent) job.store(extension);
    poll.ReportProgress(0);
    // kAborted has no branch of its own: the flag is read here, and one raised as late as the
    // final report also replaces the status set above.
    if (poll.Aborted()) {
      outcome.status = status::kDecodeAborted;
      outcome.ending = Ending::kAborted;
    }
    poll.RestoreCursor();
    return outcome;
  } catch (...) {
    poll.ReportProgress(0);
    outcome.status = status::kDecryptFileError;
    outcome.detail = CaughtDescription();
    outcome.ending = Ending::kFailed;
    poll.RestoreCursor();
    return outcome;
  }
}

}  // namespace skarnel::file
