/*
 * Checks which received frames count as the answer to a command. A command text is turned into the
 * reply it awaits, and a frame is then matched against that reply and the node asked. The table
 * pairs accepted frames with near misses in address, code or channel.
 */
#include "link/awaited_reply.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/commands.h"

namespace tickwell {
namespace {

const std::string kEnd(1, static_cast<char>(0xC8));

// Takes the command as text and derives the awaited reply from it, so the rows exercise
// ReplyAwaited and Answers together. The span views the frame's own bytes, end byte included.
bool AnswersFrame(const std::string& command, int node, const std::string& frame) {
  return Answers(command::ReplyAwaited(command), node,
                 std::span(reinterpret_cast<const uint8_t*>(frame.data()), frame.size()));
}

// The address is two hexadecimal digits, so "10" means node 16 and node 10 is "0A" or "0a". The
// code is the command's in lower case, which is how an echo of "MD" is told from the reply "md". A
// channel is one character, 32 plus its index: 1 is "!", 2 is a double quote and 4 is "$". A reply
// that leaves the channel out is accepted, but one that names another channel is not.
TEST(AwaitedReply, OnlyTheNodeAskedWithTheCommandsCodeAndChannelAnswers) {
  const struct {
    std::string command;
    int node;
    std::string frame;
    bool answers;
  } cases[] = {
      {command::AskModel(), 5, "05md,!" + kEnd, true},
      {command::AskModel(), 5, "05md" + kEnd, true},     // no data: recognised, changes nothing
      {command::AskModel(), 5, "06md,!" + kEnd, false},  // another node's
      {command::AskModel(), 10, "0Amd,!" + kEnd, true},
      {command::AskModel(), 10, "0amd,!" + kEnd, true},   // the address in either case
      {command::AskModel(), 10, "10md,!" + kEnd, false},  // decimal 10 is not node 10
      {command::AskModel(), 254, "FEmd,!" + kEnd, true},
      {command::AskModel(), 15, "0fmd,!" + kEnd, true},
      {command::AskModel(), 16, "0gmd,!" + kEnd, false},  // no hexadecimal digit
      {command::AskModel(), 5, "0xmd,!" + kEnd, false},
      {command::AskModel(), 5, "05oj!" + kEnd, false},  // another command's
      {command::AskModel(), 5, "05MD" + kEnd, false},   // its own echo
      {command::AskModel(), 5, "05m" + kEnd, false},
      {command::AskModel(), 5, kEnd, false},
      {command::AskRunning(), 5, "05oj!" + kEnd, true},
      {command::AskEnableBits(), 5, "05oh% " + kEnd, true},
      {command::AskTimes(1), 5, "05oi!0A0B" + kEnd, true},
      {command::AskTimes(1), 5, "05oi\"0A0B" + kEnd, false},  // another channel
      {command::AskTimes(1), 5, "05oi" + kEnd, true},         // no channel to tell
      {command::AskTimes(4), 5, "05oi$0A0B" + kEnd, true},
      {command::SetEnableBits(1), 5, "05oc" + kEnd, true},
      {command::SetEnableBits(1), 5, "05ot" + kEnd, false},
      {command::SetTimes(2, 10, 20), 5, "05ot" + kEnd, true},
      {command::SetTimes(2, 10, 20), 5, "05ot\"" + kEnd, true},  // carries its channel
      {command::SetTimes(2, 10, 20), 5, "05ot!" + kEnd, false},  // another channel's
      {command::SetRunning(true), 5, "05ol" + kEnd, true},
      {command::SetRunning(true), 5, "05oc" + kEnd, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnswersFrame(c.command, c.node, c.frame), c.answers)
        << c.command << " to " << c.node << ": " << c.frame;
  }
}

}  // namespace
}  // namespace tickwell
