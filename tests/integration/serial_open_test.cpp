// The serial open, shown with a file opened as the port. The port is shared with no one: Windows
// refuses a second open of a COM port whatever the share mode, and Wine keeps share modes for files
// only, so its COM ports, Unix devices, are not held exclusively, but a file shows the mode that
// was asked. And a port that takes no time-outs, as a file does not, is not opened.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "link/serial_port_win32.h"
#include "link/transport.h"

namespace tickwell {
namespace {

class SerialOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    char directory[MAX_PATH];
    char path[MAX_PATH];
    ASSERT_NE(::GetTempPathA(MAX_PATH, directory), 0u);
    ASSERT_NE(::GetTempFileNameA(directory, "twl", 0, path), 0u);
    path_ = path;
  }

  void TearDown() override { ::DeleteFileA(path_.c_str()); }

  HANDLE OpenUnshared() const {
    return ::CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OVERLAPPED, nullptr);
  }

  std::string path_;
};

TEST_F(SerialOpen, NoOtherOpenWhileOpenAndAnyOnceClosed) {
  {
    auto first = OpenSerialPort(path_);
    ASSERT_TRUE(first.ok()) << first.cause;
    auto second = OpenSerialPort(path_);
    EXPECT_FALSE(second.ok());
    EXPECT_EQ(second.cause, ERROR_SHARING_VIOLATION);
    // Each access is refused because the first open shares none.
    for (const DWORD access : {DWORD{GENERIC_READ}, DWORD{GENERIC_WRITE}, DWORD{DELETE}}) {
      const HANDLE other = ::CreateFileA(path_.c_str(), access,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
      EXPECT_EQ(other, INVALID_HANDLE_VALUE) << "access " << std::hex << access;
      if (other != INVALID_HANDLE_VALUE) {
        ::CloseHandle(other);
      }
    }
  }
  // Closed means released.
  EXPECT_TRUE(OpenSerialPort(path_).ok());
}

// Without its own time-outs the port would keep another program's: the open fails with
// SetCommTimeouts' cause (ERROR_NOT_SUPPORTED under Wine) and leaves nothing open.
TEST_F(SerialOpen, APortThatTakesNoTimeoutsIsNotOpened) {
  const HANDLE file = OpenUnshared();
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  COMMTIMEOUTS timeouts{};
  ASSERT_FALSE(::SetCommTimeouts(file, &timeouts));
  const int refused = static_cast<int>(::GetLastError());
  ::CloseHandle(file);

  EXPECT_EQ(OpenSerialTransport(path_, Timing{}).cause, refused);
  const HANDLE again = OpenUnshared();
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  ::CloseHandle(again);
}

}  // namespace
}  // namespace tickwell
