/*
 * Wraps a message body in fixed header, version and end lines, finds such a block inside a longer
 * text, and cuts the body out again. FindArmour normalises what it finds to CR LF line ends, and
 * BodyOf relies on that: it does not search for the lines but counts fixed lengths from both ends.
 */
#include "armour.hpp"

#include <optional>
#include <vector>

namespace skarnel::cli {
namespace {

constexpr char16_t kHeader[] = u"--- BEGIN KESMO MESSAGE ---";
constexpr char16_t kVersion[] = u"Version: KESMO v1.0.3";
constexpr char16_t kEnd[] = u"--- END OF MESSAGE ---";
constexpr char16_t kCrLf[] = u"\r\n";
// Header and version line with their CR LF before the body, CR LF and end line after it.
constexpr std::size_t kBeforeBody = 29 + 23;
// CR LF (2) and the end line (22). The final CR LF is not counted, because BodyOf trims it off
// first. Changing any of the armour lines means changing these sums.
constexpr std::size_t kAfterBody = 24;

std::vector<String> Lines(const String& text) {
  std::vector<String> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find(u'\n', start);
    // A text that ends in LF yields a last empty line, and an empty text yields one empty line, so
    // the result never is empty.
    lines.push_back(text.substr(start, lf == String::npos ? String::npos : lf - start));
    if (lf == String::npos) return lines;
    start = lf + 1;
  }
}

String WithoutLineEnd(String line) {
  while (!line.empty() && (line.back() == u'\r' || line.back() == u' ' || line.back() == u'\t')) {
    line.pop_back();
  }
  return line;
}

std::optional<std::size_t> FindLine(const std::vector<String>& lines, std::size_t from,
                                    const char16_t* wanted) {
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (WithoutLineEnd(lines[i]) == wanted) return i;
  }
  return std::nullopt;
}

}  // namespace

String ArmourMessage(const String& body) {
  String out;
  out.append(kHeader).append(kCrLf).append(kVersion).append(kCrLf);
  out.append(body);
  out.append(kCrLf).append(kEnd).append(kCrLf);
  return out;
}

String FindArmour(const String& text) {
  const auto lines = Lines(text);
  const auto header = FindLine(lines, 0, kHeader);
  // The search starts after the header, so an end line quoted before it is ignored. If one of the
  // two is missing, the block runs from the start or to the end of the text instead.
  const auto end = FindLine(lines, header ? *header + 1 : 0, kEnd);
  if (!header && !end) return text;
  const std::size_t first = header ? *header : 0;
  const std::size_t last = end ? *end : lines.size() - 1;
  String out;
  for (std::size_t i = first; i <= last; ++i) {
    if (i > first) out.append(kCrLf);
    String line = lines[i];
    // Takes off just the CR of the line end; spaces and tabs inside the block stay, as they may
    // belong to the body.
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    out.append(i == first || i == last ? WithoutLineEnd(line) : line);
  }
  return out;
}

String BodyOf(const String& armoured) {
  // Trimmed like CheckKesmoText does, so the pieces sit where it found them.
  const auto not_space = [](char16_t c) {
    return c != u' ' && c != u'\t' && c != u'\r' && c != u'\n';
  };
  std::size_t begin = 0, end = armoured.size();
  while (begin < end && !not_space(armoured[begin])) ++begin;
  while (end > begin && !not_space(armoured[end - 1])) --end;
  // For the body `AB`, ArmourMessage gives 80 characters, 78 after trimming, and 78 - 52 - 24 = 2.
  // Fewer than 76 trimmed characters would make the unsigned count wrap round, hence the need for
  // a message already found valid.
  return armoured.substr(begin + kBeforeBody, end - begin - kBeforeBody - kAfterBody);
}

}  // namespace skarnel::cli
