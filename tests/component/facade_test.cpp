/*
 * Checks what a host sees of clsDecryption: its status, abort and cse properties, its byte
 * transforms on a new object, and the status its entry operations leave. Code and message are
 * stored apart, so a host's write to one leaves the other alone, while an entry operation replaces
 * both. No object is shared between tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <numeric>

#include "engine/status.hpp"
#include "skarnel/clsDecryption.hpp"

namespace skarnel {
namespace {

constexpr char16_t kKey[] = u"Vel4-mar!ne";

TEST(Facade, StateAtCreation) {
  clsDecryption c;
  EXPECT_EQ(c.KesmoReturnValue(), 0);
  EXPECT_EQ(c.KesmoReturnString(), u"");
  EXPECT_EQ(c.AbortKesmoRun(), kFalse);
  EXPECT_EQ(c.cse(), 0);
}

TEST(Facade, PropertiesStoreValuesUnchanged) {
  clsDecryption c;
  c.KesmoReturnValue(7);
  EXPECT_EQ(c.KesmoReturnValue(), 7);
  EXPECT_EQ(c.KesmoReturnString(), u"") << "setting the code must not set a message";
  c.KesmoReturnString(u"set by the host");
  EXPECT_EQ(c.KesmoReturnString(), u"set by the host");
  EXPECT_EQ(c.KesmoReturnValue(), 7);
  c.AbortKesmoRun(1);  // not True, but stored as given
  EXPECT_EQ(c.AbortKesmoRun(), 1);
  c.cse(-3);
  EXPECT_EQ(c.cse(), -3);
}

// 300 bytes run through all 256 values and then 0 to 43 again, so a change to any byte value would
// show.
TEST(Facade, ByteTransformsOnAFreshObjectLeaveBytesUnchanged) {
  std::vector<std::uint8_t> bytes(300);
  std::iota(bytes.begin(), bytes.end(), 0);
  clsDecryption c;
  ByteArray a(bytes);
  c.EncodeByteArray(a);
  EXPECT_EQ(a.bytes(), bytes);
  c.DecodeByteArray(a);
  EXPECT_EQ(a.bytes(), bytes);
}

// Each entry operation resets a status the host set and ends with the message of its code.
TEST(Facade, EntryOperationsResetHostSetStatus) {
  const auto missing = (std::filesystem::temp_directory_path() / "skarnel-none/a.txt").u16string();
  struct Case {
    const char* what;
    std::function<void(clsDecryption&)> run;
    Integer code;
  };
  // The two refused keys have four characters but only one or two different ones; kKey gets past
  // that check, so the last case reaches the missing source and its code 4.
  const Case cases[] = {
      {"EncDataSym", [](clsDecryption& c) { c.EncDataSym(u"hello", kKey, u""); }, 0},
      {"EncDataSym, refused key", [](clsDecryption& c) { c.EncDataSym(u"hello", u"aaaa", u""); },
       3},
      {"DecDataSym, refused key", [](clsDecryption& c) { c.DecDataSym(u"hello", u"abab", u""); },
       3},
      {"KesmoFile, missing source",
       [&](clsDecryption& c) { c.KesmoFile(missing, missing, kKey, u""); }, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    clsDecryption c;
    // 13 is none of the expected codes, so a status left as it was fails even where 0 is expected.
    c.KesmoReturnValue(13);
    c.KesmoReturnString(u"left by the host");
    k.run(c);
    EXPECT_EQ(c.KesmoReturnValue(), k.code);
    EXPECT_EQ(c.KesmoReturnString(), *engine::StatusMessage(k.code, u""));
  }
}

}  // namespace
}  // namespace skarnel
