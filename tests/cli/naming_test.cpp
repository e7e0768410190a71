// The tool over the table of tricky names that every host names and refuses alike.
#include "common/naming_cases.hpp"
#include "fixture.hpp"
#include "skarnel/status.hpp"
#include "skarnel/utf8.hpp"

namespace skarnel::cli_test {
namespace {

using naming_cases::Case;
using naming_cases::Kind;
using ::testing::HasSubstr;

class Naming : public CliTest {
 protected:
  void Make(const Case& c) const {
    const auto bytes = naming_cases::FileBytes(c, Key());
    Write(c.name, std::string(bytes.begin(), bytes.end()));
    if (c.taken && c.output != std::string(c.name)) Write(c.output, naming_cases::kTakenContent);
  }
  static String Key() {
    String key;
    TextFromUtf8(kKey, key);
    return key;
  }
  std::vector<std::uint8_t> Content(const Case& c) const {
    const std::string read = Read(c.output);
    std::vector<std::uint8_t> bytes(read.begin(), read.end());
    if (c.kind == Kind::kPlain) {
      String extension;
      EXPECT_EQ(clsDecryption().DecryptContent(bytes, extension, Key(), String()), 0);
    }
    return bytes;
  }
};

TEST_F(Naming, EveryTrickyNameIsNamedAndRefusedAsTheLibraryDoes) {
  for (const Case& c : naming_cases::kCases) {
    SCOPED_TRACE(c.name);
    Make(c);
    const std::string before = c.taken ? Read(c.output) : std::string();
    const Outcome run = Keyed({c.name});
    if (c.status != 0) {
      EXPECT_EQ(run.status, c.status);
      const std::string message = Utf8FromText(*StatusMessage(c.status));
      EXPECT_THAT(run.err, HasSubstr(message));
      if (!StatusHint(c.status)) {
        EXPECT_EQ(run.err, std::string(c.name) + ": " + message + "\n");
      }
      continue;
    }
    if (c.taken) {
      EXPECT_EQ(run.status, 73) << run.err;
      EXPECT_EQ(Read(c.output), before);
      continue;
    }
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr(std::string(c.name) + ": " +
                                   (c.kind == Kind::kPlain ? "encrypted" : "decrypted") + " to " +
                                   c.output));
    EXPECT_EQ(Content(c), naming_cases::PlainContent());
    EXPECT_TRUE(Exists(c.name));
  }
}

}  // namespace
}  // namespace skarnel::cli_test
