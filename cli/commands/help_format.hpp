// Help pages wrapped to the terminal's width: descriptions, option texts and footers break
// between words, and a continued line keeps the indent of the line it continues.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace CLI {
class Formatter;
}

namespace skarnel::cli {

// The width of standard output when it is a terminal, else $COLUMNS, else 80.
std::size_t HelpWidth();
// Each line of `text` broken to at most `width` columns where it has blanks.
std::string Wrap(const std::string& text, std::size_t width);
std::shared_ptr<CLI::Formatter> WrappingFormatter(std::size_t width);

}  // namespace skarnel::cli
