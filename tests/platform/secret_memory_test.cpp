// Secret memory: out of core dumps, locked where the limit allows, zero when handed out.
#include "platform/secret_memory.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it builds on.
#include <psapi.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "component/object_state.hpp"

namespace skarnel::platform {
namespace {

#ifdef _WIN32
bool LockedInWorkingSet(const void* address) {
  PSAPI_WORKING_SET_EX_INFORMATION page{};
  page.VirtualAddress = const_cast<void*>(address);
  return QueryWorkingSetEx(GetCurrentProcess(), &page, sizeof page) &&
         page.VirtualAttributes.Valid && page.VirtualAttributes.Locked;
}

// Whether the system tells which pages are locked (Wine locks them but never tells).
bool ReportsLocks() {
  static const bool reports = [] {
    void* probe = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    const bool locked = VirtualLock(probe, 4096) && LockedInWorkingSet(probe);
    VirtualFree(probe, 0, MEM_RELEASE);
    return locked;
  }();
  return reports;
}

// Pages of their own, apart from the heap, and locked in the working set.
void ExpectSecret(const void* address) {
  MEMORY_BASIC_INFORMATION region{};
  ASSERT_NE(VirtualQuery(address, &region, sizeof region), 0u);
  EXPECT_EQ(region.State, static_cast<DWORD>(MEM_COMMIT));
  EXPECT_EQ(region.Type, static_cast<DWORD>(MEM_PRIVATE));
  EXPECT_EQ(region.Protect, static_cast<DWORD>(PAGE_READWRITE));
  EXPECT_NE(HeapValidate(GetProcessHeap(), 0, address), TRUE) << "a block of the heap";
  if (ReportsLocks()) {
    EXPECT_TRUE(LockedInWorkingSet(address)) << "unlocked";
  }
}
#else
// The VmFlags of the mapping that holds `address`, from /proc/self/smaps.
std::string MappingFlags(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long begin = 0, end = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2) {
      inside = begin <= at && at < end;
    } else if (inside && line.starts_with("VmFlags:")) {
      return line;
    }
  }
  return "";
}

// Locking needs the limit to allow it, and the address and thread sanitizers make mlock do
// nothing.
bool MayLock(std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return false;
#endif
#endif
  rlimit limit{};
  return geteuid() == 0 || (getrlimit(RLIMIT_MEMLOCK, &limit) == 0 && limit.rlim_cur >= bytes);
}

void ExpectSecret(const void* address) {
  const std::string flags = MappingFlags(address);
  EXPECT_NE(flags.find(" dd"), std::string::npos) << "dumped: " << flags;
  if (MayLock(1 << 16)) {
    EXPECT_NE(flags.find(" lo"), std::string::npos) << "unlocked: " << flags;
  }
}
#endif

TEST(SecretMemory, BlocksAreZeroKeptOutOfDumpsAndLocked) {
  for (std::size_t size : {std::size_t{1}, std::size_t{4096}, std::size_t{100000}}) {
    auto* block = static_cast<unsigned char*>(AllocateSecret(size));
    for (std::size_t k = 0; k < size; ++k) ASSERT_EQ(block[k], 0) << size;
    block[size - 1] = 0xA5;
    ExpectSecret(block);
    ExpectSecret(block + size - 1);
    ReleaseSecret(block, size);
  }
}

// Pages go back to the thread that released them, to the others once it holds enough or
// has ended, and come out zero and secret wherever they are taken.
TEST(SecretMemory, PagesComeBackZeroOnAnyThread) {
  constexpr std::size_t kPage = 4096;
  auto churn = [](int rounds, bool& zero) {
    std::vector<unsigned char*> held;
    for (int r = 0; r < rounds; ++r) {
      for (int k = 0; k < 12; ++k) {
        auto* page = static_cast<unsigned char*>(AllocateSecret(kPage));
        zero = zero && std::all_of(page, page + kPage, [](unsigned char b) { return b == 0; });
        std::fill(page, page + kPage, 0xA5);
        held.push_back(page);
      }
      for (auto* page : held) ReleaseSecret(page, kPage);
      held.clear();
    }
  };
  bool zero[8] = {true, true, true, true, true, true, true, true};
  std::vector<std::thread> threads;
  for (auto& z : zero) threads.emplace_back(churn, 200, std::ref(z));
  for (auto& thread : threads) thread.join();
  for (bool z : zero) EXPECT_TRUE(z);
  // What the ended threads kept is handed out here now.
  bool here = true;
  churn(4, here);
  EXPECT_TRUE(here);
  auto* page = static_cast<unsigned char*>(AllocateSecret(kPage));
  ExpectSecret(page);
  ReleaseSecret(page, kPage);
}

TEST(SecretMemory, HoldersOfSecretsUseIt) {
  SecretString key(300, u'k');
  ExpectSecret(key.data());
  SecretBytes bytes(64, 1);
  ExpectSecret(bytes.data());
  // The object state holds the key schedule and the entropy pool.
  auto state = std::make_unique<detail::ObjectState>();
  ExpectSecret(&state->cipher);
  state->RandomPool.assign(251, u'p');
  ExpectSecret(state->RandomPool.data());
}

}  // namespace
}  // namespace skarnel::platform
