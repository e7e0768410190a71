/*
 * Gives a test its own temporary directory with a key file in it and starts the tool there. SetUp
 * fills dir_, and the file helpers and runs after it resolve their names against that path until
 * TearDown removes the tree. Keyed adds the key option and goes through Tool, which searches both
 * output streams for the tests' keys. KeyedRun just builds the invocation, so whoever runs it has
 * to make that search itself.
 */
#include "fixture.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace skarnel::cli_test {

void CliTest::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "skarnel-cli-XXXXXX").native();
  // mkdtemp replaces the X's in place, so pattern holds the real directory name only after this
  // call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
  Write("key", std::string(kKey) + "\n");
}

void CliTest::TearDown() {
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

void CliTest::Write(const std::string& name, const std::string& content) const {
  fs::create_directories(Path(name).parent_path());
  std::ofstream(Path(name), std::ios::binary) << content;
}

std::string CliTest::Read(const std::string& name) const {
  std::ifstream in(Path(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The link itself is examined, not its target, so a dangling symlink counts as existing.
bool CliTest::Exists(const std::string& name) const {
  return fs::exists(fs::symlink_status(Path(name)));
}

std::vector<std::string> CliTest::Listing() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
    // Directories are skipped, so an empty one left behind does not show in the result.
    if (!entry.is_directory()) names.push_back(entry.path().lexically_relative(dir_).native());
  }
  std::sort(names.begin(), names.end());
  return names;
}

Outcome CliTest::Tool(std::vector<std::string> args, std::string input,
                      std::vector<std::string> env) const {
  Outcome outcome = RunTool({std::move(args), std::move(input), std::move(env), dir_.native()});
  ExpectNoKey(outcome);
  return outcome;
}

Outcome CliTest::Keyed(std::vector<std::string> args, std::string input) const {
  args.insert(args.end(), {"--key-file", Path("key").native()});
  return Tool(std::move(args), std::move(input));
}

Invocation CliTest::KeyedRun(std::vector<std::string> args) const {
  args.insert(args.end(), {"--progress", "--key-file", Path("key").native()});
  return {std::move(args), "", {}, dir_.native()};
}

std::string RandomBytes(std::size_t size, std::uint32_t seed) {
  // The standard fixes this generator's sequence, so a given seed yields the same bytes on every
  // run.
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = static_cast<char>(generator() & 0xFF);
  return bytes;
}

void ExpectNoKey(const std::string& text) {
  for (const char* key : {kKey, kWrongKey, kRefusedKey}) {
    EXPECT_EQ(text.find(key), std::string::npos) << "a key shows in the tool's output";
  }
}

void ExpectNoKey(const Outcome& outcome) {
  ExpectNoKey(outcome.out);
  ExpectNoKey(outcome.err);
}

}  // namespace skarnel::cli_test
