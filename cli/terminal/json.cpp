/*
 * Builds a JSON object as text: each Add writes the name through Name, then its value, and returns
 * the line so that calls can be chained. Strings, names included, go through JsonString.
 */
#include "terminal/json.hpp"

#include <cmath>
#include <cstdio>

#include "terminal/utf8.hpp"

namespace skarnel::cli {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  ForEachPiece(text, [&](const TextPiece& piece) {
    switch (piece.kind) {
      case TextPiece::kPlain:
        for (const char c : piece.bytes) {
          if (c == '"' || c == '\\') out += '\\';
          out += c;
        }
        break;
      case TextPiece::kControl: {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(piece.control));
        out += escaped;
        break;
      }
      case TextPiece::kInvalid:
        out += "\xEF\xBF\xBD";
        break;
    }
  });
  return out + "\"";
}

void JsonLine::Name(std::string_view name) {
  // The text starts as a lone brace, so a size above 1 means a field is already there and needs a
  // comma.
  if (out_.size() > 1) out_ += ',';
  out_ += JsonString(name);
  out_ += ':';
}

JsonLine& JsonLine::Add(std::string_view name, std::string_view text) {
  Name(name);
  out_ += JsonString(text);
  return *this;
}

JsonLine& JsonLine::Add(std::string_view name, long long number) {
  Name(name);
  out_ += std::to_string(number);
  return *this;
}

JsonLine& JsonLine::Add(std::string_view name, double number) {
  Name(name);
  // JSON has no NaN or infinity.
  if (!std::isfinite(number)) {
    out_ += "null";
    return *this;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", number);
  out_ += text;
  return *this;
}

JsonLine& JsonLine::Add(std::string_view name, bool flag) {
  Name(name);
  out_ += flag ? "true" : "false";
  return *this;
}

}  // namespace skarnel::cli
