/*
 * Checks which hint a status gets, if any. StatusHint goes by the code and, for a file error, by
 * the message too; FileStatusHint also weighs the file's length and whether it was found cut
 * short.
 */
#include <gtest/gtest.h>

#include "skarnel/status.hpp"

namespace skarnel {
namespace {

TEST(StatusHint, FileErrorIsAWrongKeyOnlyWhenTheDecodingFailed) {
  EXPECT_EQ(StatusHint(status::kDecryptFileError, u"File error: Subscript out of range (Error 22)"),
            "wrong key or PCC, or the file is damaged");
  EXPECT_EQ(StatusHint(status::kDecryptFileError, u"File error: Overflow (Error 22)"),
            "wrong key or PCC, or the file is damaged");
  // Code and error number match the cases above, so the description alone decides: a full disk
  // says nothing about the key.
  EXPECT_EQ(
      StatusHint(status::kDecryptFileError, u"File error: No space left on device (Error 22)"),
      std::nullopt);
  EXPECT_EQ(StatusHint(status::kFileRefused), "wrong key or PCC, or the file is damaged");
  EXPECT_EQ(StatusHint(status::kTextRefused), "wrong key or PCC, or the message is damaged");
  EXPECT_EQ(StatusHint(status::kOk), std::nullopt);
}

TEST(StatusHint, FileTooShortToBeEncryptedEndedEarly) {
  const String message = u"File error: Subscript out of range (Error 22)";
  EXPECT_EQ(FileStatusHint(status::kDecryptFileError, message, 29),
            "the file ends too early (truncated); the key may be right");
  // One byte below the smallest size still counts as truncated; the smallest size itself, next,
  // gets the ordinary hint.
  EXPECT_EQ(FileStatusHint(status::kFileRefused, u"", kSmallestEncryptedFile - 1),
            "the file ends too early (truncated); the key may be right");
  EXPECT_EQ(FileStatusHint(status::kDecryptFileError, message, kSmallestEncryptedFile),
            "wrong key or PCC, or the file is damaged");
  // Three bytes are too few as well, but a version status keeps its own hint.
  EXPECT_EQ(FileStatusHint(status::kFileVersion, u"", 3), StatusHint(status::kFileVersion));
  // A file whose own lengths show it cut short, as FileEndsEarly finds it.
  EXPECT_EQ(FileStatusHint(status::kFileRefused, u"", 100000, true),
            "the file ends too early (truncated); the key may be right");
  // The cut-short flag does not override a checksum status either.
  EXPECT_EQ(FileStatusHint(status::kChecksum, u"", 100000, true), StatusHint(status::kChecksum));
}

}  // namespace
}  // namespace skarnel
