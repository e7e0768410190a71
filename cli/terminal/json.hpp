// One JSON object a line, for --json: fields in the order they are added.
#pragma once

#include <string>
#include <string_view>

namespace skarnel::cli {

class JsonLine {
 public:
  JsonLine& Add(std::string_view name, std::string_view text);
  JsonLine& Add(std::string_view name, const char* text) {
    return Add(name, std::string_view(text));
  }
  JsonLine& Add(std::string_view name, long long number);
  JsonLine& Add(std::string_view name, int number) {
    return Add(name, static_cast<long long>(number));
  }
  JsonLine& Add(std::string_view name, double number);
  JsonLine& Add(std::string_view name, bool flag);
  std::string Text() const { return out_ + "}"; }

 private:
  void Name(std::string_view name);
  std::string out_ = "{";
};

// `text` as a JSON string, quotes included: control characters escaped, and bytes that are
// not UTF-8 become U+FFFD.
std::string JsonString(std::string_view text);

}  // namespace skarnel::cli
