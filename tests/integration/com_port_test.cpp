// The serial channel of the Windows build, through a COM port of Wine's prefix that a Linux
// simulator serves (tools/with-linux-sim.sh names it in TICKWELL_TEST_COM_PORT).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "link/gateway_link.h"
#include "link/link_errors.h"
#include "tests/support/eventually.h"
#include "tests/support/fast_timing.h"

namespace tickwell {
namespace {

const std::string kEnd(1, static_cast<char>(0xC8));

bool UnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class ComPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* port = std::getenv("TICKWELL_TEST_COM_PORT");
    ASSERT_NE(port, nullptr) << "run through tools/with-linux-sim.sh";
    port_ = port;
    link_.SetMode(LinkMode::kSerial);
    link_.SetSerialDevice(port_);
    link_.SetHandler([this](const uint8_t* data, int length) {
      std::lock_guard lock(mutex_);
      frames_.emplace_back(reinterpret_cast<const char*>(data), length > 0 ? length : 0);
      return 1;
    });
  }

  std::vector<std::string> frames() {
    std::lock_guard lock(mutex_);
    return frames_;
  }

  std::string port_;
  std::mutex mutex_;
  std::vector<std::string> frames_;
  GatewayLink link_{test::FastTiming()};
};

TEST_F(ComPortTest, ExchangesFramesAndCloses) {
  ASSERT_EQ(link_.OpenLink(), 0);
  EXPECT_EQ(link_.state(), LinkState::kRunning);
  link_.SetNode(1);
  ASSERT_EQ(link_.SendFrame("MD" + kEnd, AwaitedReply{.code = {'m', 'd'}, .channel = {}}), 0);
  ASSERT_TRUE(test::Eventually([&] { return !frames().empty(); }));
  EXPECT_EQ(frames()[0], "md,!" + kEnd);
  EXPECT_TRUE(test::Eventually([&] { return link_.pending() == 0; }));
  link_.CloseLink();
  EXPECT_EQ(link_.state(), LinkState::kClosed);
  // Closed means released: the port opens again.
  ASSERT_EQ(link_.OpenLink(), 0);
  link_.CloseLink();
}

TEST_F(ComPortTest, SecondOpenIsRefused) {
  if (UnderWine()) {
    GTEST_SKIP() << "Wine does not open COM ports exclusively; SerialOpenSharing holds the share "
                    "mode the open asks for";
  }
  ASSERT_EQ(link_.OpenLink(), 0);
  GatewayLink second(test::FastTiming());
  second.SetMode(LinkMode::kSerial);
  second.SetSerialDevice(port_);
  EXPECT_EQ(second.OpenLink(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(second.state(), LinkState::kClosed);
  link_.CloseLink();
}

}  // namespace
}  // namespace tickwell
