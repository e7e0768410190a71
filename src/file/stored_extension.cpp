// ReadStoredExtension: the header of an encrypted file decrypted apart from its decryption,
// on a cipher of its own, exactly as the decryption decrypts it.
#include "cipher/cipher_state.hpp"
#include "file/file_ops.hpp"
#include "file/file_source.hpp"
#include "file/format.hpp"

namespace skarnel::file {

std::optional<String> ReadStoredExtension(const std::filesystem::path& file,
                                          std::u16string_view key, std::u16string_view pcc,
                                          std::optional<VolumeRecord>* volume) {
  cipher::CipherState cipher;
  std::optional<String> extension;
  try {
    FileSource source{FileInput(file)};
    if (auto header = DecryptHeader(cipher, source, key, pcc)) {
      extension = std::move(header->extension);
      if (volume) *volume = VolumeOfSalt(header->salt);
    }
  } catch (...) {
    // A file that cannot be read or whose header runs off cannot decrypt either.
  }
  cipher.Wipe();
  return extension;
}

}  // namespace skarnel::file
