/*
 * Checks the text report of the engine's statistics board: its default values, the values written
 * to it, its limits, and the cases in which it yields no text. The fixture builds a separate board
 * on a manual clock, so the running time in the first line moves only when a test advances it.
 * Tests write the board's public fields directly, fetch the text through Report and compare it
 * line by line through Lines. A board copies the process-wide mode when it is constructed, so a
 * test that cares about the mode must set it before creating the board.
 */
#include "avkit/comp/libKAVO/KAVOEngineStat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace kavo_engine_stat_test {

class EngineStatTest : public ::testing::Test {
 protected:
  // The manual clock is put in place before the board is built, so no time the board reads can
  // come from the real clock.
  void SetUp() override {
    clock_ = std::make_shared<plat::ManualClock>();
    scoped_ = std::make_unique<plat::ScopedClock>(clock_);
    board_ = std::make_unique<CKAVOEngineStat>();
  }

  // The buffer is filled with 'x' first, so the returned length agrees with the string's only if
  // the board wrote its own terminator at that place. The default capacity is larger than the
  // longest report.
  std::string Report(int32_t capacity = 2048) {
    std::vector<char> buffer(static_cast<size_t>(capacity), 'x');
    const int32_t length = board_->GetEngineStatStr(buffer.data(), capacity);
    EXPECT_EQ(static_cast<size_t>(length), std::string(buffer.data()).size());
    return std::string(buffer.data());
  }

  // A newline at the end of the text adds no empty last entry, so the size of the result is the
  // number of report lines. Text after the last newline is still kept as a line.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return lines;
  }

  // Destroyed from the bottom up: the board goes first, then the scope that installed the clock,
  // then this reference to the clock.
  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scoped_;
  std::unique_ptr<CKAVOEngineStat> board_;
};

