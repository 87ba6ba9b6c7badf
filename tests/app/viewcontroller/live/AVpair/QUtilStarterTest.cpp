// The AV context starter with the IM kit signing in for real against the
// loopback IM access point, and a recording context in place of the AV
// kit's: the sign-in first when nobody is signed in, one context for every
// start until it is destroyed, no block without a context, and the failure
// texts of the AV kit and of the IM sign-in.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/UserConfig.h"
#include "app/viewcontroller/live/AVpair/QUtil.h"
#include "tests/app/chat/ChatSignedInTestSupport.h"

namespace qutilstartertest {

using chatsignedintest::kSig;
using chatsignedintest::kUid;

// Stands in for the AV kit's context, so a start can be followed without the kit. The fixture
// installs a factory in QUtil that records each requested configuration and hands out one of
// these, or null when contexts are switched off. A start signs in if needed, obtains a context,
// starts it and turns the posted answer into the complete or failure block. The tests read the
// outcome from the returned events, the recorded contexts and the requests the servers saw.
class RecordingContext : public HVXContext {
 public:
  // The configuration is a member of the base class, so it is assigned in the body and not in the
  // initializer list.
  explicit RecordingContext(const HVXContextConfig& config, int answer) : answer_(answer) { config_ = config; }
  int startContext(CompleteBlock block) override {
    ++starts;
    // Sampled during the call itself; a later look could not tell whether the sign-in came before
    // the start.
    signedInAtStart.push_back(ZELManager::sharedInstance().getLoginUser().has_value());
    // The answer arrives through the main loop after this call has returned. Block and answer are
    // captured by value, so the posted task does not depend on this object still existing.
    plat::MainLoop::main().post([block, answer = answer_] { block(answer); });
    return 0;
  }
  int stopContext(CompleteBlock) override { return 0; }
  int enterRoom(const std::shared_ptr<HVXRoomParam>&, const std::shared_ptr<HVXRoomDelegate>&) override { return 0; }
  int exitRoom() override { return 0; }
  int terminateRoom() override { return 0; }
  corvane::av::AVContextIOS* nativeContext() const override { return nullptr; }

  int starts = 0;
  std::vector<bool> signedInAtStart;

 private:
  // Handed to the completion block: 0 ends in "complete", and 1003 ends in "failed error".
  int answer_;
};

class QUtilStarterTest : public chatsignedintest::ChatSignedInTest {
 protected:
  void SetUp() override {
    chatsignedintest::ChatSignedInTest::SetUp();
    UserConfig::shareConfig().resetForTesting();
    LoginUserModel record = LoginMgr::sharedInstance().getLoginUserInfo();
    // The sign-in takes its signature from the stored login record, so it has to be there before a
    // start.
    record.sgn_usersin = kSig;
    LoginMgr::sharedInstance().saveLoginUserInfo(record);
    QUtil::resetForTesting();
    QUtil::setContextFactoryForTesting([this](const HVXContextConfig& config) -> std::shared_ptr<HVXContext> {
      // Recorded before the null return, so refused requests count too; start() relies on this to
      // know when to stop waiting.
      configs.push_back(config);
      if (!makeContexts) return nullptr;
      auto context = std::make_shared<RecordingContext>(config, contextAnswer);
      made.push_back(context);
      return context;
    });
  }
  void TearDown() override {
    QUtil::resetForTesting();
    // The factory captures this fixture, so it must not outlive the test.
    QUtil::setContextFactoryForTesting(nullptr);
    made.clear();
    chatsignedintest::ChatSignedInTest::TearDown();
  }

  // Runs a start to its end: "complete" or "failed <text>"; nothing when
  // neither block came. Without a context the start ends once the kit was
  // asked for one.
  std::vector<std::string> start() {
    std::vector<std::string> events;
    const size_t asked = configs.size();
    QUtil::startContextwithcomplete([&] { events.push_back("complete"); },
                                    [&](const std::string& text) { events.push_back("failed " + text); });
    // With contexts off no block comes, so the wait ends when a new configuration is recorded, for
    // example when the count goes from 1 to 2.
    PumpUntil([&] { return !events.empty() || (!makeContexts && configs.size() > asked); });
    // Lets a second or late block arrive, so it would show up in the returned events.
    Settle();
    return events;
  }
  // Counts the registration commands that reached the IM access point, including those sent by
  // signInOrFail.
  size_t signIns() const {
    size_t n = 0;
    for (const auto& r : server.requests()) n += r.command == testnet::kCmdStatReg ? 1 : 0;
    return n;
  }

