// Names and texts as the tool prints them: nothing that a terminal takes as a control, and
// nothing lost: a quoted name reads back in bash as the name itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "terminal/json.hpp"
#include "terminal/utf8.hpp"

namespace skarnel::cli {
namespace {

// What bash makes of `quoted` as a word.
std::string ReadBackByShell(const std::string& quoted) {
  char script[] = "/tmp/skarnel-quoted-XXXXXX";
  const int fd = ::mkstemp(script);
  const std::string text = "printf %s " + quoted + "\n";
  EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
  std::FILE* shell = ::popen(("bash " + std::string(script)).c_str(), "r");
  std::string out;
  char buffer[256];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, shell)) > 0;) out.append(buffer, n);
  ::pclose(shell);
  ::unlink(script);
  return out;
}

TEST(ShownName, QuotesOnlyWhatATerminalWouldTakeAndReadsBackAsTheName) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"na\xC3\xAFve.txt", "na\xC3\xAFve.txt"},
      {"a\nb.txt", "'a'$'\\n''b.txt'"},
      {"esc\x1b]0;title\a\x1b[2J.txt", "'esc'$'\\033'']0;title'$'\\a\\033''[2J.txt'"},
      {"it's\x7f", "'it'\\''s'$'\\177'"},
      {"\xC2\x9B"
       "2J",
       "$'\\302\\233''2J'"},  // the one-character CSI
      {"bad\xFF\xC3", "'bad'$'\\377\\303'"},
      {"\xED\xA0\x80 \xC0\xAF", "$'\\355\\240\\200'' '$'\\300\\257'"},  // surrogate, overlong
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownName(c.name), c.shown);
    if (c.shown != c.name) {
      EXPECT_EQ(ReadBackByShell(c.shown), c.name) << c.shown;
    }
  }
}

TEST(ShownName, JsonEscapesTheSameControlsAndReplacesOnlyBadBytes) {
  EXPECT_EQ(JsonString("a\"\\\n\x7f\xC2\x9B"), "\"a\\\"\\\\\\u000a\\u007f\\u009b\"");
  EXPECT_EQ(JsonString("\xFF\xC3\xA9"), "\"\xEF\xBF\xBD\xC3\xA9\"");
  EXPECT_EQ(Printable(u"a\x1b\x9b"), "a\\x1B\\x9B");
}

}  // namespace
}  // namespace skarnel::cli
