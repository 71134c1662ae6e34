/*
 * Checks the error text for link codes: the number is shown for every case here, and 20001 to
 * 20006 add a reason.
 */
#include "link/link_errors.h"

#include <gtest/gtest.h>

namespace tickwell {
namespace {

TEST(FormatLinkError, SuffixOnlyForTheLinksOwnCodes) {
  // 20000 and 20007 sit just outside the codes with a reason. The lowest int is written as a
  // subtraction because 2147483648 does not fit an int.
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {0, "通信エラー : 0"},
      {20000, "通信エラー : 20000"},
      {20001, "通信エラー : 20001(多重接続)"},
      {20002, "通信エラー : 20002(接続済)"},
      {20003, "通信エラー : 20003(タイムアウト)"},
      {20004, "通信エラー : 20004(NO DATA)"},
      {20005, "通信エラー : 20005(COMMAND ERROR)"},
      {20006, "通信エラー : 20006(BUFFER ERROR)"},
      {20007, "通信エラー : 20007"},
      {19999, "通信エラー : 19999"},
      {20008, "通信エラー : 20008"},
      {111, "通信エラー : 111"},
      {-2, "通信エラー : -2"},
      {-2147483647 - 1, "通信エラー : -2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatLinkError(c.code), c.text) << c.code;
  }
}

}  // namespace
}  // namespace tickwell
