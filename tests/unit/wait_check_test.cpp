#include <gtest/gtest.h>

#include "protocol/exchange.h"

namespace tickwell {
namespace {

TEST(CheckWait, AbortFirstThenTheCounterThenTheLossThenTheBudget) {
  const struct {
    bool aborted;
    int pending;
    bool lost;
    bool budget_spent;
    WaitCheck expected;
  } cases[] = {
      {true, 0, false, false, WaitCheck::kAborted},  // a reply counted as well: still aborted
      {true, 1, true, true, WaitCheck::kAborted},
      {false, 0, true, true, WaitCheck::kAnswered},  // the reply came before the loss
      {false, -1, false, false, WaitCheck::kAnswered},
      {false, 1, true, true, WaitCheck::kLost},  // the loss, not the budget, is the cause
      {false, 1, true, false, WaitCheck::kLost},
      {false, 1, false, true, WaitCheck::kTimedOut},
      {false, 1, false, false, WaitCheck::kWaiting},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckWait(c.aborted, c.pending, c.lost, c.budget_spent), c.expected)
        << c.aborted << " " << c.pending << " " << c.lost << " " << c.budget_spent;
  }
}

}  // namespace
}  // namespace tickwell
