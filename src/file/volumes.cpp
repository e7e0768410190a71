/*
 * Packs a volume's record into 16 salt bytes, reads it back, and builds the names of volumes.
 * SaltNoteOf and VolumeOfSalt mirror each other: the identity in bytes 0 to 7, the masked numbers
 * in 8 to 11 and the check in 12 to 15, low byte first. A change to one layout needs the same
 * change in the other.
 */
#include "file/volumes.hpp"

#include <algorithm>
#include <random>

namespace skarnel::file {
namespace {

// The check: FNV-1a over the identity and the two numbers.
std::uint32_t Check(std::uint64_t set, std::uint16_t index, std::uint16_t count) {
  std::uint32_t hash = 2166136261u;
  const auto mix = [&](std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) hash = (hash ^ ((value >> (8 * i)) & 0xFF)) * 16777619u;
  };
  mix(set, 8);
  mix(index, 2);
  mix(count, 2);
  return hash;
}

}  // namespace

std::array<std::uint8_t, kVolumeRecordLength> SaltNoteOf(const VolumeRecord& volume) {
  const auto index = static_cast<std::uint16_t>(volume.index);
  const auto count = static_cast<std::uint16_t>(volume.count);
  // Index in the low half, count in the high: volume 2 of 5 is 0x00050002 before the identity's
  // low 32 bits mask it.
  const std::uint32_t masked = (index | std::uint32_t{count} << 16) ^ std::uint32_t(volume.set);
  const std::uint32_t check = Check(volume.set, index, count);
  std::array<std::uint8_t, kVolumeRecordLength> note{};
  for (int i = 0; i < 8; ++i) note[i] = static_cast<std::uint8_t>(volume.set >> (8 * i));
  for (int i = 0; i < 4; ++i) note[8 + i] = static_cast<std::uint8_t>(masked >> (8 * i));
  for (int i = 0; i < 4; ++i) note[12 + i] = static_cast<std::uint8_t>(check >> (8 * i));
  return note;
}

std::optional<VolumeRecord> VolumeOfSalt(std::span<const std::uint8_t> salt) {
  if (salt.size() < kVolumeRecordLength + 2) return std::nullopt;  // the trailer's two too
  std::uint64_t set = 0;
  std::uint32_t masked = 0, check = 0;
  for (int i = 0; i < 8; ++i) set |= std::uint64_t{salt[i]} << (8 * i);
  for (int i = 0; i < 4; ++i) masked |= std::uint32_t{salt[8 + i]} << (8 * i);
  for (int i = 0; i < 4; ++i) check |= std::uint32_t{salt[12 + i]} << (8 * i);
  const std::uint32_t numbers = masked ^ std::uint32_t(set);
  const auto index = static_cast<std::uint16_t>(numbers);
  const auto count = static_cast<std::uint16_t>(numbers >> 16);
  // Count 0 sets no upper limit on the index; otherwise volume 3 of 2 is refused even when its
  // check matches.
  if (check != Check(set, index, count) || index < 1 || (count != 0 && index > count))
    return std::nullopt;
  return VolumeRecord{set, index, count};
}

std::uint64_t NewSetIdentity() {
  std::random_device random;
  return std::uint64_t{random()} << 32 | random();
}

std::string VolumeNumber(std::uint32_t index, std::uint32_t count) {
  const std::size_t width = std::max<std::size_t>(3, std::to_string(count).size());
  std::string number = std::to_string(index);
  // The min keeps the unsigned subtraction from wrapping: volume 1000 of an unknown count has four
  // digits against a width of 3 and gets no zeros.
  return std::string(width - std::min(width, number.size()), '0') + number;
}

std::filesystem::path VolumeName(const std::filesystem::path::string_type& set, std::uint32_t index,
                                 std::uint32_t count) {
  namespace fs = std::filesystem;
  // The suffix goes through a path to become the platform's native string type.
  return fs::path(set + fs::path("." + VolumeNumber(index, count) + ".zqk").native());
}

}  // namespace skarnel::file
