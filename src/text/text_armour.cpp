#include "skarnel/text_armour.hpp"

#include <optional>
#include <vector>

#include "text/armour.hpp"

namespace skarnel {
namespace {

constexpr std::u16string_view kHeaderLine = u"--- BEGIN KESMO MESSAGE ---";
constexpr std::u16string_view kEndLine = u"--- END OF MESSAGE ---";
constexpr std::u16string_view kQuoteSet = u"> \t";
constexpr std::u16string_view kCrLf = u"\r\n";

// A line without its line end, split into the quote prefix and what follows.
struct Line {
  std::u16string_view prefix;
  std::u16string_view rest;
};

std::u16string_view WithoutTrailingBlanks(std::u16string_view line) {
  const std::size_t end = line.find_last_not_of(u" \t\r");
  return end == std::u16string_view::npos ? std::u16string_view() : line.substr(0, end + 1);
}

std::vector<Line> Lines(std::u16string_view text) {
  std::vector<Line> lines;
  for (std::size_t start = 0;;) {
    const std::size_t lf = text.find(u'\n', start);
    std::u16string_view line = text.substr(start, lf == text.npos ? text.npos : lf - start);
    if (line.ends_with(u'\r')) line.remove_suffix(1);
    const std::size_t body = std::min(line.find_first_not_of(kQuoteSet), line.size());
    lines.push_back({line.substr(0, body), line.substr(body)});
    if (lf == text.npos) return lines;
    start = lf + 1;
  }
}

std::optional<std::size_t> Find(const std::vector<Line>& lines, std::size_t from,
                                std::u16string_view wanted) {
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (WithoutTrailingBlanks(lines[i].rest) == wanted) return i;
  }
  return std::nullopt;
}

// `line` without the message's quote prefix: as much of the prefix as the line holds.
std::u16string_view Unquoted(const Line& line, std::u16string_view prefix) {
  std::size_t keep = 0;
  while (keep < line.prefix.size() && keep < prefix.size() && line.prefix[keep] == prefix[keep]) {
    ++keep;
  }
  const std::size_t whole = line.prefix.size() + line.rest.size();
  std::u16string_view all(line.prefix.data(), whole);
  return all.substr(keep);
}

}  // namespace

String ArmourMessage(std::u16string_view body) {
  String out;
  out.append(kHeaderLine).append(kCrLf).append(text::kArmourVersionLine);
  out.append(body);
  out.append(kCrLf).append(kEndLine).append(kCrLf);
  return out;
}

String FindArmouredMessage(std::u16string_view pasted) {
  const auto lines = Lines(pasted);
  const auto header = Find(lines, 0, kHeaderLine);
  const auto end = Find(lines, header ? *header + 1 : 0, kEndLine);
  if (!header && !end) return String(pasted);
  const std::size_t first = header ? *header : 0;
  const std::size_t last = end ? *end : lines.size() - 1;
  const std::u16string_view prefix = lines[header ? *header : *end].prefix;
  String out;
  for (std::size_t i = first; i <= last; ++i) {
    if (i > first) out.append(kCrLf);
    const std::u16string_view line = Unquoted(lines[i], prefix);
    out.append(i == first || i == last ? WithoutTrailingBlanks(line) : line);
  }
  return out;
}

String ArmouredBody(std::u16string_view armoured) {
  const std::u16string_view v = text::TrimmedView(armoured);
  const std::size_t before = text::kArmourHeader.size() + text::kArmourVersionLine.size();
  return String(v.substr(before, v.size() - before - text::kArmourFooter.size()));
}

}  // namespace skarnel
