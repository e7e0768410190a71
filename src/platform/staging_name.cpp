#include "platform/staging_name.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string_view>

#include "platform/files.hpp"

namespace skarnel::platform {
namespace {

namespace fs = std::filesystem;
using NameChar = fs::path::value_type;

// An ASCII text in the characters of the system's names.
template <std::size_t N>
struct NameText {
  NameChar chars[N - 1];
  constexpr explicit NameText(const char (&ascii)[N]) { std::copy_n(ascii, N - 1, chars); }
  constexpr std::basic_string_view<NameChar> view() const { return {chars, N - 1}; }
};

constexpr NameText kStagingPrefix(".skarnel-");
constexpr NameText kStagingSuffix(".tmp");

}  // namespace

fs::path StagingName() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  char unique[48];
  const int n = std::snprintf(unique, sizeof unique, "%ld-%016llx", static_cast<long>(::getpid()),
                              static_cast<unsigned long long>(random()));
  fs::path::string_type name(kStagingPrefix.view());
  name.append(unique, unique + n);
  name += kStagingSuffix.view();
  return name;
}

bool IsStagingName(const fs::path& name) {
  const fs::path::string_type base = name.filename().native();
  return base.starts_with(kStagingPrefix.view()) && base.ends_with(kStagingSuffix.view());
}

}  // namespace skarnel::platform
