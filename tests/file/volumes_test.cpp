#include "file/volumes.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace skarnel::file {
namespace {

// The salt a volume's record starts: the record, then random bytes and the trailer's two.
std::vector<std::uint8_t> SaltOf(const VolumeRecord& volume) {
  const auto note = SaltNoteOf(volume);
  std::vector<std::uint8_t> salt(note.begin(), note.end());
  salt.resize(note.size() + 17, 0x5A);
  return salt;
}

// A record reads back as written, a set of unknown count (0) included, and one whose numbers
// could not be a volume's does not.
TEST(VolumeRecords, ReadBackOnlyWhenTheyCanBeAVolume) {
  struct Case {
    VolumeRecord written;
    bool read;
  };
  const Case cases[] = {
      {{0x0123456789ABCDEF, 1, 3}, true},
      {{0x0123456789ABCDEF, 3, 3}, true},
      {{42, 1, 0}, true},
      {{42, 1000, 0}, true},
      {{42, 65535, 65535}, true},
      {{42, 4, 3}, false},
      {{42, 0, 3}, false},
      {{42, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.written.index) + " of " + std::to_string(c.written.count));
    const std::optional<VolumeRecord> read = VolumeOfSalt(SaltOf(c.written));
    ASSERT_EQ(read.has_value(), c.read);
    if (!read) continue;
    EXPECT_EQ(read->set, c.written.set);
    EXPECT_EQ(read->index, c.written.index);
    EXPECT_EQ(read->count, c.written.count);
  }
  // A changed byte fails the check; a salt too short holds no record.
  std::vector<std::uint8_t> salt = SaltOf({7, 2, 0});
  salt[9] ^= 1;
  EXPECT_FALSE(VolumeOfSalt(salt));
  EXPECT_FALSE(VolumeOfSalt(std::vector<std::uint8_t>(kVolumeRecordLength + 1)));
}

// The number in a name takes the count's width, three digits at least; a set of unknown count
// widens only past 999, as its last volume's own count would.
TEST(VolumeRecords, NamesNumberEveryVolumeAsItsSetsCountDoes) {
  const auto name = [](const char* set, std::uint32_t index, std::uint32_t count) {
    return VolumeName(std::filesystem::path(set).native(), index, count);
  };
  EXPECT_EQ(name("big.bin", 1, 3), "big.bin.001.zqk");
  EXPECT_EQ(name("big.bin", 12, 1200), "big.bin.0012.zqk");
  EXPECT_EQ(name("stdin", 7, 0), "stdin.007.zqk");
  EXPECT_EQ(name("stdin", 1000, 0), name("stdin", 1000, 1000));
}

}  // namespace
}  // namespace skarnel::file
