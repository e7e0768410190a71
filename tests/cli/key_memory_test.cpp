// Where the keys live while the tool works: only in pages kept out of core dumps, and
// nowhere in its environment.
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "fixture.hpp"

namespace skarnel::cli_test {
namespace {

constexpr char kPcc[] = "Second-key-sample";

// AddressSanitizer reads the environment into memory of its own when the tool starts.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kEnvironmentCopiedAtStart = true;
#elif defined(__has_feature)
constexpr bool kEnvironmentCopiedAtStart = __has_feature(address_sanitizer);
#else
constexpr bool kEnvironmentCopiedAtStart = false;
#endif

struct Mapping {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
  bool readable = false;
  bool kept_out_of_dumps = false;  // VmFlags "dd"
  std::string name;
};

std::vector<Mapping> MappingsOf(pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::vector<Mapping> mappings;
  for (std::string line; std::getline(smaps, line);) {
    if (line.starts_with("VmFlags:")) {
      if (!mappings.empty())
        mappings.back().kept_out_of_dumps = (line + " ").find(" dd ") != std::string::npos;
      continue;
    }
    Mapping m;
    char perms[8] = {};
    int name_at = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx %7s %*s %*s %*s %n", &m.begin, &m.end, perms, &name_at) <
        3) {
      continue;
    }
    m.readable = perms[0] == 'r';
    m.name = line.substr(static_cast<std::size_t>(name_at));
    mappings.push_back(m);
  }
  return mappings;
}

// A key's first characters in one of the forms the tool may hold it in.
struct KeyForm {
  std::string bytes;
  const char* form;
};

// The first characters of a key as UTF-8 (the same as the bytes the cipher is keyed with,
// for these keys) and as UTF-16.
std::vector<KeyForm> FormsOf(const std::string& key) {
  std::string wide;
  for (const char c : key.substr(0, 6)) wide += {c, '\0'};
  return {{key.substr(0, 12), "UTF-8"}, {wide, "UTF-16"}};
}

// The places of the keys in the memory of `pid` outside pages kept out of dumps, each with
// its mapping.
std::vector<std::string> PlainCopies(pid_t pid, const std::vector<KeyForm>& forms) {
  std::ifstream mem("/proc/" + std::to_string(pid) + "/mem", std::ios::binary);
  std::vector<std::string> found;
  std::string bytes;
  for (const Mapping& m : MappingsOf(pid)) {
    if (!m.readable || m.kept_out_of_dumps || m.name == "[vvar]" || m.name == "[vsyscall]") {
      continue;
    }
    bytes.resize(m.end - m.begin);
    mem.clear();
    mem.seekg(static_cast<std::streamoff>(m.begin));
    mem.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(mem.gcount()));
    for (const KeyForm& key : forms) {
      for (auto at = bytes.find(key.bytes); at != std::string::npos;
           at = bytes.find(key.bytes, at + 1)) {
        std::ostringstream where;
        where << key.form << " at " << std::hex << m.begin + at << " in "
              << (m.name.empty() ? "[anonymous]" : m.name);
        found.push_back(where.str());
      }
    }
  }
  return found;
}

TEST_F(CliTest, KeysLiveOnlyInPagesKeptOutOfDumps) {
  if (geteuid() != 0) GTEST_SKIP() << "the tool's memory can be read by root only";
  Write("big.bin", RandomBytes(kLarge, 11));
  Write("pcc", kPcc);
  std::vector<KeyForm> forms = FormsOf(kKey);
  for (auto& form : FormsOf(kPcc)) forms.push_back(form);
  const std::string key_env = std::string("SKARNEL_KEY=") + kKey;
  const std::string pcc_env = std::string("SKARNEL_PCC=") + kPcc;
  struct Case {
    const char* what;
    Invocation run;
    bool scanned = true;
  };
  const Case cases[] = {
      {"keys from files", KeyedRun({"encrypt", "--pcc-file", "pcc", "-f", "big.bin"})},
      {"keys from the environment",
       {{"encrypt", "--progress", "-f", "big.bin"}, "", {key_env, pcc_env}, dir_.native()},
       !kEnvironmentCopiedAtStart},
      {"decrypting", KeyedRun({"decrypt", "--pcc-file", "pcc", "-o", "out.bin", "-f", "big.zqk"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Background run(c.run);
    ASSERT_TRUE(run.WaitForError("%"));
    run.Signal(SIGSTOP);
    if (c.scanned) {
      for (const auto& copy : PlainCopies(run.pid(), forms)) ADD_FAILURE() << "a key in " << copy;
    }
    std::ifstream environ("/proc/" + std::to_string(run.pid()) + "/environ", std::ios::binary);
    const std::string environment{std::istreambuf_iterator<char>(environ), {}};
    EXPECT_EQ(environment.find("SKARNEL_KEY"), std::string::npos);
    EXPECT_EQ(environment.find("SKARNEL_PCC"), std::string::npos);
    EXPECT_EQ(environment.find(kKey), std::string::npos);
    run.Signal(SIGCONT);
    EXPECT_EQ(run.Wait().status, 0);
  }
}

}  // namespace
}  // namespace skarnel::cli_test
