// The login kit's tickets against the loopback IM access point: the user
// signature exchange on the wire, the tickets it files and the SSO ticket
// the transport reads, replacement by a second exchange, the queries for
// unknown and partial accounts, forgetting, and the refusals of an
// exchange or refresh that cannot start.
#include <gtest/gtest.h>

#include <thread>

#include "SGNTestSupport.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvySdk.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/NalvoSDKForIOS/SGNOidb.h"
#include "oidb/cmd0xa0b.pb.h"
#include "testnet/imserver/ImServer.h"
#include "tests/imkit/YORSDK/YorWireTestSupport.h"

namespace {

using corvane::im::oidb::cmd0xa0b::RspBody;

constexpr uint32_t kTicketsAppid = uint32_t(yortest::kSdkAppid);

uint32_t Be32(const std::string& data, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | uint8_t(data[at + i]);
  return v;
}

RspBody Reply(uint64_t uin, const std::string& tgt, const std::string& d2,
              const std::string& d2Key) {
  RspBody body;
  body.set_uin(uin);
  if (!tgt.empty()) body.set_tgt(tgt);
  if (!d2.empty()) body.set_d2(d2);
  if (!d2Key.empty()) body.set_d2_key(d2Key);
  body.set_sgn_ticket("");
  return body;
}

std::string Frame(uint32_t result, const RspBody& body) {
  return sgntest::OidbFrame(kSGNOidbCmdExchange, 2, result, body);
}

// Hears the exchange, and reads the SSO ticket the moment it succeeds, as
// the IM public layer does.
class ExchangeListener : public SGNExchangeTicketListener {
 public:
  void OnExchangeTicketSuccess() override {
    std::lock_guard<std::mutex> lock(m_);
    ticketAtSuccess = SGNHelper::getInstance().getSSOTicket(identifier);
    thread = std::this_thread::get_id();
    calls.push_back("OnExchangeTicketSuccess");
  }
  void OnExchangeTicketFail(const SGNErrInfo& e) override {
    std::lock_guard<std::mutex> lock(m_);
    calls.push_back("OnExchangeTicketFail " + std::to_string(e.dwErrorCode) + " " + e.sErrorMsg);
  }
  void OnExchangeTicketTimeout(const SGNErrInfo& e) override {
    std::lock_guard<std::mutex> lock(m_);
    calls.push_back("OnExchangeTicketTimeout " + std::to_string(e.dwErrorCode));
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(m_);
    return calls.size();
  }
  std::string identifier = "alice";
  std::mutex m_;
  std::vector<std::string> calls;
  Json::Value ticketAtSuccess;
  std::thread::id thread;
};

class RefreshListener : public SGNRefreshTicketListener {
 public:
  void OnRefreshTicketSuccess(const SGNUserInfo& u) override { calls.push_back("Success " + u.identifier); }
  void OnRefreshTicketFail(const SGNErrInfo& e) override {
    calls.push_back("Fail " + std::to_string(e.dwErrorCode));
  }
  void OnRefreshTicketTimeout(const SGNErrInfo& e) override {
    calls.push_back("Timeout " + std::to_string(e.dwErrorCode));
  }
  std::vector<std::string> calls;  // on the main thread only
};

class SGNTickets : public sgntest::KitWireTest {
 protected:
  static uint32_t Now() {
    return uint32_t(std::chrono::duration_cast<std::chrono::seconds>(
                        plat::Clock::current().wallNow().time_since_epoch())
                        .count());
  }
  // Answers the next exchanges with these bodies, in turn.
  void Script(std::vector<RspBody> replies) {
    auto left = std::make_shared<std::vector<RspBody>>(std::move(replies));
    server.setTransferHandler(kSGNOidbCmdExchange, [left](const testnet::TransferRecord&) {
      RspBody body = left->front();
      if (left->size() > 1) left->erase(left->begin());
      return testnet::TransferAnswer{0, Frame(0, body), {}};
    });
  }
  // Exchanges and waits for the listener's one call.
  std::shared_ptr<ExchangeListener> Exchange(const std::string& identifier,
                                             const std::string& sig = "user-sig") {
    auto listener = std::make_shared<ExchangeListener>();
    listener->identifier = identifier;
    EXPECT_EQ(helper().SGNExchangeTicket(identifier, sig, listener), 0);
    EXPECT_TRUE(PumpUntil([&] { return listener->Count() == 1 && !helper().inProgress(); }));
    return listener;
  }
  static Json::Value Expected(const std::string& d2, const std::string& key,
                              const std::string& a2, const std::string& tinyId) {
    Json::Value v(Json::objectValue);
    v["D2"] = d2;
    v["D2Key"] = key;
    if (!a2.empty()) v["A2"] = a2;
    v["tinyID"] = tinyId;
    return v;
  }
  // The account's stored tickets as "<name>/<appid>" (one per filed ticket).
  static std::vector<std::string> Filed(const std::string& uin) {
    auto& info = Nalvo64_NalvoPlatformInfo::shared();
    const auto lock = info.lock();
    std::vector<std::string> out;
    auto found = info.sigDictionary().find(uin);
    if (found == info.sigDictionary().end()) return out;
    const Json::Value record = found->second.toJson();
    for (const auto& sig : record["sigs"])
      out.push_back(sig["sigName"].asString() + "/" + sig["dwAppid"].asString());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(SGNTickets, AnExchangeFilesTheTicketsTheTransportReads) {
  Script({Reply(12345, "T", "D", "K")});
  const uint32_t before = Now();
  auto listener = Exchange("alice");
  ASSERT_EQ(listener->calls, std::vector<std::string>{"OnExchangeTicketSuccess"});
  EXPECT_NE(listener->thread, std::this_thread::get_id()) << "called where the reply came";
  EXPECT_EQ(listener->ticketAtSuccess, Expected("D", "K", "T", "12345"))
      << "filed before the listener hears of it";
  EXPECT_EQ(helper().getSSOTicket("alice"), Expected("D", "K", "T", "12345"));
  EXPECT_EQ(helper().getSSOTicket("  alice\t"), Expected("D", "K", "T", "12345"));
  EXPECT_EQ(helper().getSSOTicket("alice").getMemberNames(),
            (std::vector<std::string>{"A2", "D2", "D2Key", "tinyID"}));
  EXPECT_EQ(Filed("12345"), (std::vector<std::string>{"D2/1400012345", "TGT/1400012345"}))
      << "the empty kit ticket is not filed";
  EXPECT_EQ(helper().getLastRefreshTime("alice"), before);
  EXPECT_FALSE(helper().getSGNUserSig("alice"));

  // The request: 0xa0b, service type 2, on role 6269, fields 1, 3 and 4.
  const auto records = server.transferRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].role, 6269);
  EXPECT_TRUE(records[0].keyAgreement);
  const std::string frame = records[0].body;
  ASSERT_GE(frame.size(), 10u);
  EXPECT_EQ(uint8_t(frame.front()), 0x28);
  EXPECT_EQ(uint8_t(frame.back()), 0x29);
  const uint32_t headLen = Be32(frame, 1);
  const uint32_t bodyLen = Be32(frame, 5);
  ASSERT_EQ(frame.size(), 10u + headLen + bodyLen);
  corvane::im::oidb::OIDBHead head;
  ASSERT_TRUE(head.ParseFromString(frame.substr(9, headLen)));
  EXPECT_EQ(head.uint32_command(), 0xa0bu);
  EXPECT_EQ(head.uint32_service_type(), 2u);
  // sdk_appid 1400012345, account "alice", credential "user-sig".
  EXPECT_EQ(frame.substr(9 + headLen, bodyLen),
            sgntest::Bytes({0x08, 0xB9, 0xFC, 0xC9, 0x9B, 0x05, 0x1A, 0x05, 'a', 'l', 'i', 'c', 'e', 0x22,
                   0x08, 'u', 's', 'e', 'r', '-', 's', 'i', 'g'}));
}

TEST_F(SGNTickets, ASecondExchangeReplacesTheTicketsInPlace) {
  Script({Reply(12345, "T", "D", "K"), Reply(12345, "T2", "D2", "K2")});
  Exchange("alice");
  Advance(5);
  const uint32_t second = Now();
  auto listener = Exchange("alice");
  ASSERT_EQ(listener->calls, std::vector<std::string>{"OnExchangeTicketSuccess"});
  EXPECT_EQ(helper().getSSOTicket("alice"), Expected("D2", "K2", "T2", "12345"));
  EXPECT_EQ(Filed("12345"), (std::vector<std::string>{"D2/1400012345", "TGT/1400012345"}));
  EXPECT_EQ(helper().getLastRefreshTime("alice"), second);
}

TEST_F(SGNTickets, TheKitsOwnTicketIsFiledApartFromTheSsoTicket) {
  RspBody reply = Reply(12345, "T", "D", "K");
  reply.set_sgn_ticket("kit-ticket");
  Script({reply});
  Exchange("alice");
  EXPECT_EQ(helper().getSGNUserSig(" alice"), std::optional<std::string>("kit-ticket"));
  EXPECT_EQ(helper().getSSOTicket("alice"), Expected("D", "K", "T", "12345"));
  EXPECT_EQ(Filed("12345"),
            (std::vector<std::string>{"D2/1400012345", "SGN_TICKET/1400012345", "TGT/1400012345"}));
  EXPECT_FALSE(helper().getSGNUserSig("bob"));
}

TEST_F(SGNTickets, APaddedIdentifierIsFiledTrimmed) {
  Script({Reply(12345, "T", "D", "K")});
  Exchange("  alice ");
  EXPECT_EQ(helper().getSSOTicket("alice"), Expected("D", "K", "T", "12345"));
  EXPECT_EQ(Nalvo64_NalvoPlatformInfo::shared().nameDictionary().count("  alice "), 0u);
  EXPECT_EQ(server.transferRecords()[0].body.find("  alice "), std::string::npos)
      << "sent as filed";
}

TEST_F(SGNTickets, QueriesOfUnknownAndPartialAccounts) {
  EXPECT_EQ(helper().getSSOTicket("nobody"), Json::Value(Json::objectValue));
  EXPECT_TRUE(helper().needLogin("nobody"));
  EXPECT_TRUE(helper().needLogin("   "));
  EXPECT_EQ(helper().getLastRefreshTime("nobody"), 0);

  // D2 without TGT: no "A2".
  Script({Reply(777, "", "D", "K")});
  Exchange("dave");
  EXPECT_EQ(helper().getSSOTicket("dave"), Expected("D", "K", "", "777"));
  EXPECT_TRUE(helper().needLogin("dave")) << "no picture-free signature from an exchange";
}

TEST_F(SGNTickets, TheRefreshTimeIsTheD2TimeEvenWhenTheTgtCameLater) {
  Script({Reply(12345, "", "D", "K"), Reply(12345, "T", "", "")});
  const uint32_t d2Time = Now();
  Exchange("alice");
  Advance(10);
  Exchange("alice");
  EXPECT_EQ(helper().getSSOTicket("alice"), Expected("D", "K", "T", "12345"));
  EXPECT_EQ(helper().getLastRefreshTime("alice"), d2Time);
}

TEST_F(SGNTickets, ForgettingWithoutTheOptionKeepsTheSsoTicket) {
  Script({Reply(12345, "T", "D", "K")});
  Exchange("alice");
  EXPECT_TRUE(helper().clearUserInfo(" alice", false));
  EXPECT_EQ(helper().getSSOTicket("alice"), Expected("D", "K", "T", "12345"));
  EXPECT_TRUE(helper().clearUserInfo("alice", true));
  EXPECT_EQ(helper().getSSOTicket("alice"), Json::Value(Json::objectValue));
  EXPECT_EQ(helper().getLastRefreshTime("alice"), 0);
}

TEST_F(SGNTickets, FailedExchangesReachTheListener) {
  server.setTransferHandler(kSGNOidbCmdExchange, [](const testnet::TransferRecord&) {
    return testnet::TransferAnswer{0, Frame(70003, RspBody()), {}};
  });
  auto listener = Exchange("alice");
  EXPECT_EQ(listener->calls, std::vector<std::string>{"OnExchangeTicketFail 70003 Invalid UserSig"});
  EXPECT_EQ(helper().getSSOTicket("alice"), Json::Value(Json::objectValue));
}

TEST_F(SGNTickets, StartsThatAreRefused) {
  EXPECT_EQ(helper().SGNExchangeTicket("alice", "sig", nullptr), SGNHelper::kErrExchangeEncode);
  EXPECT_EQ(helper().SGNRefreshTicket("alice", nullptr), SGNHelper::kErrNoListener);
  EXPECT_TRUE(logs_->appears("listener is nil"));
  EXPECT_TRUE(server.transferRecords().empty());
  EXPECT_FALSE(helper().inProgress());
}

TEST_F(SGNTickets, AnExchangeDuringARefreshIsRefusedAndTheRefreshKeepsItsListener) {
  Script({Reply(12345, "T", "D", "0123456789abcdef")});
  Exchange("alice");
  DropSignInReplies(0);
  auto refresh = std::make_shared<RefreshListener>();
  ASSERT_EQ(helper().SGNRefreshTicket(" alice ", refresh), 0);
  EXPECT_TRUE(helper().inProgress());
  auto other = std::make_shared<ExchangeListener>();
  logs_->clear();
  EXPECT_EQ(helper().SGNExchangeTicket("alice", "sig", other), SGNHelper::kErrInProgress);
  EXPECT_TRUE(logs_->appears("In progress"));
  logs_->clear();
  EXPECT_EQ(helper().SGNRefreshTicket("alice", refresh), SGNHelper::kErrInProgress);
  EXPECT_TRUE(logs_->appears("In progress"));
  ASSERT_TRUE(PumpUntil([&] { return ServerCount("nalvo64.login") == 1; }));
  for (int i = 0; i < 15 && refresh->calls.empty(); ++i) Advance(1);
  // Past the time-out on the clock, its report may still be on its way.
  ASSERT_TRUE(PumpUntil([&] { return !refresh->calls.empty(); }));
  EXPECT_EQ(refresh->calls, std::vector<std::string>{"Timeout -2200"});
  EXPECT_TRUE(other->calls.empty());
  EXPECT_TRUE(PumpUntil([&] { return !helper().inProgress(); }));
  EXPECT_EQ(server.transferRecords().size(), 1u) << "the refused exchange sent nothing";
}

TEST_F(SGNTickets, TheAccessPointExchangesOnlyTheRegisteredUserSig) {
  server.addUserSig(kTicketsAppid, "alice", "good-sig", 12345);
  server.addUserSig(kTicketsAppid + 1, "bob", "bob-sig");
  struct Case {
    const char* identifier;
    const char* sig;
  } refused[] = {{"alice", "bad-sig"}, {"alice", ""}, {"carol", "good-sig"}, {"bob", "bob-sig"}};
  for (const Case& c : refused) {
    auto listener = Exchange(c.identifier, c.sig);
    EXPECT_EQ(listener->calls,
              std::vector<std::string>{"OnExchangeTicketFail 70001 Invalid UserSig"})
        << c.identifier << " " << c.sig;
    EXPECT_EQ(helper().getSSOTicket(c.identifier), Json::Value(Json::objectValue));
  }
  auto listener = Exchange("alice", "good-sig");
  ASSERT_EQ(listener->calls, std::vector<std::string>{"OnExchangeTicketSuccess"});
  const auto issued = server.issuedExchange(12345);
  ASSERT_TRUE(issued);
  EXPECT_EQ(issued->d2Key.size(), 16u);
  EXPECT_EQ(helper().getSSOTicket("alice"),
            Expected(issued->d2, issued->d2Key, issued->tgt, "12345"));
}

}  // namespace
