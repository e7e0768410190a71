/*
 * Pins down the number rules the rest of the code relies on: rounding and narrowing to 16 and 32
 * bits, the errors raised when a value does not fit, and strict UTF-8 conversion. Failures arrive
 * as a RuntimeError, which ExpectError catches to compare number and description; bad UTF-8
 * instead returns false.
 */
#include "platform/checked.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/errors.hpp"

namespace skarnel::platform {
namespace {

void ExpectError(std::int32_t number, const char16_t* description, auto&& call) {
  try {
    call();
    ADD_FAILURE() << "no error raised";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), number);
    EXPECT_EQ(e.description(), description);
  }
}

TEST(Rounding, HalvesGoToEven) {
  struct Case {
    double in;
    Integer out;
  };
  // A half goes to the even neighbour, so 1.5 and 2.5 both give 2; 32767.4 still fits because the
  // range applies to the rounded value.
  for (Case c : {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{3.5, 4}, Case{-0.5, 0},
                 Case{-1.5, -2}, Case{2.4999, 2}, Case{77.99, 78}, Case{32767.4, 32767}}) {
    EXPECT_EQ(RoundToInteger(c.in), c.out) << c.in;
  }
  EXPECT_EQ(RoundToLong(2147483647.4), 2147483647);
}

TEST(Rounding, OutOfRangeOrNoValueOverflows) {
  // 32767.5 lies halfway and its even neighbour is 32768, one past the largest Integer.
  for (double x : {32767.5, -32768.6, std::nan(""), std::numeric_limits<double>::infinity()}) {
    ExpectError(6, u"Overflow", [&] { RoundToInteger(x); });
  }
  ExpectError(6, u"Overflow", [] { RoundToLong(2147483647.5); });
}

TEST(Checked, NarrowingOverflows) {
  EXPECT_EQ(ToInteger(-32768), -32768);
  ExpectError(6, u"Overflow", [] { ToInteger(32768); });
  ExpectError(6, u"Overflow", [] { ToLong(std::int64_t{1} << 31); });
}

TEST(Errors, CustomaryNumbersAndDescriptions) {
  ExpectError(9, u"Subscript out of range", [] { RaiseSubscriptOutOfRange(); });
  ExpectError(11, u"Division by zero", [] { RaiseDivisionByZero(); });
  try {
    RaiseOverflow();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.source(), u"Skarnel");
    EXPECT_STREQ(e.what(), "Overflow");
  }
}

TEST(Utf8, RoundTripAndRejection) {
  std::u16string out;
  ASSERT_TRUE(TextFromUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", out));
  EXPECT_EQ(out, u"aé€\U0001F600");
  EXPECT_EQ(Utf8FromText(out), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // In turn: a lead byte alone, an overlong zero, an encoded surrogate, a byte UTF-8 never uses,
  // and a three-byte sequence cut short.
  for (const char* bad : {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\xFF", "a\xE2\x82"}) {
    EXPECT_FALSE(TextFromUtf8(bad, out)) << bad;
  }
}

}  // namespace
}  // namespace skarnel::platform
