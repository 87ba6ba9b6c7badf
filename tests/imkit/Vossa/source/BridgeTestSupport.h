// Test support for the internal bridge: the hexadecimal helpers of the
// protocol tests, for the hand-worked packet vectors; what a bridge call
// ended with; and the bridge against the loopback access point with
// "alice" bound and signed in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "changed_im_open_relay.pb.h"
#include "imkit/Vossa/source/VossaInt.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "tests/imkit/imcore/src/pbgen/commands/TestHex.h"
#include "tests/imkit/Vossa/source/VossaTestSupport.h"
#include "tests/imkit/YORSDK/YorWireTestSupport.h"

namespace bridgetest {

using improto_test::Bytes;
using improto_test::Hex;
using improto_test::TextHex;

namespace relay = changed::im::im_service::im_open::relay;
using vossatest::Framed;

constexpr uint64_t kAliceTinyId = 10001;
constexpr int32_t kAppId = 1400;  // varint F8 0A

// What a bridge call ended with.
struct Outcome {
  int succ = 0;
  std::vector<std::pair<int32_t, std::string>> errs;
  std::vector<std::string> bodies;
  OMCommandSucc ok() {
    return [this](const OMCommandResp& r) {
      ++succ;
      bodies.push_back(r.rspbody);
    };
  }
  OMErrBlock err() {
    return [this](const OMErrResp& e) {
      EXPECT_EQ(e.seq, 0);
      EXPECT_TRUE(e.cmd.empty());
      EXPECT_TRUE(e.uin.empty());
      errs.emplace_back(e.errCode, e.errTips);
    };
  }
  OMFailBlock fail() {
    return [this](int32_t code, const std::string& text) { errs.emplace_back(code, text); };
  }
  bool done() const { return succ + static_cast<int>(errs.size()) > 0; }
};

class Bridge : public yortest::WireTest {
 protected:
  void SetUp() override {
    yortest::WireTest::SetUp();
    vossatest::ResetKitAboveTransport();
    bridge().resetForTesting();
    auto bound = BindAlice();
    ASSERT_TRUE(PumpUntil([&] { return bound->Succ() == 1; }));
    vossatest::MarkSignedIn("alice");
    auto& user = *ZELManager::sharedInstance().user();
    user.sdkAppId = kAppId;
    user.tinyId = kAliceTinyId;
    user.accoutType = "884";
    user.appidAt3rd = "1400";
  }
  void TearDown() override {
    Settle();
    bridge().resetForTesting();
    vossatest::ResetKitAboveTransport();
    yortest::WireTest::TearDown();
  }
  static VossaInt& bridge() { return VossaInt::sharedInstance(); }
  bool Wait(const Outcome& o) {
    return PumpUntil([&] { return o.done(); });
  }
  // The body of the last request with `cmd`.
  std::string Sent(const std::string& cmd) {
    std::string body;
    PumpUntil([&] {
      for (const auto& r : server.requests()) {
        if (r.command == cmd) body = r.body;
      }
      return !body.empty();
    });
    return body;
  }
  void Raw(const std::string& cmd, const std::string& data) {
    testnet::SsoReply reply;
    reply.data = data;
    server.setReply(cmd, reply);
  }
  // Requests with `cmd` get no answer (`times` of them; 0: every one);
  // Expire lets the transport's time-out end them.
  void FailTransport(const std::string& cmd, int times = 0) {
    testnet::Fault fault;
    fault.kind = testnet::FaultKind::DropReply;
    fault.command = cmd;
    fault.times = times;
    server.addFault(fault);
  }
  void Expire() {
    Settle();
    Advance(40);
  }
  static std::string RelayReply(uint32_t code, const std::string& msg,
                                const std::optional<std::string>& body) {
    relay::RspBody rsp;
    if (code != 0 || !msg.empty()) {
      rsp.mutable_msg_cmd_error_code()->set_uint32_code(code);
      rsp.mutable_msg_cmd_error_code()->set_bytes_msg(msg);
    }
    if (body) rsp.set_bytes_rsp_body(*body);
    return *imcore::frameSsoMessage(rsp);
  }
};

inline const std::pair<int32_t, std::string> kSsoErr{6012, "operation timeout: please check your network"};
inline const std::pair<int32_t, std::string> kParseErr{6001, "parse response package fail"};


}  // namespace bridgetest
