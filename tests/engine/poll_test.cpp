/*
 * Checks how a Poll turns progress into reports, yields and a stop signal, how SetReturnString
 * words status codes, and how RunPolled interleaves work with polls. The Recorder ties a Poll to
 * its own flag, counters and hooks, so a test changes those between steps and reads back the
 * effect. Within a step the yield hook runs before the flag is read, and a stopped step sends no
 * report.
 */
#include "engine/poll.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/status.hpp"

namespace skarnel::engine {
namespace {

struct Recorder {
  Integer last = 0;
  Boolean abort = kFalse;
  std::vector<Single> reports;
  int yields = 0;
  // Both lambdas capture this, so a copied Recorder would still count into the original.
  HostHooks hooks{nullptr, nullptr, [this] { ++yields; },
                  [this](Single p) { reports.push_back(p); }};
  // Declared last because members are built in order and the Poll is given the three fields above.
  Poll poll{last, abort, hooks};
};

TEST(Poll, ReportsOnlyChangedRoundedPercentages) {
  Recorder r;
  // Halves round to even: 0.5 gives 0, equal to the starting last; 1.5, 1.6 and 2.5 give 2; 3.5
  // gives 4. That makes two reports, though all five steps yield.
  for (double p : {0.5, 1.5, 1.6, 2.5, 3.5}) EXPECT_FALSE(r.poll.Step(p));
  EXPECT_EQ(r.reports, (std::vector<Single>{2, 4}));
  EXPECT_EQ(r.last, 4);
  EXPECT_EQ(r.yields, 5);
}

TEST(Poll, StopsOnlyWhenTheFlagHoldsTrue) {
  Recorder r;
  // Being nonzero is not enough: with 1 the step goes on and reports 10.
  r.abort = 1;
  EXPECT_FALSE(r.poll.Step(10));
  r.abort = kTrue;
  EXPECT_TRUE(r.poll.Step(20));
  EXPECT_EQ(r.reports, (std::vector<Single>{10}));
}

TEST(Poll, YieldHookCanSetTheFlag) {
  Recorder r;
  r.hooks.yield = [&] { r.abort = kTrue; };
  EXPECT_TRUE(r.poll.Step(50));
  EXPECT_TRUE(r.reports.empty());
}

TEST(Status, MessagesWordForWord) {
  struct Case {
    Integer code;
    const char16_t* message;
  };
  const Case cases[] = {
      {0, u""},
      {1, u"Cannot continue without text (Error 1)"},
      {2, u"Cannot continue without key (Error 2)"},
      {3, u"Key too small/is repeating (Error 3)"},
      {4, u"Source file not found (Error 4)"},
      {5, u"Compression checksum error (Error 5)"},
      {6, u"Cannot process empty file (Error 6)"},
      {10, u"Crypto version unknown/contains errors (Error 10)"},
      {11, u"Encoding has been aborted by user"},
      {12, u"File error: Disk full (Error 12)"},
      {20, u"Crypto file version unknown/contains errors (Error 20)"},
      {21, u"Decoding has been aborted by user"},
      {22, u"File error: Disk full (Error 22)"},
      {23, u"Failed decoding the file (Error 23)"},
      {30, u"Crypto header or footer format incomplete/contains errors (Error 30)"},
      {33, u"Failed decoding the text (Error 33)"},
  };
  for (const Case& c : cases) {
    String message = u"old";
    SetReturnString(c.code, u"Disk full", message);
    EXPECT_EQ(message, c.message) << c.code;
  }
}

TEST(Status, EmptyDetailAndUnknownCodes) {
  String message;
  SetReturnString(12, u"", message);
  EXPECT_EQ(message, u"File error:  (Error 12)");
  // Codes without a message leave the string untouched, unlike 0, which empties it.
  for (Integer code : {7, 13, 24, 31, 32, 34, -1}) {
    String kept = u"kept";
    SetReturnString(code, u"", kept);
    EXPECT_EQ(kept, u"kept") << code;
  }
}

}  // namespace
}  // namespace skarnel::engine

namespace skarnel::engine {
namespace {

TEST(RunPolled, PollsAfterEveryIntervalIndexAndStopsRightAfterIt) {
  Recorder r;
  std::vector<Long> done;
  std::vector<Long> polled;
  auto work = [&](Long first, Long n) {
    for (Long i = first; i < first + n; ++i) done.push_back(i);
  };
  // The order is index 0, poll, 1 to 5, poll, 6 to 10, poll, then 11 with no poll after it.
  EXPECT_TRUE(RunPolled(12, 5, r.poll, work, [&](Long i) {
    polled.push_back(i);
    return 0.0;
  }));
  EXPECT_EQ(polled, (std::vector<Long>{0, 5, 10}));
  EXPECT_EQ(done.size(), 12u);
  for (Long i = 0; i < 12; ++i) EXPECT_EQ(done[i], i);

  done.clear();
  r.hooks.yield = [&] {
    if (done.size() > 5) r.abort = kTrue;
  };
  EXPECT_FALSE(RunPolled(12, 5, r.poll, work, [](Long) { return 0.0; }));
  EXPECT_EQ(done.size(), 6u);  // indices 0 to 5, then the poll at 5 stopped it
}

}  // namespace
}  // namespace skarnel::engine
