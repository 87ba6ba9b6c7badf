// The user object's identifier conversion and push acknowledgement against
// the loopback access point.
#include <gtest/gtest.h>

#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "svccmd_im_push_msg_push.pb.h"
#include "testnet/imserver/ImServer.h"
#include "testnet/imserver/ServerMessages.h"
#include "tests/imkit/imcore/src/msg_manager/e2e/AccessPointManagerTest.h"

namespace imcore::testing {
namespace {

class UserAccessPointTest : public AccessPointManagerTest {
 protected:
  void SetUp() override {
    AccessPointManagerTest::SetUp();
    server_.addAccount({"884", 1400000001, "bob", 2002});
    server_.addAccount({"884", 1400000001, "carol", 3003});
    server_.addAccount({"884", 1400000001, "low", 999});
  }
  static ZELUser Account(const std::string& identifier) {
    ZELUser user;
    user.account_type = "884";
    user.app_id_at_3rd = "1400000001";
    user.identifier = identifier;
    return user;
  }
};

TEST_F(UserAccessPointTest, ConversionsGoToTheAccessPointAndAreCached) {
  IdCvt* cvt = user_->GetIdCvt();
  std::vector<ZELUser> users{Account("bob"), Account("low"), Account("ghost")};
  std::vector<std::string> keys;
  cvt->UserIdToTinyId(
      users,
      [&](const std::vector<ZELUser>& found) {
        for (const ZELUser& user : found) keys.push_back(user.ToKey());
      },
      nullptr);
  EXPECT_EQ(keys, (std::vector<std::string>{"884:bob:1400000001:2002"}));
  EXPECT_EQ(Logged("tinyidConvert failed: identifier=low"), 1u);

  std::vector<uint64_t> tinyids{0, 10000, 3003, 2002};
  keys.clear();
  cvt->TinyIdToUserId(
      tinyids,
      [&](const std::vector<ZELUser>& found) {
        for (const ZELUser& user : found) keys.push_back(user.ToKey());
      },
      nullptr);
  // bob is cached from the first answer; only carol was asked for.
  EXPECT_EQ(tinyids, (std::vector<uint64_t>{3003}));
  EXPECT_EQ(keys, (std::vector<std::string>{"884:bob:1400000001:2002",
                                            "884:carol:1400000001:3003"}));
  EXPECT_EQ(server_.requests().size(), 2u);
}

TEST_F(UserAccessPointTest, APushIsAcknowledgedWithItsCookie) {
  // One answered request first: the access point then knows the connection.
  std::vector<uint64_t> tinyids{2002};
  bool answered = false;
  user_->GetIdCvt()->TinyIdToUserId(
      tinyids, [&](const std::vector<ZELUser>&) { answered = true; }, nullptr);
  ASSERT_TRUE(answered);
  testnet::ServerMessageFields fields;
  fields.type = 734;
  ASSERT_EQ(server_.pushMessage(testnet::buildServerMessage(fields), "ack-7"), 1u);
  std::optional<ReceivedPush> push = ap_->NextPush();
  ASSERT_TRUE(push.has_value());
  EXPECT_TRUE(user_->ManualPush(push->body));
  auto ack = server_.waitForRequest("im_open_push.msg_push", 1, std::chrono::seconds(20));
  ASSERT_TRUE(ack.has_value());
  corvane::im::im_service::msg_push::RspBody body;
  ASSERT_TRUE(imcore::parseFramedSsoMessage(ack->body, body));
  EXPECT_EQ(body.bytes_ack_cookie(), "ack-7");
}

}  // namespace
}  // namespace imcore::testing
