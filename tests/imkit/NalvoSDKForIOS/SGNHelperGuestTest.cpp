// Guest sign-in through SGNHelper against the loopback access point: the
// registration (0x76) it sends, the two stored guests kept apart, the
// sign-in with the digest that lives only in this process, and the
// refusals.
#include <gtest/gtest.h>

#include <mutex>

#include "SGNTestSupport.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/NalvoSDKForIOS/SGNLoginHelper.h"
#include "testnet/imserver/ImServer.h"
#include "testnet/imserver/RegisterFrames.h"

namespace {

// Records "<operation> <identifier or code>" for each guest outcome.
class GuestRecorder : public SGNGuestLoginListener {
 public:
  void OnGuestLoginSuccess(const SGNUserInfo& user) override { add("success " + user.identifier); }
  void OnGuestLoginFail(const SGNErrInfo& error) override {
    add("fail " + std::to_string(error.dwErrorCode));
  }
  void OnGuestLoginTimeout(const SGNErrInfo& error) override {
    add("timeout " + std::to_string(error.dwErrorCode));
  }
  std::vector<std::string> calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }

 private:
  void add(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(text);
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

class SGNGuest : public sgntest::KitWireTest {
 protected:
  bool WaitCalls(const std::shared_ptr<GuestRecorder>& r, size_t n) {
    return PumpUntil([&] { return r->calls().size() >= n && !helper().inProgress(); });
  }
  std::vector<testnet::RegisterGuestBlock> GuestRequests() {
    std::vector<testnet::RegisterGuestBlock> out;
    for (const auto& r : server.transferRecords()) {
      if (r.role != SGNHelper::kRoleRegister || r.innerCommand != 0x76) continue;
      const auto frame = testnet::ReadRegisterFrame(r.body);
      EXPECT_TRUE(frame);
      if (!frame) continue;
      const auto block = testnet::ReadRegisterGuestBlock(frame->body);
      EXPECT_TRUE(block);
      if (block) out.push_back(*block);
    }
    return out;
  }
  static std::string Stored(const char* key) {
    const Json::Value records = Nalvo64_NalvoPlatformInfo::shared().configObjectForKey(key);
    const std::string appid = std::to_string(yortest::kSdkAppid);
    if (!records.isObject() || !records[appid].isObject()) return "";
    return records[appid]["userid"].asString() + "/" + records[appid]["acctype"].asString();
  }
  std::shared_ptr<GuestRecorder> guest_ = std::make_shared<GuestRecorder>();
};

TEST_F(SGNGuest, EachGuestLoginRegistersANewGuestAndReplacesTheApplicationsRecord) {
  ASSERT_EQ(SGNLoginHelper::getInstance().SGNGuestLogin(guest_), 0);
  ASSERT_TRUE(WaitCalls(guest_, 1));
  ASSERT_EQ(guest_->calls().size(), 1u);
  const std::string first = guest_->calls()[0];
  ASSERT_EQ(first.rfind("success guest", 0), 0u) << first;
  const std::string firstId = first.substr(8);
  EXPECT_EQ(Stored(SGNHelper::kGuestKey), firstId + "/0");
  EXPECT_EQ(SGNHelper::getInstance().getGuestIdentifier()->identifier, firstId);

  // A stored guest with valid tickets is no reason not to register again.
  ASSERT_EQ(helper().SGNGuestLogin(guest_), 0);
  ASSERT_TRUE(WaitCalls(guest_, 2));
  const std::string second = guest_->calls()[1];
  ASSERT_EQ(second.rfind("success guest", 0), 0u) << second;
  EXPECT_NE(second.substr(8), firstId);
  EXPECT_EQ(Stored(SGNHelper::kGuestKey), second.substr(8) + "/0");

  const auto requests = GuestRequests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& r : requests) {
    EXPECT_EQ(r.accountType, 0u);
    EXPECT_EQ(r.appid, uint32_t(yortest::kSdkAppid));
    EXPECT_EQ(r.guid, Nalvo64_NalvoPlatformInfo::shared().guid());
    EXPECT_EQ(r.country, helper().country());
    EXPECT_EQ(r.language, helper().language());
  }
  // Each guest has its own random password.
  EXPECT_NE(requests[0].passwordMd5, requests[1].passwordMd5);
  // The transport's guest was left alone.
  EXPECT_EQ(Stored(SGNHelper::kSSOGuestKey), "");
  EXPECT_EQ(helper().getSSOId(), nullptr);
  // The sign-in was the guest's: its number as the salt, flag 64.
  bool guestSignIn = false;
  for (const auto& r : server.loginRequests())
    guestSignIn |= r.account == second.substr(8) && (r.flags & 64) && r.bitmap == 0x40040;
  EXPECT_TRUE(guestSignIn);
}

TEST_F(SGNGuest, TheTransportsGuestAndTheApplicationsStayApart) {
  ASSERT_EQ(helper().SGNGuestLogin(guest_), 0);
  ASSERT_TRUE(WaitCalls(guest_, 1));
  const std::string appGuest = Stored(SGNHelper::kGuestKey);
  ASSERT_NE(appGuest, "");
  EXPECT_EQ(helper().getSSOId(), nullptr) << "the application's guest is not the transport's";

  ASSERT_EQ(helper().SSOLogin(guest_), 0);
  ASSERT_TRUE(WaitCalls(guest_, 2));
  ASSERT_EQ(guest_->calls()[1].rfind("success guest", 0), 0u) << guest_->calls()[1];
  const std::string ssoId = guest_->calls()[1].substr(8);
  EXPECT_EQ(Stored(SGNHelper::kGuestKey), appGuest) << "SSOLogin never replaces it";
  EXPECT_EQ(Stored(SGNHelper::kSSOGuestKey), ssoId + "/0");
  ASSERT_NE(helper().getSSOId(), nullptr);
  EXPECT_EQ(helper().getSSOId()->identifier, ssoId);
  EXPECT_EQ(helper().getGuestIdentifier()->identifier + "/0", appGuest);
}

TEST_F(SGNGuest, AStoredGuestWithoutItsDigestOrTicketsCannotBeUsed) {
  ASSERT_EQ(helper().SGNGuestLogin(guest_), 0);
  ASSERT_TRUE(WaitCalls(guest_, 1));
  const std::string id = helper().getGuestIdentifier()->identifier;

  // A new process: the record and tickets stay, the digest is gone.
  helper().resetForTesting();
  helper().init(yortest::kSdkAppid, "1.0");
  const size_t sent = server.loginRequests().size();
  auto later = std::make_shared<GuestRecorder>();
  EXPECT_EQ(helper().SGNGuestLoginImpl(later, false, false), 0);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(later->calls(), std::vector<std::string>{"fail -2002"});
  EXPECT_FALSE(helper().inProgress());
  EXPECT_EQ(server.loginRequests().size(), sent) << "no sign-in without the digest";

  // With its tickets gone, the stored guest is no guest.
  ASSERT_NE(helper().getGuestIdentifier(), nullptr);
  helper().clearUserInfo(id, true);
  EXPECT_EQ(helper().getGuestIdentifier(), nullptr);
  EXPECT_NE(Stored(SGNHelper::kGuestKey), "") << "the record itself stays";
}

TEST_F(SGNGuest, StartsAreRefusedInProgressOrWithoutAListener) {
  helper().setOperationForTesting(SGNHelper::kOpExchangeTicket);
  logs_->clear();
  EXPECT_EQ(helper().SGNGuestLogin(guest_), SGNHelper::kErrInProgress);
  EXPECT_TRUE(logs_->appears("In progress"));
  EXPECT_EQ(helper().SSOLogin(guest_), SGNHelper::kErrInProgress);
  // The registration itself refuses too.
  logs_->clear();
  EXPECT_EQ(helper().SGNGuestReg(nullptr), SGNHelper::kErrHasInProcess);
  EXPECT_TRUE(logs_->appears("Has in Process, return error"));
  helper().resetForTesting();
  helper().init(yortest::kSdkAppid, "1.0");
  logs_->clear();
  EXPECT_EQ(helper().SGNGuestLogin(nullptr), SGNHelper::kErrNoListener);
  EXPECT_TRUE(logs_->appears("listener is nil"));
  EXPECT_TRUE(GuestRequests().empty());
  EXPECT_TRUE(guest_->calls().empty());
}

TEST_F(SGNGuest, AFailedRegistrationEndsTheFlowAndAllowsANewStart) {
  // The account service refuses the first guest with code 3.
  int refusals = 1;
  server.setTransferHandler(0x76, [&](const testnet::TransferRecord&)
                                      -> std::optional<testnet::TransferAnswer> {
    if (refusals-- <= 0) return std::nullopt;
    // Code, salt, time, no user id, no records, the notice "nope".
    const std::string body = sgntest::Bytes({3}) + std::string(16, '\0') +
                             sgntest::Bytes({0, 0, 0, 4}) + "nope";
    testnet::TransferAnswer answer;
    answer.body = testnet::RegisterReplyFrame(0x76, body);
    return answer;
  });
  ASSERT_EQ(helper().SGNGuestLogin(guest_), 0);
  ASSERT_TRUE(WaitCalls(guest_, 1));
  EXPECT_EQ(guest_->calls(), std::vector<std::string>{"fail 3"});
  EXPECT_FALSE(helper().inProgress());
  EXPECT_EQ(Stored(SGNHelper::kGuestKey), "");
  // A new start goes out at once (its reply is not answered here).
  EXPECT_EQ(helper().SGNGuestLogin(guest_), 0);
  EXPECT_TRUE(PumpUntil([&] { return GuestRequests().size() == 2; }));
}

}  // namespace
