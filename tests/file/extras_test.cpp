// The engine over native paths: EncryptFileTo and DecryptFileTo.
#include <gtest/gtest.h>

#include "file/file_ops.hpp"
#include "file_support.hpp"

namespace skarnel::file {
namespace {

using namespace testing;

class NativePaths : public ::testing::Test {
 protected:
  Integer Encrypt(const fs::path& source, const fs::path& output, ExistingOutput existing) {
    return EncryptFileTo(host.obj, source, output, u"txt", kKey, kPcc, existing);
  }
  Integer Decrypt(const fs::path& source, const fs::path& output, ExistingOutput existing,
                  fs::path* written = nullptr) {
    return DecryptFileTo(
        host.obj, source,
        [&](const String& extension) {
          stored_extension = extension;
          return output;
        },
        kKey, kPcc, existing, written);
  }

  ScratchDir dir;
  RecordingHost host;
  String stored_extension;
};

TEST_F(NativePaths, RoundTripUnderNamesTheHelpersWouldSplit) {
  Bytes content = LetterText(40000);
  fs::path source = dir / "a.b\\c.d";
  WriteBytes(source, content);
  EXPECT_EQ(Encrypt(source, dir / "enc", ExistingOutput::kRefuse), 0);
  std::vector<std::string> cursor;
  for (auto& e : host.events) {
    if (e[0] != 'p') cursor.push_back(e);
  }
  EXPECT_EQ(cursor, (std::vector<std::string>{"busy", "restore", "busy", "restore", "restore"}));
  EXPECT_EQ(std::vector<std::string>(host.events.end() - 4, host.events.end()),
            (std::vector<std::string>{"restore", "p0", "p0", "restore"}));

  fs::path written = "stale";
  EXPECT_EQ(Decrypt(dir / "enc", dir / "dec", ExistingOutput::kRefuse, &written), 0);
  EXPECT_EQ(written, dir / "dec");
  EXPECT_EQ(stored_extension, u"txt");
  EXPECT_EQ(ReadBytes(dir / "dec"), content);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"a.b\\c.d", "enc", "dec"}));
}

TEST_F(NativePaths, ExistingOutputIsRefusedOrReplaced) {
  WriteBytes(dir / "src", TextBytes("content"));
  WriteBytes(dir / "enc", TextBytes("earlier"));
  EXPECT_EQ(Encrypt(dir / "src", dir / "enc", ExistingOutput::kRefuse), 12);
  EXPECT_EQ(host.obj.KesmoReturnString, u"File error: File already exists (Error 12)");
  EXPECT_EQ(ReadBytes(dir / "enc"), TextBytes("earlier"));
  EXPECT_EQ(Encrypt(dir / "src", dir / "enc", ExistingOutput::kReplace), 0);

  fs::path written = "stale";
  EXPECT_EQ(Decrypt(dir / "enc", dir / "src", ExistingOutput::kRefuse, &written), 22);
  EXPECT_EQ(host.obj.KesmoReturnString, u"File error: File already exists (Error 22)");
  EXPECT_EQ(written, fs::path());
  WriteBytes(dir / "src", TextBytes("changed"));
  EXPECT_EQ(Decrypt(dir / "enc", dir / "src", ExistingOutput::kReplace), 0);
  EXPECT_EQ(ReadBytes(dir / "src"), TextBytes("content"));
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"enc", "src"}));
}

TEST_F(NativePaths, EmptyOutputNameWritesNothing) {
  WriteBytes(dir / "src", TextBytes("content"));
  ASSERT_EQ(Encrypt(dir / "src", dir / "enc", ExistingOutput::kRefuse), 0);
  fs::path written = "stale";
  EXPECT_EQ(Decrypt(dir / "enc", fs::path(), ExistingOutput::kRefuse, &written), 0);
  EXPECT_EQ(host.obj.KesmoReturnString, u"");
  EXPECT_EQ(written, fs::path());
  EXPECT_EQ(stored_extension, u"txt");
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"enc", "src"}));
}

TEST_F(NativePaths, MissingSourceIsAFileError) {
  EXPECT_EQ(Encrypt(dir / "missing", dir / "enc", ExistingOutput::kReplace), 12);
  EXPECT_EQ(host.obj.KesmoReturnString, u"File error: File not found (Error 12)");
  EXPECT_EQ(Decrypt(dir / "missing", dir / "dec", ExistingOutput::kReplace), 22);
  EXPECT_EQ(host.obj.ErrorDetail, u"File not found");
  EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace
}  // namespace skarnel::file
