// Releasing objects through the binary interface while other threads call them, and stale
// pointers to released objects. Also run under ThreadSanitizer (scripts/tsan.sh).
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "abi_host.hpp"

namespace skarnel::testing {
namespace {

skarnel_self NewObject() {
  EXPECT_EQ(skarnel_register_server(), SKARNEL_OK);
  void* p = nullptr;
  EXPECT_EQ(skarnel_create_object(SKARNEL_PROG_ID, &SKARNEL_IID_CLSDECRYPTION, &p), SKARNEL_OK);
  return static_cast<skarnel_self>(p);
}

// A release while another thread is inside a member leaves that call to finish on the
// object; later calls through the released pointer are refused, and reach no new object.
TEST(Release, WhileAnotherThreadCallsTheObject) {
  for (int round = 0; round < 20; ++round) {
    skarnel_self object = NewObject();
    const skarnel_clsDecryption_table& t = *object->table;
    Str key(u"Tr0ub4dor&3"), pcc(u"");
    ASSERT_EQ(t.SetKey(object, key.get(), pcc.get()), SKARNEL_OK);

    std::atomic<bool> calling{false}, released{false};
    std::vector<skarnel_result> results;
    std::thread caller([&] {
      std::vector<std::uint8_t> bytes(1 << 18, 0x5A);
      skarnel_byte_array array{bytes.data(), 0, static_cast<std::int32_t>(bytes.size())};
      // Calls on until one fails, or two have started after the release.
      for (int after = 0; after < 2;) {
        if (released.load()) ++after;
        calling.store(true);
        const skarnel_result r = t.EncodeByteArray(object, &array);
        results.push_back(r);
        if (r != SKARNEL_OK) break;
      }
    });
    while (!calling.load()) std::this_thread::yield();
    EXPECT_EQ(t.release(object), 0u);
    released.store(true);
    // New objects meanwhile never answer to the stale pointer.
    std::vector<skarnel_self> others;
    for (int k = 0; k < 8; ++k) others.push_back(NewObject());
    caller.join();
    EXPECT_EQ(results.back(), SKARNEL_E_RELEASED);
    EXPECT_EQ(t.release(object), 0u);  // a stale release destroys nothing
    for (skarnel_self other : others) {
      EXPECT_NE(other, object);
      skarnel_integer value = -1;
      EXPECT_EQ(other->table->get_KesmoReturnValue(other, &value), SKARNEL_OK);
      EXPECT_EQ(other->table->release(other), 0u);
    }
  }
  EXPECT_EQ(skarnel_can_unload_now(), SKARNEL_OK);
}

// A released object's address stays refused while thousands of objects come and go.
TEST(Release, StalePointerIsRefusedWhileThousandsOfObjectsComeAndGo) {
  skarnel_self stale = NewObject();
  const skarnel_clsDecryption_table& t = *stale->table;
  ASSERT_EQ(t.release(stale), 0u);
  std::set<skarnel_self> seen;
  for (int k = 0; k < 3000; ++k) {
    skarnel_self object = NewObject();
    seen.insert(object);
    skarnel_integer value = 0;
    ASSERT_EQ(t.get_KesmoReturnValue(stale, &value), SKARNEL_E_RELEASED);
    EXPECT_EQ(t.add_ref(stale), 0u);
    EXPECT_EQ(t.release(stale), 0u);
    ASSERT_EQ(object->table->get_KesmoReturnValue(object, &value), SKARNEL_OK) << k;
    ASSERT_EQ(object->table->release(object), 0u);
  }
  EXPECT_EQ(seen.count(stale), 0u);
  EXPECT_EQ(skarnel_can_unload_now(), SKARNEL_OK);
}

// References from several threads at once: the object goes with the last release only.
TEST(Release, ConcurrentReferencesCountExactly) {
  skarnel_self object = NewObject();
  const skarnel_clsDecryption_table& t = *object->table;
  std::vector<std::thread> threads;
  for (int k = 0; k < 4; ++k) {
    threads.emplace_back([&] {
      for (int n = 0; n < 1000; ++n) {
        ASSERT_GT(t.add_ref(object), 1u);
        skarnel_integer value = 0;
        ASSERT_EQ(t.get_cse(object, &value), SKARNEL_OK);
        ASSERT_GE(t.release(object), 1u);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(skarnel_can_unload_now(), SKARNEL_FALSE);
  EXPECT_EQ(t.release(object), 0u);
  EXPECT_EQ(skarnel_can_unload_now(), SKARNEL_OK);
}

}  // namespace
}  // namespace skarnel::testing
