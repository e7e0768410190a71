// The staged file's pieces, the same on every system: small ones held back and written
// together, the system's own WriteStaged writing them to the file.
#include "platform/files.hpp"
#include "platform/wipe.hpp"

namespace skarnel::platform {

void StagedFile::Append(std::span<const std::uint8_t> bytes) {
  // Pieces are held back up to this much, so that a small file goes out in one write.
  constexpr std::size_t kHeldBack = std::size_t{64} << 10;
  if (held_.size() + bytes.size() <= kHeldBack) {
    if (held_.empty()) held_.reserve(kHeldBack);
    held_.insert(held_.end(), bytes.begin(), bytes.end());
    return;
  }
  WriteOut();
  WriteStaged(bytes);
}

// The bytes held back may be a key's (a key file) or plaintext: wiped before they go.
void StagedFile::WriteOut() {
  if (held_.empty()) return;
  WriteStaged(held_);
  WipeHeld();
}

void StagedFile::WipeHeld() {
  SecureWipe(held_.data(), held_.size());
  held_ = {};  // a finished file may wait a while for its commit
}

void StagedFile::KeepAttributes(const FileAttributes& source) {
  source_ = source;
}

}  // namespace skarnel::platform
