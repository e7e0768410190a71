// Where the tool's lines go: results to standard output, notes and errors to standard error,
// each printed whole and clear of the progress bar. --quiet silences the notes only.
#pragma once

#include <string>

#include "files/progress.hpp"

namespace skarnel::cli {

class Console {
 public:
  Console(bool quiet, ProgressBar& bar) : quiet_(quiet), bar_(bar) {}

  void Result(const std::string& line);
  void Note(const std::string& line);
  void Error(const std::string& line);

  ProgressBar& bar() { return bar_; }

 private:
  const bool quiet_;
  ProgressBar& bar_;
};

}  // namespace skarnel::cli
