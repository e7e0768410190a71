#include "file/jobs.hpp"

#include <exception>
#include <new>
#include <stdexcept>

#include "component/status.hpp"
#include "platform/errors.hpp"
#include "platform/files.hpp"

namespace skarnel::file {
namespace {

namespace status = component::status;

// The description of the exception being handled.
String CaughtDescription() {
  try {
    throw;
  } catch (const RuntimeError& e) {
    return e.description();
  } catch (const std::bad_alloc&) {
    return u"Out of memory";
  } catch (const std::length_error&) {
    return u"Out of memory";
  } catch (const std::exception& e) {
    String text;
    platform::FromUtf8(e.what(), text);
    return text;
  } catch (...) {
    return String();
  }
}

}  // namespace

Ending RunEncryption(detail::ObjectState& obj, const EncryptionJob& job, const String& key,
                     const String& pcc) {
  obj.AbortKesmoRun = kFalse;
  auto poll = obj.poll();
  try {
    String extension;
    std::unique_ptr<ByteSource> content = job.open(extension);
    if (!SealContent(obj, *content, extension, key, pcc, job.stream)) {
      obj.KesmoReturnValue = status::kEncodeAborted;
      poll.ReportProgress(0);
      poll.RestoreCursor();
      return Ending::kAborted;
    }
    job.store();
    poll.ReportProgress(0);
    if (job.after_store) job.after_store();
    poll.ReportProgress(0);
    poll.RestoreCursor();
    return Ending::kCompleted;
  } catch (...) {
    obj.KesmoReturnValue = status::kEncryptFileError;
    obj.ErrorDetail = CaughtDescription();
    poll.RestoreCursor();
    poll.ReportProgress(0);
    return Ending::kFailed;
  }
}

Ending RunDecryption(detail::ObjectState& obj, const DecryptionJob& job, const String& key,
                     const String& pcc) {
  obj.AbortKesmoRun = kFalse;
  auto poll = obj.poll();
  try {
    std::unique_ptr<ByteSource> source = job.open();
    String extension;
    Opened opened = OpenContent(obj, *source, extension, key, pcc, *job.sink);
    if (opened == Opened::kRefused) {
      poll.ReportProgress(0);
      obj.KesmoReturnValue = status::kFileRefused;
      poll.RestoreCursor();
      return Ending::kRefused;
    }
    if (opened == Opened::kContent) job.store(extension);
    poll.ReportProgress(0);
    bool aborted = poll.Aborted();
    if (aborted) obj.KesmoReturnValue = status::kDecodeAborted;
    poll.RestoreCursor();
    return aborted ? Ending::kAborted : Ending::kCompleted;
  } catch (...) {
    poll.ReportProgress(0);
    obj.KesmoReturnValue = status::kDecryptFileError;
    obj.ErrorDetail = CaughtDescription();
    poll.RestoreCursor();
    return Ending::kFailed;
  }
}

void SetReturnString(detail::ObjectState& obj) {
  component::SetReturnString(obj.KesmoReturnValue, obj.ErrorDetail, obj.KesmoReturnString);
}

}  // namespace skarnel::file
