// The one-to-one history fetch against replies made by hand: the request
// bytes of one batch and the reply faults that end the fetch.
#include <gtest/gtest.h>

#include "c2c_ramble_if.pb.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/msg_get_task/MsgGetC2CRambleTask.h"
#include "svccmd_im_msg_general.pb.h"
#include "tests/imkit/imcore/src/msg_get_task/GetTestSupport.h"
#include "tests/imkit/imcore/src/msg_manager/ManagerTestSupport.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"

namespace imcore::testing {
namespace {

using improto_test::bytesFromHex;
using improto_test::hexOf;


std::string BE32(uint32_t v) {
  std::string out;
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  return out;
}

// A general reply around a payload.
std::string Reply(const std::string& payload, uint32_t code = 0, const std::string& text = "") {
  corvane::im::im_service::general::RspBody rsp;
  rsp.mutable_msg_cmd_error_code()->set_uint32_code(code);
  if (!text.empty()) rsp.mutable_msg_cmd_error_code()->set_bytes_msg(text);
  rsp.set_bytes_rsp_body(payload);
  return rsp.SerializeAsString();
}

class RambleTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    InitAndLoad(true);
    user_->set_sdk_app_id(1400000001);
    ZELUser bob = *user_->GetSelfUser();
    bob.identifier = "bob";
    bob.tinyid = 0;
    user_->GetIdCvt()->Put(bob, kBobTinyId);
  }
  std::shared_ptr<RambleOutcome> Start(uint64_t count, const Msg& last) {
    return StartRamble(kAlice, count, last);
  }
};

TEST_F(RambleTest, TheRequestCarriesHeaderAndKeyInTheTwoLengthFraming) {
  pb::Msg record = Record(0x0102, 0x0a0b0c0d, 0);
  record.set_client_time(1000);  // no server time: the client time is the key's
  record.set_server_time(0);
  auto out = Start(5, Msg(std::make_shared<MsgNode>(record, std::weak_ptr<SessionNode>())));
  SsoCall call;
  ASSERT_TRUE(env_.TakeSso("im_open_msg.c2cramble", &call));
  corvane::im::im_service::general::ReqBody envelope;
  ASSERT_TRUE(envelope.ParseFromString(call.body));
  // Header: head (tiny id 1001, command 1), descriptor (1001, 2002, app id).
  // Request: own tiny id; assist logic (2: 5, 3: key 1000/0x102/0x0a0b0c0d,
  // 4: 2); condition (1: kind 2, time 1000).
  const std::string header = "0a05" "08e907" "1001" "120c" "08e907" "10d20f" "18819cc99b05";
  const std::string body = "08e907" "1211" "1005" "1a0b" "08e807" "108202" "188d98ac50" "2002"
                           "1a07" "0a05" "0802" "10e807";
  EXPECT_EQ(hexOf(envelope.msg_msg().msg_body().bytes_msg_content()),
            hexOf(BE32(static_cast<uint32_t>(header.size() / 2)) +
                  BE32(static_cast<uint32_t>(body.size() / 2)) + bytesFromHex(header + body)));
  call.closure->OnError(-5, "dropped");
  call.closure->Release();
  ASSERT_TRUE(PumpUntil([out] { return out->done; }));
  EXPECT_EQ(out->code, -5);
  EXPECT_EQ(out->text, "dropped");
}

TEST_F(RambleTest, ReplyFaultsEndTheFetch) {
  corvane::im::oidb::c2c::Header header;
  header.mutable_descriptor()->set_peer_tiny_id(kBobTinyId);
  const std::string h = header.SerializeAsString();
  struct Case {
    const char* name;
    std::string reply;
    int code;
    std::string text;
  };
  const Case cases[] = {
      {"header length past the end", Reply(BE32(255) + BE32(0) + h), 6001, "parse response failed"},
      {"body length past the end", Reply(BE32(static_cast<uint32_t>(h.size())) + BE32(9) + h), 6001,
       "parse response failed"},
      {"payload shorter than its lengths", Reply(std::string(7, '\0')), 6001, "parse response failed"},
      {"envelope that does not parse", std::string("\x0a\xff", 2), 6001, "parse response failed"},
      {"error record", Reply("", 1205, "no roaming"), 1205, "no roaming"},
  };
  for (const Case& c : cases) {
    auto out = Start(5, Msg());
    SsoCall call;
    ASSERT_TRUE(env_.TakeSso("im_open_msg.c2cramble", &call)) << c.name;
    call.closure->OnSuccess(c.reply);
    call.closure->Release();
    ASSERT_TRUE(PumpUntil([out] { return out->done; })) << c.name;
    EXPECT_EQ(out->code, c.code) << c.name;
    EXPECT_EQ(out->text, c.text) << c.name;
    EXPECT_EQ(out->result.session_msgs_size(), 0) << c.name;
  }
  EXPECT_EQ(env_.SsoCount(), 0u) << "one request per fetch, no retry";
}

TEST_F(RambleTest, AReplyWithoutAssistLogicContinuesFromZeros) {
  auto out = Start(5, Msg());
  SsoCall call;
  ASSERT_TRUE(env_.TakeSso("im_open_msg.c2cramble", &call));
  call.closure->OnSuccess(Reply(BE32(0) + BE32(0)));
  call.closure->Release();
  ASSERT_TRUE(env_.TakeSso("im_open_msg.c2cramble", &call));
  corvane::im::im_service::general::ReqBody envelope;
  ASSERT_TRUE(envelope.ParseFromString(call.body));
  const std::string& payload = envelope.msg_msg().msg_body().bytes_msg_content();
  const size_t headerSize = static_cast<uint8_t>(payload[3]);
  corvane::im::oidb::c2c::GetRequest second;
  ASSERT_TRUE(second.ParseFromString(payload.substr(8 + headerSize)));
  EXPECT_EQ(second.assist_logic().msg_key().msg_time(), 0u);
  EXPECT_EQ(second.assist_logic().msg_key().msg_seq(), 0u);
  EXPECT_EQ(second.assist_logic().msg_key().unorder_key(), 0u);
  EXPECT_EQ(second.assist_logic().req_number(), 5u);
  call.closure->OnError(-1, "stop");
  call.closure->Release();
  ASSERT_TRUE(PumpUntil([out] { return out->done; }));
}

}  // namespace
}  // namespace imcore::testing
