// The result codes: the two server tables of the converter, the callback
// convention, and the two text helpers (formatter and hex dump).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "avkit/client/AVError.h"
#include "avkit/client/AVResultConverter.h"
#include "avkit/client/AVTextUtil.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoCtrl.h"

namespace avclienttest {
namespace {

TEST(AVResultConverterTest, EnterRoomServerCodesFollowTheirTableAndAnyOtherGives10001) {
  // Server code 0 to 34, in order.
  const std::vector<int> table = {
      0,     10003, 10002, 10003, 10003, 10005, 10003, 10003, 10001, 10003, 10002, 10001,
      10005, 10002, 10002, 10003, 10001, 10002, 10003, 10007, 10001, 10007, 10003, 10001,
      10007, 10002, 10002, 10002, 10002, 10009, 10005, 10005, 10001, 10004, 10002,
  };
  const CAVResultConverter* converter = CAVResultConverter::GetInstance();
  // The loop indexes the table without a bounds check, so a wrong length has to stop the test
  // here.
  ASSERT_EQ(table.size(), 35u);
  for (int32_t code = 0; code < 35; ++code) {
    EXPECT_EQ(converter->ConvertEnterRoomResult(code), table[code]) << "server code " << code;
  }
  // Ties the named constants to rows of the table, such as index 19, which holds 10007, and then
  // leaves the range on both sides: 35 is the first code past the end and -1 the first below it.
  // The fallback 10001 is also a regular row value (code 8), so a caller cannot tell an unknown
  // code from a known one by the result.
  const std::vector<std::pair<int32_t, int>> named = {
      {19, AV_ERR_SERVER_10007}, {21, AV_ERR_SERVER_10007}, {24, AV_ERR_SERVER_10007},
      {29, AV_ERR_SERVER_10009}, {33, AV_ERR_SERVER_10004}, {35, AV_ERR_SERVER_FAILED},
      {-1, AV_ERR_SERVER_FAILED}, {1000, AV_ERR_SERVER_FAILED}, {INT32_MIN, AV_ERR_SERVER_FAILED},
  };
  for (const auto& [code, expected] : named) {
    EXPECT_EQ(converter->ConvertEnterRoomResult(code), expected) << "server code " << code;
  }
}

TEST(AVResultConverterTest, RoomCommandResultsFollowTheirTableAndAnyOtherGives10001) {
  // Results -19 to 0, in order.
  const std::vector<int> table = {
      10005, 10001, 10001, 10002, 10005, 10003, 10002, 10003, 10010, 10009,
      10008, 10004, 10005, 10005, 10002, 10002, 10002, 10005, 0,     0,
  };
  const CAVResultConverter* converter = CAVResultConverter::GetInstance();
  ASSERT_EQ(table.size(), 20u);
  // The offset 19 maps the negative results onto the table: -19 reads index 0, -11 reads index 8
  // (10010) and 0 reads index 19.
  for (int32_t result = -19; result <= 0; ++result) {
    EXPECT_EQ(converter->ConvertRoomCommandResult(result), table[result + 19]) << "result " << result;
  }
  // The sign matters here: -1 counts as success, while 1 lies outside the table and is a server
  // failure.
  const std::vector<std::pair<int32_t, int>> named = {
      {-11, AV_ERR_SERVER_10010}, {-1, AV_OK}, {0, AV_OK}, {-20, AV_ERR_SERVER_FAILED},
      {1, AV_ERR_SERVER_FAILED},  {INT32_MAX, AV_ERR_SERVER_FAILED}, {INT32_MIN, AV_ERR_SERVER_FAILED},
  };
  for (const auto& [result, expected] : named) {
    EXPECT_EQ(converter->ConvertRoomCommandResult(result), expected) << "result " << result;
  }
}

TEST(AVResultConverterTest, ACallbackAnswerIsZeroOrMinusOne) {
  // Any non-zero answer becomes -1, whatever its sign, so a specific code such as 1004 does not
  // survive the conversion.
  const std::vector<std::pair<int32_t, int>> cases = {{0, 0}, {1, -1}, {-1, -1}, {1004, -1}, {INT32_MIN, -1}};
  for (const auto& [answer, expected] : cases) {
    EXPECT_EQ(CAVResultConverter::GetInstance()->ConvertCallbackResult(answer), expected) << answer;
  }
  // Both calls have to give the same object.
  EXPECT_EQ(CAVResultConverter::GetInstance(), CAVResultConverter::GetInstance());
}

TEST(AVResultCodesTest, CodesKeepTheirNumbers) {
  // The numbers are written out because callers may compare with the plain values, as the 1201
  // check in the next test does. Reordering the constants must not shift them.
  const std::vector<std::pair<int, int>> codes = {
      {AV_OK, 0},
      {AV_ERR_FAILED, 1},
      {AV_ERR_REPEATED_OPERATION, 1001},
      {AV_ERR_EXCLUSIVE_OPERATION, 1002},
      {AV_ERR_HAS_IN_THE_STATE, 1003},
      {AV_ERR_INVALID_ARGUMENT, 1004},
      {AV_ERR_TIMEOUT, 1005},
      {AV_ERR_NOT_IMPLEMENTED, 1006},
      {AV_ERR_NOT_IN_MAIN_THREAD, 1007},
      {AV_ERR_RESOURCE_IS_OCCUPIED, 1008},
      {AV_ERR_CONTEXT_NOT_EXIST, 1101},
      {AV_ERR_ROOM_NOT_EXIST, 1201},
      {AV_ERR_ROOM_NOT_EXITED, 1202},
      {AV_ERR_DEVICE_NOT_EXIST, 1301},
      {AV_ERR_ENDPOINT_NOT_EXIST, 1401},
      {AV_ERR_ENDPOINT_HAS_NO_VIDEO, 1402},
      {AV_ERR_SERVER_FAILED, 10001},
      {AV_ERR_SERVER_NO_PERMISSION, 10003},
  };
  for (const auto& [code, number] : codes) EXPECT_EQ(code, number);
}

TEST(AVResultCodesTest, ThePublicVideoControlWithoutANativeRoomAnswersRoomNotExist) {
  HVXVideoCtrl control;
  int completions = 0;
  // The error comes back as the return value alone. The completion is not run, neither for
  // switching on nor for switching off, so a caller that waits for it would wait forever.
  EXPECT_EQ(control.enableCamera(0, true, [&](int) { ++completions; }), AV_ERR_ROOM_NOT_EXIST);
  EXPECT_EQ(control.enableCamera(1, false, [&](int) { ++completions; }), 1201);
  EXPECT_EQ(completions, 0);
}

TEST(AVTextUtilTest, TheHexDumpWritesTwoUpperCaseDigitsAndASpacePerByte) {
  // Every byte gives three characters, the last one included, so three bytes make nine and the
  // text ends in a space. No bytes give an empty text.
  const struct {
    std::vector<uint8_t> bytes;
    std::string dump;
  } cases[] = {
      {{10, 255}, "0A FF "},
      {{0x00}, "00 "},
      {{0xab, 0xcd, 0x01}, "AB CD 01 "},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AVHexDump(c.bytes.data(), c.bytes.size()), c.dump);
  // A null pointer gives an empty text even with a length of 4; the length alone must not cause a
  // read.
  EXPECT_EQ(AVHexDump(nullptr, 4), "");
}

TEST(AVTextUtilTest, TheFormatterCutsLongTextsToTheirFirst1023Characters) {
  std::string long_text;
  // The running alphabet makes the position visible: a cut that dropped characters at the front
  // would not match the expected prefix.
  for (int i = 0; i < 1500; ++i) long_text.push_back(static_cast<char>('a' + i % 26));
  const std::string cut = AVFormatText("%s", long_text.c_str());
  EXPECT_EQ(cut.size(), 1023u);
  EXPECT_EQ(cut, long_text.substr(0, 1023));
  EXPECT_EQ(AVFormatText("room %u, user %s", 42u, "anna"), "room 42, user anna");
  // The boundary from both sides: 1023 characters pass whole, and one more loses only its last.
  const std::string exact(1023, 'x');
  EXPECT_EQ(AVFormatText("%s", exact.c_str()), exact);
  EXPECT_EQ(AVFormatText("%s!", exact.c_str()), exact) << "the 1024th character is cut";
  EXPECT_EQ(AVFormatText("%s", ""), "");
}

}  // namespace
}  // namespace avclienttest
