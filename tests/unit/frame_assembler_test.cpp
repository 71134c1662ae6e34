/*
 * Feeds bytes one at a time to the assembler and checks what it reports and keeps. A frame may
 * have 127 bytes with its end byte; a longer one is dropped, and its remainder is skipped so that
 * it cannot be taken for a new frame.
 */
#include "link/frame_assembler.h"

#include <gtest/gtest.h>

#include <string>

namespace tickwell {
namespace {

using Result = FrameAssembler::Result;

// Pushes every byte and returns the result of the last one.
Result PushAll(FrameAssembler& assembler, const std::string& bytes) {
  // Also the result for an empty string.
  Result last = Result::kStored;
  for (const char c : bytes) {
    last = assembler.Push(static_cast<uint8_t>(c));
  }
  return last;
}

const std::string kEnd(1, static_cast<char>(kFrameEnd));

TEST(FrameAssembler, FrameOf127BytesIsComplete) {
  FrameAssembler assembler;
  EXPECT_EQ(PushAll(assembler, std::string(126, 'a') + kEnd), Result::kComplete);
  EXPECT_EQ(assembler.count(), 127);
  EXPECT_EQ(assembler.frame()[126], kFrameEnd);
}

// The byte that overflows is the end byte itself, so the dropped frame is already over. Skipping
// from here would swallow the next good frame.
TEST(FrameAssembler, EndByteAs128thByteIsDroppedAndNextFrameArrivesWhole) {
  FrameAssembler assembler;
  EXPECT_EQ(PushAll(assembler, std::string(127, 'a') + kEnd), Result::kOverflow);
  EXPECT_EQ(assembler.count(), 0);
  EXPECT_EQ(PushAll(assembler, "01oc" + kEnd), Result::kComplete);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(assembler.frame()), 4), "01oc");
}

TEST(FrameAssembler, OverlongFrameIsSkippedUpToItsEndByte) {
  FrameAssembler assembler;
  EXPECT_EQ(PushAll(assembler, std::string(128, 'a')), Result::kOverflow);
  // The rest of the dropped frame, however long, never reaches the buffer.
  EXPECT_EQ(PushAll(assembler, std::string(300, 'b')), Result::kSkipped);
  EXPECT_EQ(assembler.count(), 0);
  // The late end byte still belongs to the dropped frame: it ends the skipping but completes
  // nothing.
  EXPECT_EQ(PushAll(assembler, kEnd), Result::kSkipped);
  EXPECT_EQ(PushAll(assembler, "01ol" + kEnd), Result::kComplete);
  EXPECT_EQ(assembler.count(), 5);
}

TEST(FrameAssembler, ClearEndsSkipping) {
  FrameAssembler assembler;
  // Overflows at byte 128 and is skipping by byte 130. Without Clear, the frame below would be
  // skipped up to its end byte.
  PushAll(assembler, std::string(130, 'a'));
  assembler.Clear();
  EXPECT_EQ(PushAll(assembler, "01ol" + kEnd), Result::kComplete);
}

}  // namespace
}  // namespace tickwell
