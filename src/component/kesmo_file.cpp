// The file entry operation: the key's test, then the file job under the component's own rules.
#include "component/file_entry.hpp"
#include "engine/status.hpp"
#include "keys/key_check.hpp"

namespace skarnel::component {

namespace status = engine::status;

String KesmoFile(detail::ObjectState& obj, const String& source, const String& target,
                 std::u16string_view key, std::u16string_view pcc) {
  String result;
  obj.ResetStatus();
  if (keys::IsValidKey(key) == kFalse) {
    obj.KesmoReturnValue = status::kKeyRefused;
  } else if (FileJob job = EntryJob::Plan(source, target); !job.planned()) {
    obj.KesmoReturnValue = job.planned().status;
  } else if (EntryJob::Run(job, obj, key, pcc)) {
    result = EntryJob::Output(job);
  }
  obj.SetReturnString();
  return obj.KesmoReturnValue != status::kOk ? source : result;
}

}  // namespace skarnel::component
