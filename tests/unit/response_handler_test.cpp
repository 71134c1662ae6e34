#include "protocol/response_handler.h"

#include <gtest/gtest.h>

#include <string>

namespace tickwell {
namespace {

class HandleResponseTest : public ::testing::Test {
 protected:
  // reply holds the response code and data; the end byte is added.
  int Handle(std::string reply) {
    reply.push_back(static_cast<char>(0xC8));
    return HandleResponse(target_, reinterpret_cast<const uint8_t*>(reply.data()),
                          static_cast<int>(reply.size()));
  }

  void SetIdentity(int id, int model, int extended) {
    identity_.node_id = id;
    identity_.model_code = model;
    identity_.extended_model_code = extended;
  }

  void ExpectIdentity(int id, int model, int extended) {
    EXPECT_EQ(identity_.node_id, id);
    EXPECT_EQ(identity_.model_code, model);
    EXPECT_EQ(identity_.extended_model_code, extended);
  }

  NodeIdentity identity_;
  NodeMirror mirror_;
  const ResponseTarget target_{identity_, mirror_};
};

TEST_F(HandleResponseTest, ModelReply) {
  const struct {
    std::string reply;
    int id, model, extended;
  } cases[] = {
      {"md/!", 0, 1, 0},          // ID byte 0x2F is ID 0
      {"md !", 15, 1, 0},         // ID byte 0x20 is ID 15
      {"md//!", 0, 15, 1},        // model 15 takes the extended byte
      {"md/!!", 0, 1, 0},         // any other model ignores it
      {"md//", 0, 15, 0},         // model 15 without an extended byte
      {"md\x30\x1f", -1, -1, 0},  // no range is enforced
      {"md\x10\x21", 31, 1, 0},
      {"md\xff\xc7", -208, 167, 0},  // a byte of 0x80 or more counts from 128 to 255
      {"md//\xff", 0, 15, 223},
  };
  for (const auto& c : cases) {
    SetIdentity(9, 9, 9);
    EXPECT_EQ(Handle(c.reply), 1) << c.reply;
    ExpectIdentity(c.id, c.model, c.extended);
  }
}

TEST_F(HandleResponseTest, RecognisedWithWrongLengthButChangesNothing) {
  SetIdentity(9, 9, 9);
  mirror_.output_count = 5;
  mirror_.active = 7;
  for (const std::string reply :
       {"md", "md/", "md//!!", "oj", "oj!!", "oh!", "oh!!!", "oi!0a0", "oi!0a0a0"}) {
    EXPECT_EQ(Handle(reply), 1) << reply;
  }
  ExpectIdentity(9, 9, 9);
  EXPECT_EQ(mirror_.active, 7);
  for (const auto& channel : mirror_.channels) {
    EXPECT_EQ(channel.enabled, 0);
    EXPECT_EQ(channel.on_time, 0);
  }
}

TEST_F(HandleResponseTest, AcknowledgementsAreRecognisedWhateverTheirData) {
  for (const std::string reply : {"oc", "ol", "ot", "ocxyz"}) {
    EXPECT_EQ(Handle(reply), 1) << reply;
  }
}

TEST_F(HandleResponseTest, UnknownCodesAndShortFramesAreNotRecognised) {
  for (const std::string reply : {"ok", "OC", "zz!", "o"}) {
    EXPECT_EQ(Handle(reply), 0) << reply;
  }
  // The end byte alone arrives with length -1; nothing before it may be read.
  EXPECT_EQ(HandleResponse(target_, nullptr, -1), 0);
  EXPECT_EQ(HandleResponse(target_, nullptr, 0), 0);
}

TEST_F(HandleResponseTest, RunningState) {
  EXPECT_EQ(Handle("oj!"), 1);
  EXPECT_EQ(mirror_.active, 1);
  EXPECT_EQ(Handle("oj "), 1);
  EXPECT_EQ(mirror_.active, 0);
  EXPECT_EQ(Handle("oj\xff"), 1);
  EXPECT_EQ(mirror_.active, 223);
}

TEST_F(HandleResponseTest, EnableBitsOnlyForChannelsBelowTheOutputCount) {
  mirror_.output_count = 5;
  EXPECT_EQ(Handle("oh%!"), 1);  // 0x25: DO1 and DO3; 0x21: DO5
  const int all[] = {1, 0, 1, 0, 1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(mirror_.channels[i].enabled, all[i]) << i;
  }
  mirror_.output_count = 2;
  EXPECT_EQ(Handle("oh\x7e "), 1);  // upper bits are not read; DO3 and DO5 keep their flags
  const int two[] = {0, 1, 1, 0, 1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(mirror_.channels[i].enabled, two[i]) << i;
  }
}

TEST_F(HandleResponseTest, TimesOfOneChannel) {
  EXPECT_EQ(Handle("oi!0aFF"), 1);
  EXPECT_EQ(mirror_.channels[1].on_time, 10);
  EXPECT_EQ(mirror_.channels[1].off_time, 255);
  EXPECT_EQ(Handle("oi$ 1-1"), 1);
  EXPECT_EQ(mirror_.channels[4].on_time, 1);
  EXPECT_EQ(mirror_.channels[4].off_time, -1);
}

TEST_F(HandleResponseTest, TimesForAChannelOutsideTheFiveWriteNothing) {
  for (const std::string reply : {"oi%0a0a",
                                  "oi\x1f"
                                  "0a0a",
                                  "oi\xff"
                                  "0a0a"}) {
    EXPECT_EQ(Handle(reply), 1);
  }
  for (const auto& channel : mirror_.channels) {
    EXPECT_EQ(channel.on_time, 0);
    EXPECT_EQ(channel.off_time, 0);
  }
}

}  // namespace
}  // namespace tickwell
