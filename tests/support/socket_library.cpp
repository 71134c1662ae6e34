// Linked into every test program: the program's start-up would make sockets usable, and the
// tests run without it.
#include <gtest/gtest.h>

#include "platform/socket_startup.h"

namespace tickwell::test {
namespace {

class SocketLibrary : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(StartSocketLibrary()); }
};

[[maybe_unused]] ::testing::Environment* const kSocketLibrary =
    ::testing::AddGlobalTestEnvironment(new SocketLibrary);

}  // namespace
}  // namespace tickwell::test
