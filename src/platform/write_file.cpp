// A whole file written through a staged one, on either system.
#include "platform/files.hpp"

namespace skarnel::platform {

namespace fs = std::filesystem;

FileIdentity WriteFile(const fs::path& name, std::span<const std::span<const std::uint8_t>> pieces,
                       OnExisting existing) {
  StagedFile file(name, existing);
  for (auto piece : pieces) file.Append(piece);
  return file.Commit();
}

}  // namespace skarnel::platform
