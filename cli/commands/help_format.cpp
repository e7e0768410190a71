#include "commands/help_format.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <regex>

#include <CLI/CLI.hpp>

#include "terminal/system.hpp"

namespace skarnel::cli {
namespace {

constexpr std::size_t kOptionColumn = 30;
constexpr std::size_t kNarrowest = 50;

std::string WrapLine(const std::string& line, std::size_t width) {
  const std::size_t indent = line.find_first_not_of(' ');
  if (indent == std::string::npos || line.size() <= width) return line;
  std::string out, current = line.substr(0, indent);
  std::size_t at = indent;
  while (at < line.size()) {
    std::size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(at, end - at);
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

// How well a line ends before the blank at `i` of `text`: 3 after ";", 2 after a comma that
// an "or" or "and" follows, 1 after any other comma, else 0.
int PhraseEnd(const std::string& text, std::size_t i) {
  if (text[i] != ' ') return 0;
  if (text[i - 1] == ';') return 3;
  if (text[i - 1] != ',') return 0;
  const std::string_view next = std::string_view(text).substr(i + 1);
  return next.starts_with("or ") || next.starts_with("and ") ? 2 : 1;
}

// `text` cut into lines of at most `width` columns: at the best end of a phrase past the
// first third of the line, else between words.
std::vector<std::string> Phrases(std::string text, std::size_t width) {
  std::vector<std::string> lines;
  while (text.size() > width) {
    std::size_t cut = std::string::npos;
    int best = 0;
    for (std::size_t i = width; i > width / 3; --i) {
      if (const int end = PhraseEnd(text, i); end > best) {
        best = end;
        cut = i;
      }
    }
    if (cut == std::string::npos) cut = text.rfind(' ', width);
    if (cut == std::string::npos || cut == 0) cut = text.find(' ', width);
    if (cut == std::string::npos) break;  // one word longer than the line
    lines.push_back(text.substr(0, cut));
    text.erase(0, cut + 1);
  }
  lines.push_back(text);
  return lines;
}

// A footer's line, cut at phrases. An indented term and its description, two blanks or more
// apart ("   0  everything succeeded"), continues under its description; where the term
// leaves too little room, the description goes on the lines after it, indented a little
// further. Any other line wraps between words.
std::string WrapEntry(const std::string& line, std::size_t width) {
  static const std::regex kEntry("^( +\\S(?:.*?\\S)?)( {2,})(\\S.*)$");
  std::smatch m;
  if (line.size() <= width || !std::regex_match(line, m, kEntry)) return WrapLine(line, width);
  std::string out = WrapLine(m[1], width);
  std::size_t column = m[1].length() + m[2].str().size();
  if (column + 20 > width) {
    column = line.find_first_not_of(' ') + 4;
    out += "\n" + std::string(column, ' ');
  } else {
    out += m[2].str();
  }
  const std::vector<std::string> lines = Phrases(m[3], width - column);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "\n" + std::string(column, ' ');
    out += lines[i];
  }
  return out;
}

// Each line of `text` through `wrap`.
std::string EachLine(const std::string& text, std::size_t width,
                     std::string (*wrap)(const std::string&, std::size_t)) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out += wrap(text.substr(start, end - start), width);
    if (end < text.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

class Wrapping : public CLI::Formatter {
 public:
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
  // "FILE..." as in the usage line, not "FILE TEXT ...".
  std::string make_option_opts(const CLI::Option* option) const override {
    if (!option->nonpositional() && option->get_type_name().empty()) {
      return std::string(option->get_expected_max() > 1 ? "..." : "") +
             (option->get_required() ? " REQUIRED" : "");
    }
    return CLI::Formatter::make_option_opts(option);
  }
  std::string make_footer(const CLI::App* app) const override {
    return EachLine(CLI::Formatter::make_footer(app), width_, WrapEntry);
  }

 private:
  std::size_t width_;
};

}  // namespace

std::size_t HelpWidth() {
  std::size_t width = 80;
  if (const std::size_t columns = TerminalColumns(); columns > 0) {
    width = columns;
  } else if (const char* columns = std::getenv("COLUMNS")) {
    width = std::strtoul(columns, nullptr, 10);
  }
  return std::max(width, kNarrowest);
}

std::string Wrap(const std::string& text, std::size_t width) {
  return EachLine(text, width, WrapLine);
}

std::shared_ptr<CLI::Formatter> WrappingFormatter(std::size_t width) {
  return std::make_shared<Wrapping>(width);
}

}  // namespace skarnel::cli
