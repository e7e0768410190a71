#include "json.hpp"

#include <cmath>
#include <cstdio>

#include "utf8.hpp"

namespace skarnel::cli {

std::string JsonString(std::string_view text) {
  std::u16string wide;
  std::string utf8;
  if (TextFromUtf8(text, wide)) {
    utf8 = text;
  } else {
    for (unsigned char c : text) utf8 += c < 0x80 ? std::string(1, char(c)) : "\xEF\xBF\xBD";
  }
  std::string out = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void JsonLine::Name(std::string_view name) {
  // out_ starts as the opening brace alone, so a size above 1 means that a field is already there.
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
  // JSON has no way to write infinity or NaN as a number.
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
