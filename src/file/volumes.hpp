// The record a volume of a set carries at the start of its salt: the set's identity, the
// volume's number and the count. Every reader skips the salt, so a volume stays a standard
// encrypted file. Nothing in it can be told without the key: the number and the count are
// masked with the identity, which is random, and a check of four bytes tells a record from
// the random salt of any other file (one salt in 2^32 passes for one).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace skarnel::file {

struct VolumeRecord {
  std::uint64_t set = 0;
  std::uint32_t index = 0;  // from 1
  std::uint32_t count = 0;  // 1 to 65535
};

inline constexpr std::size_t kVolumeRecordLength = 16;

std::array<std::uint8_t, kVolumeRecordLength> SaltNoteOf(const VolumeRecord& volume);
// The record at the start of `salt` (its bytes after the length), if it holds one.
std::optional<VolumeRecord> VolumeOfSalt(std::span<const std::uint8_t> salt);

}  // namespace skarnel::file