  bool makeContexts = true;
  int contextAnswer = 0;
  std::vector<HVXContextConfig> configs;
  // Holding the contexts keeps them alive after QUtil drops them, so a later context cannot reuse
  // an earlier one's address.
  std::vector<std::shared_ptr<RecordingContext>> made;
};

TEST_F(QUtilStarterTest, ASignedOutStartSignsInFirstWithTheStoredSignature) {
  ASSERT_FALSE(ZELManager::sharedInstance().getLoginUser());
  EXPECT_EQ(start(), std::vector<std::string>{"complete"});
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->signedInAtStart, std::vector<bool>{true}) << "the context starts after the sign-in";
  EXPECT_EQ(signIns(), 1u);
  const auto& param = ZELManager::sharedInstance().loginParam();
  ASSERT_TRUE(param);
  UserConfig& config = UserConfig::shareConfig();
  EXPECT_EQ(param->identifier, kUid);
  EXPECT_EQ(param->userSig, kSig);
  // A missing setting becomes "-", so it cannot pass as equal to an empty string.
  EXPECT_EQ(param->accountType, config.accountType().value_or("-"));
  EXPECT_EQ(param->sdkAppId, chatsignedintest::kAppId);
  EXPECT_EQ(param->appidAt3rd, std::to_string(chatsignedintest::kAppId));

  ASSERT_EQ(configs.size(), 1u);
  EXPECT_EQ(configs[0].sdk_app_id, config.sdkAppId().value_or("-"));
  EXPECT_EQ(configs[0].account_type, config.accountType().value_or("-"));
  EXPECT_EQ(configs[0].app_id_at3rd, config.AppIdThird().value_or("-"));
}

TEST_F(QUtilStarterTest, ASignedInStartSendsNoSignInAndKeepsItsContextUntilDestroyed) {
  signInOrFail();
  // The baseline is taken after the sign-in above, which itself counts as one.
  const size_t before = signIns();
  EXPECT_EQ(start(), std::vector<std::string>{"complete"});
  EXPECT_EQ(start(), std::vector<std::string>{"complete"});
  EXPECT_EQ(signIns(), before) << "no sign-in while signed in";
  ASSERT_EQ(made.size(), 1u) << "two starts, one context";
  EXPECT_EQ(made[0]->starts, 2);
  EXPECT_EQ(QUtil::sharedContext(), made[0]);

  QUtil::destroyShardContext();
  EXPECT_EQ(start(), std::vector<std::string>{"complete"});
  ASSERT_EQ(made.size(), 2u);
  EXPECT_NE(made[1], made[0]);
  EXPECT_EQ(made[1]->starts, 1);
}

TEST_F(QUtilStarterTest, WithoutAContextNeitherBlockIsCalled) {
  makeContexts = false;
  EXPECT_TRUE(start().empty()) << "signed out: after the sign-in";
  // The first start did sign in before it came to ask for a context, so the second one covers the
  // signed-in path.
  EXPECT_TRUE(ZELManager::sharedInstance().getLoginUser());
  EXPECT_TRUE(start().empty()) << "signed in";
  EXPECT_EQ(configs.size(), 2u) << "each start asks the kit again";
}

TEST_F(QUtilStarterTest, ARefusedStartFailsWithError) {
  signInOrFail();
  // Set before the start, because the factory copies the value into the context when it creates
  // it.
  contextAnswer = 1003;
  EXPECT_EQ(start(), std::vector<std::string>{"failed error"});
}

TEST_F(QUtilStarterTest, AFailedSignInReachesTheFailureBlockAndIsReported) {
  // The access point refuses the registration: the signature has expired.
  server.setStatusResultCode(6206);
  const std::vector<std::string> events = start();
  ASSERT_EQ(events.size(), 1u);
  const std::string prefix = "failed startContext: code:6206  errmsg:";
  ASSERT_EQ(events[0].rfind(prefix, 0), 0u) << events[0];
  // The rest of the message is taken as it came and reused for the expected report, so the test
  // does not fix its wording.
  const std::string text = events[0].substr(prefix.size());
  EXPECT_FALSE(text.empty());
  EXPECT_TRUE(made.empty() || made[0]->starts == 0) << "no start after a failed sign-in";
  // The report travels to the application server separately from the failure block, so it needs
  // its own wait.
  ASSERT_TRUE(PumpUntil([&] { return !requestsTo("base/bug/gather").empty(); }));
  const auto reports = requestsTo("base/bug/gather");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].field("text"),
            std::optional<std::string>(BugMgr::reportText("startContext: code:6206  errmsg:" + text, "LoginMgr")));
}

}  // namespace qutilstartertest
