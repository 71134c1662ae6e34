// The texts of a failure's cause: the dialog's text and number, the system's words beside it.
#include "cli/cause_text.h"

#include <gtest/gtest.h>

#include "platform/system_error_text.h"
#include "tests/support/system.h"

#ifdef _WIN32
#include <windows.h>
#include <winsock2.h>
#else
#include <grp.h>
#include <netdb.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#endif

namespace tickwell::cli {
namespace {

TEST(CauseText, TheLinksOwnCodesKeepTheDialogsTextAlone) {
  for (const int cause : {0, kLinkAborted, kLinkTimeout, kLinkBufferError, kLinkReserved}) {
    EXPECT_EQ(CauseText(cause, "h:1"), FormatLinkError(cause)) << cause;
    EXPECT_EQ(OpenFailureText(cause, SerialEndpoint{"/dev/ttyS0"}, {}), FormatLinkError(cause));
    EXPECT_EQ(OpenFailureText(cause, LanEndpoint{"h", "1"}, {}), FormatLinkError(cause));
  }
}

TEST(CauseText, AnExchangesTimeOutSaysTheBudgetThatRanOut) {
  using std::chrono::milliseconds;
  const struct {
    milliseconds budget;
    const char* words;
  } cases[] = {{milliseconds(500), "500 ms"},
               {milliseconds(10000), "10 s"},
               {milliseconds(1500), "1500 ms"},
               {milliseconds(3600000), "3600 s"},
               {milliseconds(1), "1 ms"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ExchangeCauseText(kLinkTimeout, c.budget),
              std::string("通信エラー : 20003(タイムアウト) (no answer within ") + c.words + ")");
  }
  for (const int cause : {0, kLinkAborted, kLinkBufferError, test::kConnectionReset}) {
    EXPECT_EQ(ExchangeCauseText(cause, milliseconds(500)), CauseText(cause)) << cause;
  }
}

TEST(CauseText, ALossSaysSoWithTheEndOfTheStreamInWords) {
  EXPECT_EQ(LossText(kLinkAborted),
            "the link was lost: 通信エラー : 20000 (the gateway closed the connection)");
  EXPECT_EQ(LossText(test::kConnectionReset),
            "the link was lost: 通信エラー : " + std::to_string(test::kConnectionReset) + " (" +
                SystemErrorText(test::kConnectionReset) + ")");
}

#ifndef _WIN32
TEST(CauseText, TheSystemsWordsAndWhereBesideTheNumber) {
  EXPECT_EQ(CauseText(EPIPE), "通信エラー : 32 (Broken pipe)");
  EXPECT_EQ(OpenFailureText(ENOENT, SerialEndpoint{"/dev/ttyUSB9"}, {}),
            "通信エラー : 2 (/dev/ttyUSB9: No such file or directory)");
  // The resolver's codes are negative, and have words of their own.
  EXPECT_EQ(OpenFailureText(EAI_NONAME, LanEndpoint{"gw", "10003"}, {}),
            "通信エラー : " + std::to_string(EAI_NONAME) +
                " (gw:10003: " + ::gai_strerror(EAI_NONAME) + ")");
  // A refused attempt: the link's time-out, and what the system said of the address tried.
  EXPECT_EQ(OpenFailureText(kLinkTimeout, LanEndpoint{"gw", "7"},
                            {.address = "10.0.0.2:7", .cause = ECONNREFUSED}),
            "通信エラー : 20003(タイムアウト) (10.0.0.2:7: Connection refused)");
}

TEST(CauseText, ASerialDeviceRefusedForPermissionSaysHowToGetIt) {
  // A device without a group of its own (here the root group) names dialout, Debian's.
  const std::string text = OpenFailureText(EACCES, SerialEndpoint{"/dev/null"}, {});
  EXPECT_EQ(text,
            "通信エラー : 13 (/dev/null: Permission denied; to use it, join the group dialout "
            "(sudo usermod -aG dialout $USER), then log in again)");
  // A device of a group of its own names that group.
  const group* tty = ::getgrnam("tty");
  ASSERT_NE(tty, nullptr);
  char path[] = "/tmp/tickwell-device-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  ASSERT_EQ(::chown(path, static_cast<uid_t>(-1), tty->gr_gid), 0) << std::strerror(errno);
  const std::string named = OpenFailureText(EACCES, SerialEndpoint{path}, {});
  ::unlink(path);
  EXPECT_NE(named.find("join the group tty (sudo usermod -aG tty $USER)"), std::string::npos)
      << named;
  // The same code on a socket is no matter of a group.
  EXPECT_EQ(CauseText(EACCES, "h:1"), "通信エラー : 13 (h:1: Permission denied)");
}
#else
TEST(CauseText, TheSystemsWordsAndWhereBesideTheNumber) {
  // FormatMessage's texts, without their full stop and line break.
  for (const int cause :
       {static_cast<int>(ERROR_FILE_NOT_FOUND), WSAHOST_NOT_FOUND, WSAECONNRESET}) {
    const std::string words = SystemErrorText(cause);
    EXPECT_FALSE(words.empty() || words.starts_with("error ")) << cause << ": " << words;
    EXPECT_TRUE(words.find_last_of(".\r\n") != words.size() - 1) << words;
  }
  EXPECT_EQ(OpenFailureText(ERROR_FILE_NOT_FOUND, SerialEndpoint{"\\\\.\\COM9"}, {}),
            "通信エラー : 2 (\\\\.\\COM9: " + SystemErrorText(ERROR_FILE_NOT_FOUND) + ")");
  EXPECT_EQ(OpenFailureText(ERROR_ACCESS_DENIED, SerialEndpoint{"\\\\.\\COM9"}, {}),
            "通信エラー : 5 (\\\\.\\COM9: " + SystemErrorText(ERROR_ACCESS_DENIED) +
                "; another program may have the port open)");
  EXPECT_EQ(OpenFailureText(WSAHOST_NOT_FOUND, LanEndpoint{"gw", "10003"}, {}),
            "通信エラー : 11001 (gw:10003: " + SystemErrorText(WSAHOST_NOT_FOUND) + ")");
}
#endif

}  // namespace
}  // namespace tickwell::cli
