// The access point's identifier conversions and transfer keys, asked over
// TCP by a client built from the transport's frame classes.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "open_bdh.pb.h"
#include "svccmd_im_open_tinyid_to_userid.pb.h"
#include "svccmd_im_open_userid_to_tinyid.pb.h"
#include "tests/testnet/imserver/ImServerTestSupport.h"

namespace {

namespace u2t = corvane::im::im_service::im_open::userid_to_tinyid;
namespace t2u = corvane::im::im_service::im_open::tinyid_to_userid;

// Starts the base fixture's server, gives it two accounts, and lets each test send one command at
// a time through `Ask` and check the decoded reply message. `bob` (20001) and `carol` (30001) are
// the identifiers the conversions are expected to find.
class ImServerAccountsTest : public ssotest::ServerTest {
 protected:
  void SetUp() override {
    // A failed ASSERT inside the base `SetUp` returns from that function only; the wrapper ends
    // this one too, so no account is added after a failed start.
    ASSERT_NO_FATAL_FAILURE(ServerTest::SetUp());
    server_.addAccount({"884", 1400000001, "bob", 20001});
    server_.addAccount({"884", 1400000001, "carol", 30001});
  }
};

// Asked for carol, nobody and bob, the server answers two entries with error code 0, so bob, third
// in the request, stands at index 1. A caller must match entries by identifier, not by position.
TEST_F(ImServerAccountsTest, IdentifiersAreAnsweredInRequestOrderAndUnknownOnesLeftOut) {
  u2t::ReqBody request;
  request.mutable_msg_sdk_data()->set_uint32_sdk_appid(1400000001);
  for (const char* id : {"carol", "nobody", "bob"}) request.add_rpt_msg_user_id()->set_bytes_userid(id);
  u2t::RspBody reply;
  ASSERT_TRUE(Ask("openim.pbuseridtotinyid", request, &reply));
  EXPECT_EQ(reply.msg_cmd_error_code().uint32_code(), 0u);
  ASSERT_EQ(reply.rpt_msg_user_id_size(), 2);
  EXPECT_EQ(reply.rpt_msg_user_id(0).bytes_userid(), "carol");
  EXPECT_EQ(reply.rpt_msg_user_id(0).uint64_tinyid(), 30001u);
  EXPECT_EQ(reply.rpt_msg_user_id(1).uint64_tinyid(), 20001u);
  EXPECT_EQ(reply.rpt_msg_user_id(1).bytes_uidtype(), "884");
  EXPECT_EQ(reply.rpt_msg_user_id(1).uint32_userappid(), 1400000001u);

  t2u::ReqBody back;
  back.add_rpt_uint64_tiny_id(20001);
  // No account has tiny id 5, so the way back leaves it out as well and one entry remains.
  back.add_rpt_uint64_tiny_id(5);
  t2u::RspBody named;
  ASSERT_TRUE(Ask("openim.pbtinyidtouserid", back, &named));
  ASSERT_EQ(named.rpt_msg_user_id_size(), 1);
  EXPECT_EQ(named.rpt_msg_user_id(0).bytes_userid(), "bob");
}

TEST_F(ImServerAccountsTest, TransferKeysCarryUploadAndDownloadServers) {
  testnet::TransferKeys keys;
  keys.transferSig = "sig";
  keys.sessionKey = "0123456789abcdef";
  // 8080 is 0x1F90; with its bytes swapped it is 0x901F, the 36895 expected below.
  keys.uploadServers = {{"127.0.0.1", 8080}};
  keys.downloadServers = {{"127.0.0.2", 80}, {"127.0.0.3", 81}};
  keys.authKey = "dl";
  keys.authKeyVersion = 3;
  server_.setTransferKeys(keys);
  corvane::im::GetPicAddrAndKeyReqBody request;
  request.set_tinyid("10001");
  corvane::im::GetPicAddrAndKeyRspBody reply;
  ASSERT_TRUE(Ask("IMBDH.GetKeyAndIp", request, &reply));
  EXPECT_EQ(reply.transfer_sig(), "sig");
  EXPECT_EQ(reply.session_key(), "0123456789abcdef");
  ASSERT_EQ(reply.srv_addrs_size(), 2);
  const auto& upload = reply.srv_addrs(0);
  EXPECT_EQ(upload.service_type(), 1u);
  ASSERT_EQ(upload.addrs_size(), 1);
  EXPECT_EQ(upload.addrs(0).ip_type(), 1u);
  // `inet_addr` gives the address in network byte order, so the field holds that number without a
  // further conversion.
  EXPECT_EQ(upload.addrs(0).ip(), inet_addr("127.0.0.1"));
  // The port travels with its two bytes swapped.
  EXPECT_EQ(upload.addrs(0).port(), 36895u);
  const auto& download = reply.srv_addrs(1);
  EXPECT_EQ(download.service_type(), 4u);
  EXPECT_EQ(download.addrs_size(), 2);
  EXPECT_EQ(download.auth_key().auth_key(), "dl");
  EXPECT_EQ(download.auth_key().auth_key_version(), 3u);
}

}  // namespace
