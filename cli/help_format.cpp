/*
 * Supplies the CLI library with a formatter that passes its help texts through Wrap, which breaks
 * them line by line through WrapLine. HelpWidth picks the total width; option and subcommand texts
 * get what is left of it beside the name column.
 */
#include "help_format.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <CLI/CLI.hpp>

namespace skarnel::cli {
namespace {

constexpr std::size_t kOptionColumn = 30;
// Must stay above kOptionColumn: the formatter subtracts that column from the width in unsigned
// arithmetic. At 50, descriptions still have 20 columns.
constexpr std::size_t kNarrowest = 50;

// Fills lines greedily. At width 10, "  aa bbb cccc" becomes "  aa bbb" and "  cccc", since adding
// the last word would need 13 columns.
std::string WrapLine(const std::string& line, std::size_t width) {
  const std::size_t indent = line.find_first_not_of(' ');
  if (indent == std::string::npos || line.size() <= width) return line;
  std::string out, current = line.substr(0, indent);
  std::size_t at = indent;
  while (at < line.size()) {
    std::size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(at, end - at);
    // A line holding just its indent takes the next word whatever its length, so an overlong word
    // stays whole and no blank line precedes it.
    const bool fresh = current.size() == indent;
    if (!fresh && current.size() + 1 + word.size() > width) {
      out += current + "\n";
      current = std::string(indent, ' ');
    }
    if (current.size() > indent) current += ' ';
    current += word;
    at = end + 1;
  }
  return out + current;
}

class Wrapping : public CLI::Formatter {
 public:
  // The base class must use the same column that the overrides subtract, or wrapped texts would
  // not fit beside the names.
  explicit Wrapping(std::size_t width) : width_(width) { column_width(kOptionColumn); }

  std::string make_option_desc(const CLI::Option* option) const override {
    return Wrap(CLI::Formatter::make_option_desc(option), width_ - kOptionColumn);
  }
  std::string make_subcommand(const CLI::App* sub) const override {
    std::stringstream out;
    CLI::detail::format_help(out, sub->get_display_name(true),
                             Wrap(sub->get_description(), width_ - kOptionColumn), kOptionColumn);
    return out.str();
  }
  std::string make_description(const CLI::App* app) const override {
    return Wrap(CLI::Formatter::make_description(app), width_);
  }
  std::string make_footer(const CLI::App* app) const override {
    return Wrap(CLI::Formatter::make_footer(app), width_);
  }

 private:
  std::size_t width_;
};

}  // namespace

std::size_t HelpWidth() {
  winsize size{};
  std::size_t width = 80;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    width = size.ws_col;
  } else if (const char* columns = std::getenv("COLUMNS")) {
    // Text that is not a number gives 0, which the lower bound below turns into 50.
    width = std::strtoul(columns, nullptr, 10);
  }
  return std::max(width, kNarrowest);
}

std::string Wrap(const std::string& text, std::size_t width) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out += WrapLine(text.substr(start, end - start), width);
    // Puts back just the newlines the text had: "a" gains none and "a\n" keeps its one.
    if (end < text.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

std::shared_ptr<CLI::Formatter> WrappingFormatter(std::size_t width) {
  return std::make_shared<Wrapping>(width);
}

}  // namespace skarnel::cli
