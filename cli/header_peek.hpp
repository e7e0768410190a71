// The extension stored in an encrypted file, read ahead of the decryption so that a run can
// name every output before it starts: the header is decrypted in memory with the run's
// keys, exactly as the decryption will decrypt it.
#pragma once

#include <filesystem>
#include <optional>

#include "key_input.hpp"
#include "skarnel/types.hpp"

namespace skarnel::cli {

// Nothing when the header holds no extension the decryption could accept (a file too short
// for its salt, no terminator within the header's reach, a "."): that file cannot decrypt.
std::optional<String> PeekStoredExtension(const std::filesystem::path& file, const Keys& keys);

}  // namespace skarnel::cli
