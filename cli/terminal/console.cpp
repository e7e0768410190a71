/*
 * Prints each line through ProgressBar::Print, which takes the bar away first and puts it back
 * afterwards.
 */
#include "terminal/console.hpp"

#include <cstdio>

namespace skarnel::cli {

void Console::Result(const std::string& line) {
  bar_.Print([&] {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    // Flushed here so that the line is out before the bar returns.
    std::fflush(stdout);
  });
}

void Console::Note(const std::string& line) {
  if (!quiet_) Error(line);
}

void Console::Error(const std::string& line) {
  bar_.Print([&] {
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
  });
}

}  // namespace skarnel::cli
