#include "skarnel/text_armour.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "text/armour.hpp"

namespace skarnel {
namespace {

constexpr std::u16string_view kHeaderLine = u"--- BEGIN KESMO MESSAGE ---";
constexpr std::u16string_view kEndLine = u"--- END OF MESSAGE ---";
constexpr std::string_view kQuoteSet = "> \t";
constexpr std::u16string_view kCrLf = u"\r\n";

using Bytes = std::vector<std::uint8_t>;

template <class Char>
using View = std::basic_string_view<Char>;

// The bytes of a UTF-8 text as characters.
std::string_view CharsOf(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Appends `part`, each character of it as one element of `out` (a String or bytes).
template <class Out, class Char>
void Append(Out& out, View<Char> part) {
  out.insert(out.end(), part.begin(), part.end());
}

// A line without its line end, split into the quote prefix and what follows, and where the
// next line starts (npos after the last line).
template <class Char>
struct Line {
  View<Char> prefix;
  View<Char> rest;
  std::size_t next;
};

template <class Char>
Line<Char> LineAt(View<Char> text, std::size_t start) {
  const std::size_t lf = text.find(Char('\n'), start);
  View<Char> line = text.substr(start, lf == text.npos ? text.npos : lf - start);
  if (!line.empty() && line.back() == Char('\r')) line.remove_suffix(1);
  std::size_t body = 0;
  while (body < line.size() && text::IsOneOf(line[body], kQuoteSet)) ++body;
  return {line.substr(0, body), line.substr(body), lf == text.npos ? text.npos : lf + 1};
}

template <class Char>
View<Char> WithoutTrailingBlanks(View<Char> line) {
  while (!line.empty() && text::IsOneOf(line.back(), " \t\r")) line.remove_suffix(1);
  return line;
}

template <class Char>
bool Is(View<Char> line, std::u16string_view wanted) {
  return line.size() == wanted.size() && text::StartsWith(line, wanted);
}

// The start of the first line from the one at `from` on that is `wanted`.
template <class Char>
std::optional<std::size_t> Find(View<Char> text, std::size_t from, std::u16string_view wanted) {
  for (std::size_t start = from; start != text.npos;) {
    const Line<Char> line = LineAt(text, start);
    if (Is(WithoutTrailingBlanks(line.rest), wanted)) return start;
    start = line.next;
  }
  return std::nullopt;
}

// `line` without the message's quote prefix: as much of the prefix as the line holds.
template <class Char>
View<Char> Unquoted(const Line<Char>& line, View<Char> prefix) {
  std::size_t keep = 0;
  while (keep < line.prefix.size() && keep < prefix.size() && line.prefix[keep] == prefix[keep]) {
    ++keep;
  }
  View<Char> all(line.prefix.data(), line.prefix.size() + line.rest.size());
  return all.substr(keep);
}

template <class Out, class Char>
Out Armoured(View<Char> body) {
  Out out;
  out.reserve(kHeaderLine.size() + kCrLf.size() + text::kArmourVersionLine.size() + body.size() +
              kCrLf.size() + kEndLine.size() + kCrLf.size());
  Append(out, kHeaderLine);
  Append(out, kCrLf);
  Append(out, text::kArmourVersionLine);
  Append(out, body);
  Append(out, kCrLf);
  Append(out, kEndLine);
  Append(out, kCrLf);
  return out;
}

// The lines from the header (or the first line) to the end line (or the last line),
// unquoted and joined by CR LF; sized first, so that it is allocated once.
template <class Out, class Char>
Out Found(View<Char> pasted) {
  const auto header = Find(pasted, std::size_t{0}, kHeaderLine);
  const auto end = Find(pasted, header ? LineAt(pasted, *header).next : std::size_t{0}, kEndLine);
  if (!header && !end) return Out(pasted.begin(), pasted.end());
  const View<Char> prefix = LineAt(pasted, header ? *header : *end).prefix;
  auto for_each_piece = [&](auto&& put) {
    for (std::size_t start = header ? *header : 0;;) {
      const Line<Char> line = LineAt(pasted, start);
      const bool first = start == (header ? *header : 0);
      const bool last = end ? start == *end : line.next == pasted.npos;
      if (!first) put(View<Char>(), true);
      const View<Char> piece = Unquoted(line, prefix);
      put(first || last ? WithoutTrailingBlanks(piece) : piece, false);
      if (last) return;
      start = line.next;
    }
  };
  std::size_t size = 0;
  for_each_piece(
      [&](View<Char> piece, bool line_end) { size += line_end ? kCrLf.size() : piece.size(); });
  Out out;
  out.reserve(size);
  for_each_piece([&](View<Char> piece, bool line_end) {
    if (line_end) {
      Append(out, kCrLf);
    } else {
      Append(out, piece);
    }
  });
  return out;
}

template <class Out, class Char>
Out Body(View<Char> armoured) {
  const View<Char> v = text::TrimmedView(armoured);
  const std::size_t before = text::kArmourHeader.size() + text::kArmourVersionLine.size();
  const View<Char> body = v.substr(before, v.size() - before - text::kArmourFooter.size());
  return Out(body.begin(), body.end());
}

}  // namespace

String ArmourMessage(std::u16string_view body) {
  return Armoured<String>(body);
}
String FindArmouredMessage(std::u16string_view pasted) {
  return Found<String>(pasted);
}
String ArmouredBody(std::u16string_view armoured) {
  return Body<String>(armoured);
}

Bytes ArmourMessage(std::span<const std::uint8_t> body) {
  return Armoured<Bytes>(CharsOf(body));
}
Bytes FindArmouredMessage(std::span<const std::uint8_t> pasted) {
  return Found<Bytes>(CharsOf(pasted));
}
Bytes ArmouredBody(std::span<const std::uint8_t> armoured) {
  return Body<Bytes>(CharsOf(armoured));
}
Integer CheckKesmoText(std::span<const std::uint8_t> message) {
  return text::CheckKesmoText(CharsOf(message));
}

}  // namespace skarnel