TEST_F(EngineStatTest, NullBufferOrNoLengthLogsAndWritesNothing) {
  // Enabled on purpose, so that the zero results below come from the arguments and not from a
  // board that is switched off.
  board_->Enable();
  plat::ConsoleLog::Capture console;
  EXPECT_EQ(0, board_->GetEngineStatStr(nullptr, 100));
  char buffer[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(0, board_->GetEngineStatStr(buffer, 0));
  EXPECT_EQ(0, board_->GetEngineStatStr(buffer, -3));
  EXPECT_EQ('a', buffer[0]);
  const auto messages = kavo_log_test::KavoMessages(console);
  ASSERT_EQ(3u, messages.size());
  // Searching backwards from position 0 can match only at the start, which makes this a test for
  // the prefix.
  EXPECT_EQ(0u, messages[0].rfind("engineStatStr: ", 0));
  EXPECT_NE(std::string::npos, messages[0].find(",maxBufLen: 100"));
  EXPECT_NE(std::string::npos, messages[2].find(",maxBufLen: -3"));
}

TEST_F(EngineStatTest, DisabledBoardAndShortBufferGiveZerosOnly) {
  std::vector<char> buffer(300, 'x');
  EXPECT_EQ(0, board_->GetEngineStatStr(buffer.data(), 300));
  // The whole buffer is cleared, not just its first byte, so all 300 bytes must be zero.
  EXPECT_EQ(std::vector<char>(300, 0), buffer);

  board_->Enable();
  // With 64 bytes even an enabled board writes no partial report; it clears the buffer and returns
  // 0.
  std::vector<char> small(64, 'x');
  EXPECT_EQ(0, board_->GetEngineStatStr(small.data(), 64));
  EXPECT_EQ(std::vector<char>(64, 0), small);

  board_->Disable();
  // Filled anew, since the zeros left by the first call would otherwise hide a call that wrote
  // nothing.
  std::fill(buffer.begin(), buffer.end(), 'x');
  EXPECT_EQ(0, board_->GetEngineStatStr(buffer.data(), 300));
  EXPECT_EQ(std::vector<char>(300, 0), buffer);
}

TEST_F(EngineStatTest, CreationValuesInModeZeroFiveSecondsAfterStart) {
  SetKavoEngineMode(0);
  // The board from SetUp may have taken another mode that an earlier test left behind, so it is
  // replaced now that the mode is 0.
  board_ = std::make_unique<CKAVOEngineStat>();
  // The 30 seconds before Enable must not show in the report. Time runs from Enable, and 5999 ms
  // is cut down to 5 whole seconds, not rounded to 6.
  clock_->advance(plat::seconds(30));
  board_->Enable();
  clock_->advance(plat::millis(5999));
  const std::vector<std::string> expected = {
      "V:11532 M:0 _ T:5s",
      "AEC :OFF I:-1,-1 F:-1,-1 O:-1,-1",
      "AGC :OFF G:-1.0dB N:-1.0dB M:-1.0dB E:-1.0dB",
      "NS  :OFF",
      "VAD :OFF",
      "MIX :    -1,-1",
      "CAP :    hw:-1,-1 sr:-1,-1",
      "         0,0,0,0,0",
      "PLAY:    hw:-1,-1 sr:-1,-1",
      "         0,0,0,0,0",
      "ENC :    UNKNOWN -1,-1 B:-1",
  };
  EXPECT_EQ(expected, Lines(Report()));
}

TEST_F(EngineStatTest, ModeIsTakenAtCreation) {
  SetKavoEngineMode(3);
  CKAVOEngineStat board;
  // The process mode changes back after the board exists, yet the report must still say M:3.
  SetKavoEngineMode(0);
  board.Enable();
  char buffer[1024];
  ASSERT_GT(board.GetEngineStatStr(buffer, sizeof(buffer)), 0);
  EXPECT_EQ(0u, std::string(buffer).rfind("V:11532 M:3 _ T:0s\n", 0));
}

TEST_F(EngineStatTest, WrittenValuesAndNodeSwitchesAppear) {
  // The board keeps only pointers to these local objects. They have to outlive every report made
  // while they are set, and Disable drops the pointers before the test ends.
  struct Prep : KavoPrepStatSwitches {
    bool IsAGCEnabled() const override { return true; }
    bool IsVADEnabled() const override { return true; }
  } prep;
  struct Echo : KavoEchoStatSwitches {
    bool IsNSEnabled() const override { return true; }
  } echo;
  board_->Enable();
  board_->aecFlag = 1;
  board_->echoInput[0] = 16000;
  board_->echoInput[1] = 1;
  // 3.25 is exact in binary, so printing one decimal meets a true tie, which goes to the even
  // digit: 3.2, not 3.3.
  board_->levels[0] = 3.25f;
  board_->captureMeter[4] = -7;
  board_->encoderStreamType = 0x1006;
  board_->encoderValues[0] = 16000;
  board_->encoderValues[1] = 1;
  board_->encoderBitRate = 24000;
  board_->prepNode = &prep;
  board_->echoNode = &echo;
  const auto lines = Lines(Report());
  ASSERT_EQ(11u, lines.size());
  EXPECT_EQ("AEC :ON  I:16000,1 F:-1,-1 O:-1,-1", lines[1]);
  EXPECT_EQ("AGC :ON  G:3.2dB N:-1.0dB M:-1.0dB E:-1.0dB", lines[2]);
  EXPECT_EQ("NS  :ON ", lines[3]);
  EXPECT_EQ("VAD :ON ", lines[4]);
  EXPECT_EQ("         0,0,0,0,-7", lines[7]);
  EXPECT_EQ("ENC :    SILK 16000,1 B:24000", lines[10]);

  // Stopping drops the node references; the flags they set stay.
  board_->Disable();
  EXPECT_EQ(nullptr, board_->prepNode);
  EXPECT_EQ(nullptr, board_->echoNode);
  board_->Enable();
  EXPECT_EQ("VAD :ON ", Lines(Report())[4]);
}

TEST_F(EngineStatTest, AtMostSixActiveDecoderSlotsAreListedInIndexOrder) {
  board_->Enable();
  // Seven slots are active with gaps between them. The limit of six ends the list at slot 8, and
  // slot 9 is left out, which gives 11 fixed lines plus 6, or 17.
  const int active[] = {0, 2, 3, 5, 6, 8, 9};
  for (int index : active) {
    board_->decoders[index].active = 1;
    board_->decoders[index].streamType = 0x1006;
    board_->decoders[index].values[0] = 16000;
    // The slot's own index goes in as a value, so each line shows that its data came from the slot
    // it names.
    board_->decoders[index].values[1] = index;
  }
  board_->decoders[5].streamType = 0x1234;
  const auto lines = Lines(Report());
  ASSERT_EQ(17u, lines.size());
  const std::vector<std::string> decoderLines(lines.begin() + 11, lines.end());
  const std::vector<std::string> expected = {
      "DEC0:    SILK 16000,0", "DEC2:    SILK 16000,2",    "DEC3:    SILK 16000,3",
      "DEC5:    UNKNOWN 16000,5", "DEC6:    SILK 16000,6", "DEC8:    SILK 16000,8",
  };
  EXPECT_EQ(expected, decoderLines);
}

TEST_F(EngineStatTest, ReportLongerThanTheTextBufferStopsAddingDecoderLines) {
  board_->Enable();
  // The widest values push the first part so far that the sixth decoder
  // line no longer fits in 1023 characters.
  std::fill(std::begin(board_->textA), std::end(board_->textA) - 1, 'a');
  // The last element is left alone so that the text keeps its terminator.
  std::fill(std::begin(board_->textB), std::end(board_->textB) - 1, 'b');
  for (int index = 0; index < kKavoDecoderStatSlots; ++index) {
    board_->decoders[index].active = 1;
    board_->decoders[index].streamType = 0x3002;  // the longest name
    board_->decoders[index].values[0] = -2000000000;
    board_->decoders[index].values[1] = -2000000000;
  }
  for (auto& v : board_->captureFormat) v = -2000000000;
  for (auto& v : board_->playbackFormat) v = -2000000000;
  for (auto& v : board_->echoInput) v = -2000000000;
  for (auto& v : board_->echoFarEnd) v = -2000000000;
  for (auto& v : board_->echoOutput) v = -2000000000;
  for (auto& v : board_->mixValues) v = -2000000000;
  // Near the lowest float, so each level takes 39 digits before the decimal point and lengthens
  // the fixed part of the report the most.
  for (auto& v : board_->levels) v = -3.4e38f;
  for (auto& v : board_->captureMeter) v = -32768;
  for (auto& v : board_->playbackMeter) v = -32768;
  for (auto& v : board_->encoderValues) v = -2000000000;
  board_->encoderBitRate = -2000000000;
  board_->version = -2000000000;
  board_->mode = -2000000000;
  clock_->advance(plat::seconds(4000000));
  plat::ConsoleLog::Capture console;
  // Report offers 2048 bytes, so the limit met here is that of the board's own text buffer and not
  // the caller's.
  const std::string text = Report();
  EXPECT_LE(text.size(), 1023u);
  // A decoder line that doesn't fit is left out whole. The text therefore ends with the newline of
  // DEC4, and the refused sixth line leaves one error message.
  EXPECT_EQ('\n', text.back());
  const auto lines = Lines(text);
  const auto decoderLines = std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("DEC", 0) == 0; });
  EXPECT_EQ(5, decoderLines);
  EXPECT_EQ("DEC4:    RR_INTERNAL -2000000000,-2000000000", lines.back());
  const auto messages = kavo_log_test::KavoMessages(console);
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(0u, messages[0].rfind("[strcatAudioEngineStat] ERROR nLen, nLen: ", 0));
}

TEST_F(EngineStatTest, StreamTypeNames) {
  const struct {
    int32_t code;
    const char* name;
  } cases[] = {{0x1000, "AUDIO"}, {0x1001, "PCM"}, {0x1003, "CELT_0_11_1"}, {0x1006, "SILK"},
               {0x100C, "AAC_LC"}, {0x2000, "VIDEO"}, {0x3002, "RR_INTERNAL"}, {0x5000, "MISC"},
               {0x100D, "UNKNOWN"}, {-1, "UNKNOWN"}};
  // The name lookup is static and needs no board. Codes that it doesn't know, negative ones
  // included, give UNKNOWN and never a null pointer.
  for (const auto& c : cases) EXPECT_STREQ(c.name, CKAVOEngineStat::StreamTypeName(c.code)) << c.code;
}

TEST(EngineStatBoardTest, OneBoardPerProcess) {
  // Comparing addresses shows that both calls return the same object and not an equal copy.
  CKAVOEngineStat* first = &KavoEngineStat();
  EXPECT_EQ(first, &KavoEngineStat());
  EXPECT_EQ(11532, first->version);
}

}  // namespace kavo_engine_stat_test
