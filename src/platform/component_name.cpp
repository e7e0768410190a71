/*
 * Reads a file name's native bytes as UTF-8; ill-formed ones give no text.
 */
#include "platform/errors.hpp"
#include "platform/files.hpp"

namespace skarnel::platform {

std::optional<std::u16string> ComponentName(const std::filesystem::path& name) {
  std::u16string text;
  if (!TextFromUtf8(name.native(), text)) return std::nullopt;
  return text;
}

}  // namespace skarnel::platform
