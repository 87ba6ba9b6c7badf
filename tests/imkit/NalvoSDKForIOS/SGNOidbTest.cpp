#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "SGNTestSupport.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/NalvoSDKForIOS/SGNOidb.h"
#include "oidb/cmd0x602.pb.h"
#include "oidb/cmd0xa0b.pb.h"
#include "platform/AppPaths.h"

namespace {

using corvane::im::oidb::OIDBHead;

using sgntest::Bytes;

// Head {command 0xa0b}: 10 8b 14. Body {sdk_appid 1400, account ""}:
// 08 f8 0a 1a 00.
OIDBHead ThreeByteHead() {
  OIDBHead head;
  head.set_uint32_command(kSGNOidbCmdExchange);
  return head;
}
corvane::im::oidb::cmd0xa0b::ReqBody FiveByteBody() {
  corvane::im::oidb::cmd0xa0b::ReqBody body;
  body.set_sdk_appid(1400);
  body.set_account("");
  return body;
}
const std::string kGoldenFrame = Bytes({0x28, 0, 0, 0, 3, 0, 0, 0, 5, 0x10, 0x8b, 0x14, 0x08, 0xf8,
                                        0x0a, 0x1a, 0x00, 0x29});

TEST(SGNOidbFrame, PacksHeadAndBodyBetweenBracketsWithTheirLengths) {
  const auto frame = SGNPackOidb(ThreeByteHead(), FiveByteBody());
  ASSERT_TRUE(frame);
  EXPECT_EQ(*frame, kGoldenFrame);
  EXPECT_EQ(frame->size(), 18u);

  OIDBHead head;
  corvane::im::oidb::cmd0xa0b::ReqBody body;
  ASSERT_TRUE(SGNUnpackOidb(kGoldenFrame, &head, &body));
  EXPECT_EQ(head.uint32_command(), 0xa0bu);
  EXPECT_EQ(body.sdk_appid(), 1400u);
  EXPECT_TRUE(body.has_account());
}

TEST(SGNOidbFrame, ServiceTypeZeroIsWrittenWhenSet) {
  OIDBHead head = ThreeByteHead();
  head.set_uint32_service_type(0);
  corvane::im::oidb::cmd0xa0b::ReqBody empty;
  EXPECT_EQ(SGNPackOidb(head, empty),
            Bytes({0x28, 0, 0, 0, 5, 0, 0, 0, 0, 0x10, 0x8b, 0x14, 0x18, 0x00, 0x29}));
}

TEST(SGNOidbFrame, RefusesToPackAMessageWithoutItsRequiredField) {
  corvane::im::oidb::ReqBody_0x88f body;  // field 1 is required
  EXPECT_FALSE(SGNPackOidb(ThreeByteHead(), body));
  body.set_uint32_req_1(1);
  EXPECT_TRUE(SGNPackOidb(ThreeByteHead(), body));
}

TEST(SGNOidbFrame, RefusesMalformedFrames) {
  std::string longer = kGoldenFrame;
  longer.push_back(')');  // one more than H + B + 10; head and body still parse
  std::string shorter = kGoldenFrame;
  shorter[8] = 6;  // B of 6 with 5 body bytes: one less than H + B + 10
  std::string cut = kGoldenFrame;
  cut.erase(cut.size() - 2, 1);  // a byte of the body gone
  std::string badBody = kGoldenFrame;
  badBody.replace(12, 5, Bytes({0xff, 0xff, 0xff, 0xff, 0xff}));
  std::string badHead = kGoldenFrame;
  badHead.replace(9, 3, Bytes({0x10, 0x8b, 0x94}));  // varint runs into the body
  std::string noOpen = kGoldenFrame;
  noOpen[0] = '[';
  std::string noClose = kGoldenFrame;
  noClose.back() = ']';
  // 0xffffffff + 1 wraps to 0 in 32 bits, which would match a 10-byte frame.
  const std::string wrapping = Bytes({0x28, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 1, 0x29});
  const std::tuple<const char*, std::string> cases[] = {
      {"one byte longer", longer},   {"one byte shorter", shorter}, {"cut body", cut},
      {"unparsable body", badBody},  {"unparsable head", badHead},  {"no (", noOpen},
      {"no )", noClose},             {"under 10 bytes", "(\0\0\0\0\0\0\0)"},
      {"wrapping lengths", wrapping}, {"empty", ""},
  };
  for (const auto& [name, frame] : cases) {
    OIDBHead head;
    corvane::im::oidb::cmd0xa0b::ReqBody body;
    EXPECT_FALSE(SGNUnpackOidb(frame, &head, &body)) << name;
  }
  OIDBHead head;
  corvane::im::oidb::cmd0xa0b::ReqBody body;
  EXPECT_TRUE(SGNUnpackOidb(Bytes({0x28, 0, 0, 0, 0, 0, 0, 0, 0, 0x29}), &head, &body))
      << "empty head and body are well formed";
}

TEST(SGNOidbFrame, ByteAndTextConversions) {
  EXPECT_EQ(SGNStringToBytes("账号a"), "\xe8\xb4\xa6\xe5\x8f\xb7" "a");
  EXPECT_EQ(SGNBytesToString("user_01"), "user_01");
  EXPECT_EQ(SGNBytesToString(Bytes({'a', 0xe8, 'b'})), "a?b");
  EXPECT_EQ(SGNBytesToData(Bytes({0, 1, 0xff})), Bytes({0, 1, 0xff}));
}

TEST(SGNOidbMessages, FieldNumbersOfTheLoginCommands) {
  corvane::im::oidb::cmd0xa0b::RspBody rsp;
  rsp.set_uin(12345);
  rsp.set_d2_key("K");
  rsp.set_identifier("id");
  rsp.set_sgn_ticket("t");
  EXPECT_EQ(rsp.SerializeAsString(),
            Bytes({0x08, 0xb9, 0x60, 0x22, 1, 'K', 0x3a, 2, 'i', 'd', 0x42, 1, 't'}));

  corvane::im::oidb::cmd0x602::RspBody query;
  ASSERT_TRUE(query.ParseFromString(Bytes({0x0a, 0x04, 0x08, 0x01, 0x38, 0x03})));
  ASSERT_EQ(query.users_size(), 1);
  EXPECT_EQ(query.users(0).query_result(), 3u);  // field 1 skipped, field 7 read
}

class OidbErrorTextTest : public ::testing::Test {
 protected:
  void SetUp() override { Nalvo64_NalvoPlatformInfo::shared().nalvoPlatformDataInit(); }
  void TearDown() override { Nalvo64_NalvoPlatformInfo::shared().nalvoPlatformDataInit(); }
  plat::ScopedTestHome home_;
};

TEST_F(OidbErrorTextTest, ResultCodesInTheThreeLanguages) {
  struct Case {
    int32_t code;
    const char* en;
    const char* zhcn;
    const char* zhtw;
  };
  const Case busy{0, "Server busy, please try again later", "服务器繁忙，请稍后重试",
                  "伺服器繁忙，請稍後重試"};
  const Case usersig{0, "Invalid UserSig", "UserSig无效", "UserSig無效"};
  const Case publicKey{0, "Invalid public key", "公钥配置无效", "公鑰配置無效"};
  const Case config{0, "Invalid appid config", "Appid配置无效", "Appid配置無效"};
  const Case token{0, "Invalid AccessToken", "AccessToken无效", "AccessToken無效"};
  const Case bound{0, "Has bind other account", "已绑定其他帐号", "已綁定其他帳號"};
  const std::pair<int32_t, Case> table[] = {
      {70000, busy},      {70001, usersig}, {70008, usersig}, {70009, publicKey},
      {70010, usersig},   {70014, usersig}, {70015, config},  {70016, publicKey},
      {70017, token},     {70018, token},   {70019, busy},    {70216, bound},
      {70215, busy},      {-1, busy},       {1, busy},
  };
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  for (const auto& [code, text] : table) {
    info.setLang(1033);
    EXPECT_EQ(SGNHelper::OIDBErrorCode2Msg(code), text.en) << code;
    info.setLang(2052);
    EXPECT_EQ(SGNHelper::OIDBErrorCode2Msg(code), text.zhcn) << code;
    info.setLang(1028);
    EXPECT_EQ(SGNHelper::OIDBErrorCode2Msg(code), text.zhtw) << code;
  }
}

}  // namespace
