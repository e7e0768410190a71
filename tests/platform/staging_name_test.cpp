#include "platform/staging_name.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "platform/files.hpp"

namespace skarnel::platform {
namespace {

namespace fs = std::filesystem;

// Staged files' names are fresh each time and recognised by their last part alone, in the
// characters of either system's names; nothing else passes for one.
TEST(StagingNames, FreshNamesAreRecognisedAndNothingElse) {
  const fs::path a = StagingName();
  const fs::path b = StagingName();
  EXPECT_NE(a, b);
  for (const fs::path& made : {a, b}) {
    EXPECT_TRUE(
        std::regex_match(made.string(), std::regex(R"(\.skarnel-[0-9]+-[0-9a-f]{16}\.tmp)")))
        << made;
    EXPECT_TRUE(IsStagingName(made));
    EXPECT_TRUE(IsStagingName(fs::path(u8"Gr\u00fc\u00dfe") / "out" / made));
    EXPECT_FALSE(IsStagingName(made / "inner"));
  }
  const std::pair<const char*, bool> cases[] = {
      {".skarnel-12-00ff.tmp", true},
      {".skarnel-.tmp", true},
      {"report.tmp", false},
      {".skarnel-key", false},
      {"skarnel-12-00ff.tmp", false},
      {".Skarnel-12-00ff.TMP", false},
      {".skarnel-12-00ff.tmp.zqk", false},
      {"", false},
  };
  for (const auto& [name, staged] : cases) EXPECT_EQ(IsStagingName(name), staged) << name;
}

}  // namespace
}  // namespace skarnel::platform
