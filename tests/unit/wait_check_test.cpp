#include <gtest/gtest.h>

#include "protocol/exchange.h"

namespace tickwell {
namespace {

TEST(CheckWait, AbortFirstThenTheCounterThenTheBudget) {
  const struct {
    bool aborted;
    int pending;
    bool budget_spent;
    WaitCheck expected;
  } cases[] = {
      {true, 0, false, WaitCheck::kAborted},  // a reply counted as well: still aborted
      {true, 1, true, WaitCheck::kAborted},
      {false, 0, true, WaitCheck::kAnswered},  // the reply came with the end of the budget
      {false, -1, false, WaitCheck::kAnswered},
      {false, 1, true, WaitCheck::kTimedOut},
      {false, 1, false, WaitCheck::kWaiting},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckWait(c.aborted, c.pending, c.budget_spent), c.expected)
        << c.aborted << " " << c.pending << " " << c.budget_spent;
  }
}

}  // namespace
}  // namespace tickwell
