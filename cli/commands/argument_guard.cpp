/*
 * Screens the raw argument list before any parsing. A first pass looks at each argument up to "--"
 * for a key in the open and throws without echoing it; only then is the first real word located
 * and judged, since the error for an unknown command does quote that word. A list that passes
 * comes back unchanged, except that a first word "help" is turned into a trailing "--help".
 */
#include "commands/argument_guard.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "commands/exit_status.hpp"
#include "terminal/file_status.hpp"
#include "terminal/utf8.hpp"

namespace skarnel::cli {
namespace {

// Options whose value is the next argument: the word after them is no command.
constexpr std::array<std::string_view, 11> kValueOptions{
    "--key-file", "--pcc-file", "-o",       "--output", "-i",           "--input",
    "-j",         "--jobs",     "--length", "--ext",    "--volume-size"};

bool GivesSecret(std::string_view arg) {
  for (std::string_view word : {"--key", "--password", "--passphrase"}) {
    // The index after the prefix is in range, because an argument equal to the prefix has already
    // matched. Requiring "=" there catches --key=abc but lets --key-file through.
    if (arg == word || (arg.starts_with(word) && arg[word.size()] == '=')) return true;
  }
  // Short options may carry their value glued on: -ksecret.
  return arg.size() >= 2 && arg[0] == '-' && (arg[1] == 'k' || arg[1] == 'p');
}

// Edit distance by insertions, deletions and substitutions, kept in one row of the usual table.
// Swapped neighbours cost two, so "kye" is 2 away from "key".
std::size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      // The next column needs the old value of this one, which the line above has just
      // overwritten.
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string Suggestion(std::string_view word) {
  std::string best;
  std::size_t best_distance = 3;  // more than two edits away is no likely typing error
  for (const auto& name : kCommandNames) {
    const std::size_t d = Distance(word, name);
    // Strictly less, so the earlier name wins a tie: "ecrypt" is 1 away from both "encrypt" and
    // "decrypt" and yields "encrypt".
    if (d < best_distance) {
      best = name;
      best_distance = d;
    }
  }
  if (!best.empty()) return "did you mean " + best + "?";
  std::string all;
  for (const auto& name : kCommandNames) all += (all.empty() ? "" : ", ") + name;
  return "the commands are " + all;
}

bool Exists(const std::string& path) {
  return !StatusOf(PathFromUtf8(path), true).error;
}

// The index of the first word that is neither an option nor an option's value.
std::size_t FirstWord(const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") return args.size();
    if (std::find(kValueOptions.begin(), kValueOptions.end(), arg) != kValueOptions.end()) {
      // Steps over the value, so the "out" of "-o out" is not taken for a command. "--output=out"
      // matches no entry and is skipped alone.
      ++i;
    } else if (!arg.starts_with("-")) {
      return i;
    }
  }
  return args.size();
}

}  // namespace

const std::vector<std::string> kCommandNames{"encrypt", "decrypt", "check", "verify",
                                             "text",    "raw",     "key",   "help"};

std::vector<std::string> GuardArguments(std::vector<std::string> args) {
  for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
    if (GivesSecret(args[i])) {
      throw ExitError(exit_status::kUsage,
                      "a key is never given on the command line, where others can read it; "
                      "use --key-file PATH, the environment variable SKARNEL_KEY, or type it "
                      "at the prompt");
    }
  }
  const std::size_t first = FirstWord(args);
  if (first == args.size()) return args;
  const std::string& word = args[first];
  if (word == "help") {
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(first));
    args.push_back("--help");
    return args;
  }
  const bool command =
      std::find(kCommandNames.begin(), kCommandNames.end(), word) != kCommandNames.end();
  const bool looks_like_command = word.find_first_of("/.") == std::string::npos;
  if (!command && looks_like_command && !Exists(word)) {
    throw ExitError(exit_status::kUsage,
                    word + ": no such command, and no such file (" + Suggestion(word) + ")");
  }
  return args;
}

}  // namespace skarnel::cli
