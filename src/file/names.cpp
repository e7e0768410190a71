#include "file/names.hpp"

#include "platform/checked.hpp"
#include "platform/codepage.hpp"
#include "platform/files.hpp"

namespace skarnel::file {
namespace {

// 1-based position of the last `separator` in `name`, 0 when there is none. The scan's
// 16-bit position runs to one past the end, so names of 32767 characters or more overflow.
Integer LastPosition(const String& name, char16_t separator) {
  platform::ToInteger(static_cast<std::int64_t>(name.size()) + 1);
  std::size_t i = name.rfind(separator);
  return i == String::npos ? Integer{0} : static_cast<Integer>(i + 1);
}

}  // namespace

Boolean FileExist(const String& filename) {
  try {
    platform::FileLength(platform::NativeName(filename));
    return kTrue;
  } catch (...) {
    return kFalse;
  }
}

String GetFileExt(const String& name) {
  Integer p = LastPosition(name, u'.');
  if (p == 0 || p == static_cast<Integer>(name.size())) return String();
  return platform::ToLower(std::u16string_view(name).substr(p));
}

String GetFilePath(const String& name) {
  Integer p = LastPosition(name, u'\\');
  return p >= 2 ? name.substr(0, p) : String();
}

String CutFileExt(const String& name) {
  Integer p = LastPosition(name, u'.');
  return p == 0 ? name : name.substr(0, p - 1);
}

String CutFilePath(const String& name) {
  Integer p = LastPosition(name, u'\\');
  return p == 0 ? name : name.substr(p);
}

}  // namespace skarnel::file
