#include "ui/link_loss_text.h"

#include <gtest/gtest.h>

#include "link/link_errors.h"
#include "platform/system_error_text.h"
#include "tests/support/system.h"

namespace tickwell {
namespace {

TEST(LinkLossText, SaysTheLinkIsLostAndWhyInWords) {
  const std::string lost = "ゲートウェイとの接続が切れました。\n";
  EXPECT_EQ(LinkLossText(kLinkAborted),
            lost + "通信エラー : 20000 (ゲートウェイが接続を閉じました)");
  const int reset = test::kConnectionReset;
  EXPECT_EQ(LinkLossText(reset),
            lost + "通信エラー : " + std::to_string(reset) + " (" + SystemErrorText(reset) + ")");
  EXPECT_FALSE(SystemErrorText(reset).empty());
}

}  // namespace
}  // namespace tickwell
