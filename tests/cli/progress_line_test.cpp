#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "files/progress.hpp"

namespace skarnel::cli {
namespace {

// The bar at 10% of a run named "bär", a result printed under it, then the run's end: in
// place with the terminal's escape, in place with spaces on a console without escapes, and
// on a line of its own off a terminal, never drawn again after the result.
TEST(ProgressLine, RedrawsInPlaceOrOnALineOfItsOwn) {
  const std::string line = "\r[###...........................]  10% b\u00e4r";
  const std::string blank = "\r" + std::string(line.size() - 2, ' ') + "\r";  // ä is 2 bytes
  const struct {
    std::optional<LineRedraw> terminal;
    std::string shown;
  } cases[] = {
      {LineRedraw::kEscapes, line + "\x1b[K\r\x1b[Kresult\n" + line + "\x1b[K\r\x1b[K"},
      {LineRedraw::kSpaces, line + blank + "result\n" + line + blank},
      {std::nullopt, line + "\nresult\n"},
  };
  for (const auto& c : cases) {
    ProgressBar bar(true, c.terminal);
    bar.Begin(1, "b\u00e4r");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // past the bar's first moment
    ::testing::internal::CaptureStderr();
    bar.Report(0, 10);
    bar.Print([] { std::fputs("result\n", stderr); });
    bar.End();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.shown);
  }
}

}  // namespace
}  // namespace skarnel::cli
