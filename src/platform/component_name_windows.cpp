#include "platform/files.hpp"

namespace skarnel::platform {

// Windows names are UTF-16 already.
std::optional<std::u16string> ComponentName(const std::filesystem::path& name) {
  const std::wstring& native = name.native();
  return std::u16string(native.begin(), native.end());
}

}  // namespace skarnel::platform
