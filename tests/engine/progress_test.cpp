// The progress bands in docs/design.md are those the passes report in.
#include "engine/progress.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace skarnel::engine {
namespace {

TEST(ProgressBands, MatchTheTableOfTheDocs) {
#ifdef _WIN32
  GTEST_SKIP() << "the source tree is not at hand";
#endif
  struct Named {
    const char* name;
    ProgressBand band;
  };
  const Named bands[] = {
      {"kCounting", progress::kCounting},
      {"kCountedChecksum", progress::kCountedChecksum},
      {"kCoding", progress::kCoding},
      {"kEncrypting", progress::kEncrypting},
      {"kDecrypting", progress::kDecrypting},
      {"kDecoding", progress::kDecoding},
      {"kDecodedChecksum", progress::kDecodedChecksum},
  };
  std::ifstream doc(SKARNEL_DOCS_DIR "/design.md");
  ASSERT_TRUE(doc) << SKARNEL_DOCS_DIR;
  std::ostringstream text;
  text << doc.rdbuf();
  const std::string all = text.str();
  for (const Named& n : bands) {
    SCOPED_TRACE(n.name);
    // The closing backtick makes the whole name match, so a longer name that merely begins with
    // this one is passed over.
    const std::size_t row = all.find(std::string("| `") + n.name + "`");
    ASSERT_NE(row, std::string::npos);
    // | `name` | pass | start | width | reports |
    std::istringstream cells(all.substr(row, all.find('\n', row) - row));
    std::string cell;
    // Three reads up to a bar drop the empty text before the first bar, the name and the pass,
    // leaving the stream at the start cell.
    for (int skipped = 0; skipped < 3; ++skipped) std::getline(cells, cell, '|');
    double start = 0, width = 0;
    char bar = 0;
    // Extraction skips the blanks around the numbers, and bar takes the separator between them.
    cells >> start >> bar >> width;
    // Compared exactly, without a tolerance, so the table must hold numbers that parse to the
    // band's very values.
    EXPECT_EQ(start, n.band.Start());
    EXPECT_EQ(width, n.band.width);
    EXPECT_EQ(n.band.At(0), n.band.Start());
  }
}

}  // namespace
}  // namespace skarnel::engine
