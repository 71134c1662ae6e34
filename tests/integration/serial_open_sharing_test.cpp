// The serial open shares the port with no one. Windows refuses a second open of a COM port
// whatever the share mode; Wine keeps share modes for files only, so its COM ports, Unix
// devices, are not held exclusively. A file opened as the port shows the mode that was asked.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "link/transport.h"

namespace tickwell {
namespace {

class SerialOpenSharing : public ::testing::Test {
 protected:
  void SetUp() override {
    char directory[MAX_PATH];
    char path[MAX_PATH];
    ASSERT_NE(::GetTempPathA(MAX_PATH, directory), 0u);
    ASSERT_NE(::GetTempFileNameA(directory, "twl", 0, path), 0u);
    path_ = path;
  }

  void TearDown() override { ::DeleteFileA(path_.c_str()); }

  std::string path_;
};

TEST_F(SerialOpenSharing, NoOtherOpenWhileOpenAndAnyOnceClosed) {
  {
    auto first = OpenSerialTransport(path_, Timing{});
    ASSERT_TRUE(first.ok()) << first.cause;
    auto second = OpenSerialTransport(path_, Timing{});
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
  EXPECT_TRUE(OpenSerialTransport(path_, Timing{}).ok());
}

}  // namespace
}  // namespace tickwell
