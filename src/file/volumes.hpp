// The record a volume of a set carries at the start of its salt: the set's identity, the
// volume's number and the count. Every reader skips the salt, so a volume stays a standard
// encrypted file. Nothing in it can be told without the key: the number and the count are
// masked with the identity, which is random, and a check of four bytes tells a record from
// the random salt of any other file (one salt in 2^32 passes for one).
//
// A set written from a stream, whose count is not known until it ends, records the count 0
// ("not known") in every volume but its last, whose count is its own number: a reader given
// the first volume follows the numbers up to the volume that says it is the last.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace skarnel::file {

struct VolumeRecord {
  std::uint64_t set = 0;
  std::uint32_t index = 0;  // from 1
  std::uint32_t count = 0;  // 1 to 65535; 0: not known when the volume was written
};

inline constexpr std::size_t kVolumeRecordLength = 16;

std::array<std::uint8_t, kVolumeRecordLength> SaltNoteOf(const VolumeRecord& volume);
// The record at the start of `salt` (its bytes after the length), if it holds one.
std::optional<VolumeRecord> VolumeOfSalt(std::span<const std::uint8_t> salt);

// A new set's identity, at random.
std::uint64_t NewSetIdentity();

// The number in the name of volume `index` of `count` (0: not known): three digits, more for
// a set of over 999 (or for a volume past 999 of a set whose count is not known).
std::string VolumeNumber(std::uint32_t index, std::uint32_t count);
// NAME.001.zqk for the first volume of the set NAME.
std::filesystem::path VolumeName(const std::filesystem::path::string_type& set, std::uint32_t index,
                                 std::uint32_t count);

}  // namespace skarnel::file
