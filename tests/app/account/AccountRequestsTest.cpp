#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/chat/IMMgr.h"
#include "app/core/LangUtil.h"
#include "app/ui/SimpleModel.h"
#include "platform/Json.h"
#include "platform/UserDefaults.h"
#include "tests/app/account/AccountTestSupport.h"

namespace accountrequeststest {

using AccountRequestsTest = accounttest::AccountTest;

struct ClockCase {
  int64_t serverAheadMillis;
  int64_t offset;
};

TEST_F(AccountRequestsTest, ServerClockOffsetIsTruncatedToWholeSeconds) {
  const ClockCase cases[] = {{90600, -90}, {-90600, 90}, {400, 0}};
  for (const auto& c : cases) {
    LoginMgr::sharedInstance().resetForTesting();
    service_.setClockOffsetMillis(c.serverAheadMillis);
    const size_t before = countOf("base/timer/sysTime");
    LoginMgr::sharedInstance().asyncServerTime();
    ASSERT_TRUE(runUntil([&] { return countOf("base/timer/sysTime") > before; }));
    ASSERT_TRUE(runUntil([&] { return LoginMgr::sharedInstance().getLocalWithServerTimeOffset() == c.offset; }))
        << c.serverAheadMillis;
    EXPECT_DOUBLE_EQ(LoginMgr::sharedInstance().getServerTime() - clock_->unixSeconds(),
                     static_cast<double>(-c.offset));
  }
}

TEST_F(AccountRequestsTest, ARefusedServerTimeKeepsTheOffset) {
  service_.setClockOffsetMillis(90600);
  LoginMgr::sharedInstance().asyncServerTime();
  ASSERT_TRUE(runUntil([] { return LoginMgr::sharedInstance().getLocalWithServerTimeOffset() == -90; }));
  answer("base/timer/sysTime", 500, Json::Value(0));
  const size_t before = countOf("base/timer/sysTime");
  LoginMgr::sharedInstance().asyncServerTime();
  ASSERT_TRUE(runUntil([&] { return countOf("base/timer/sysTime") > before; }));
  settle();
  EXPECT_EQ(LoginMgr::sharedInstance().getLocalWithServerTimeOffset(), -90);
  // An accepted answer without a time does not move the clock either.
  answer("base/timer/sysTime", 0, Json::Value(Json::objectValue));
  LoginMgr::sharedInstance().asyncServerTime();
  ASSERT_TRUE(runUntil([&] { return countOf("base/timer/sysTime") > before + 1; }));
  settle();
  EXPECT_EQ(LoginMgr::sharedInstance().getLocalWithServerTimeOffset(), -90);
}

TEST_F(AccountRequestsTest, AnEmptySettingsChangeSendsNothing) {
  signInAs(accounttest::kUid, accounttest::kToken);
  int calls = 0;
  LoginMgr::sharedInstance().setUserSetting(Json::Value(Json::objectValue), [&](const Json::Value&) { ++calls; },
                                            [&](const std::string&) { ++calls; });
  settle();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(countOf("account/setting/set"), 0u);
}

TEST_F(AccountRequestsTest, NoChosenLanguageCompletesAtOnce) {
  signInAs(accounttest::kUid, accounttest::kToken);
  plat::UserDefaults::standardUserDefaults().removeObjectForKey(kUserLanguageKey);
  bool done = false;
  LoginMgr::sharedInstance().setUserLang([&](const Json::Value& v) { done = v.isNull(); }, nullptr);
  EXPECT_TRUE(done);
  settle();
  EXPECT_EQ(countOf("account/setting/set"), 0u);
}

TEST_F(AccountRequestsTest, SettingsWithoutALanguageSendTheChosenOne) {
  signInAs(accounttest::kUid, accounttest::kToken);
  LangUtil::setUserlanguage("zh-Hant");
  bool done = false;
  LoginMgr::sharedInstance().getUserSetting([&](const Json::Value&) { done = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done && countOf("account/setting/set") == 1; }));
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/account/setting/set")[0], "language"), "zh-Hant");
  EXPECT_EQ(plat::UserDefaults::standardUserDefaults().stringForKey(kIMIsSoundKey), "1");
  EXPECT_EQ(plat::UserDefaults::standardUserDefaults().stringForKey(kIMIsShockKey), "1");
}

TEST_F(AccountRequestsTest, SettingsWithALanguageSwitchTheApplication) {
  signInAs(accounttest::kUid, accounttest::kToken);
  LangUtil::setUserlanguage("zh-Hans");
  Json::Value stored(Json::objectValue);
  stored["language"] = "en";
  stored["shake_alert"] = "0";
  bool set = false;
  LoginMgr::sharedInstance().setUserSetting(stored, [&](const Json::Value&) { set = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return set; }));

  bool done = false;
  LoginMgr::sharedInstance().getUserSetting([&](const Json::Value&) { done = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(LangUtil::userLanguage(), "en");
  EXPECT_EQ(plat::UserDefaults::standardUserDefaults().stringForKey(kIMIsShockKey), "0");
  EXPECT_EQ(countOf("account/setting/set"), 1u);
}

struct ProfileCase {
  const char* key;
  const char* value;
  const char* field;
  const char* cachedAfter;
};

TEST_F(AccountRequestsTest, AcceptedProfileChangesRewriteTheCachedRecord) {
  signInAs(accounttest::kUid, accounttest::kToken);
  const ProfileCase cases[] = {
      {"nickname", "Bea", "nickname", "Bea"},
      {"teaching_direction", "new", "teaching_direction", "old"},
      {"no_such_field", "x", "nickname", "Bea"},
  };
  for (const auto& c : cases) {
    UserMgr::sharedInstance().resetForTesting();
    plat::UserDefaults::standardUserDefaults().removeObjectForKey(std::string(kUserInfoWithKey) + accounttest::kUid);
    bool loaded = false;
    UserMgr::sharedInstance().loadUserInfoWithId(accounttest::kUid, [&](const auto&) { loaded = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return loaded; }));
    clock_->advanceSeconds(100);
    SimpleModel change;
    change.sKey = c.key;
    change.sValue = c.value;
    bool done = false;
    LoginMgr::sharedInstance().modifyUserInfo(change, [&](const Json::Value&) { done = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return done; })) << c.key;
    EXPECT_EQ(fieldOf(requestsTo("/liveapi/account/info/modify").back(), c.key), c.value);
    auto model = UserMgr::sharedInstance().getUserInfoById(accounttest::kUid);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->fieldValue(c.field), Json::Value(c.cachedAfter)) << c.key;
    const auto stored = plat::json::parse(*plat::UserDefaults::standardUserDefaults().stringForKey(
        std::string(kUserInfoWithKey) + accounttest::kUid));
    EXPECT_EQ((*stored)["nowTime"].asString(), std::to_string(static_cast<int64_t>(clock_->unixSeconds()))) << c.key;
    EXPECT_EQ((*stored)[c.field], Json::Value(c.cachedAfter)) << c.key;
  }
}

TEST_F(AccountRequestsTest, AnEmptyCityIsNotSentAndClearsTheCachedCity) {
  signInAs(accounttest::kUid, accounttest::kToken);
  bool loaded = false;
  UserMgr::sharedInstance().loadUserInfoWithId(accounttest::kUid, [&](const auto&) { loaded = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return loaded; }));
  ASSERT_EQ(UserMgr::sharedInstance().userModel()->city, "Hangzhou");
  NowLocalModel region;
  region.nation = "Singapore";
  region.province = "Singapore";
  bool done = false;
  LoginMgr::sharedInstance().modifyCityInfo(region, [&](const Json::Value&) { done = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done; }));
  const auto sent = requestsTo("/liveapi/account/info/modify");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].field("city").has_value());
  EXPECT_EQ(fieldOf(sent[0], "nation"), "Singapore");
  EXPECT_EQ(UserMgr::sharedInstance().userModel()->city, "");
  EXPECT_EQ(UserMgr::sharedInstance().userModel()->nation, "Singapore");
}

TEST_F(AccountRequestsTest, AnIntroductionTravelsWithoutAndWithItsPictureMarkers) {
  signInAs(accounttest::kUid, accounttest::kToken);
  const std::string text = "Hello[2026/12/16/pic-1.JPG]World";
  bool done = false;
  LoginMgr::sharedInstance().modifyIntroduce(text, {}, {}, {}, [&](const Json::Value&) { done = true; },
                                             nullptr);
  ASSERT_TRUE(runUntil([&] { return done; }));
  const auto sent = requestsTo("/liveapi/account/info/modify");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(fieldOf(sent[0], "introduce"), "HelloWorld");
  EXPECT_EQ(fieldOf(sent[0], "introduce_v3"), text);
  EXPECT_EQ(UserMgr::sharedInstance().userModel()->introduce_v3, text);
}

TEST_F(AccountRequestsTest, ARefusedChangeLeavesTheCacheAndAFailedOneReachesItsBlock) {
  signInAs(accounttest::kUid, accounttest::kToken);
  answer("account/info/modify", 9, Json::Value());
  SimpleModel change;
  change.sKey = "nickname";
  change.sValue = "Zed";
  LoginMgr::sharedInstance().modifyUserInfo(change, nullptr, nullptr);
  ASSERT_TRUE(runUntil([&] { return countOf("account/info/modify") == 1; }));
  settle();
  EXPECT_EQ(UserMgr::sharedInstance().getUserInfoById(accounttest::kUid), nullptr);

  server_.setAnswer("/liveapi/account/info/modify", testnet::Answer::closed());
  std::optional<std::string> failure;
  LoginMgr::sharedInstance().modifyUserInfo(change, nullptr, [&](const std::string& e) { failure = e; });
  ASSERT_TRUE(runUntil([&] { return failure.has_value(); }));
}

TEST_F(AccountRequestsTest, ThemeCategoriesLoadOnce) {
  Json::Value themes(Json::arrayValue);
  Json::Value one(Json::objectValue);
  one["id"] = "3";
  one["name"] = "Speaking";
  themes.append(one);
  ASSERT_TRUE(service_.setReferenceList(testnet::AccountService::kThemes, themes));
  std::vector<std::vector<ThemeCategoriesModel>> answers;
  auto keep = [&](const std::vector<ThemeCategoriesModel>& list) { answers.push_back(list); };
  LoginMgr::sharedInstance().directLoadThemeCategoriesCompletionBlock(keep, nullptr);
  ASSERT_TRUE(runUntil([&] { return answers.size() == 1; }));
  LoginMgr::sharedInstance().directLoadThemeCategoriesCompletionBlock(keep, nullptr);
  ASSERT_EQ(answers.size(), 2u);
  settle();
  EXPECT_EQ(countOf("base/theme/loadByLevel"), 1u);
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/base/theme/loadByLevel")[0], "level"), "2");
  ASSERT_EQ(answers[1].size(), 1u);
  EXPECT_EQ(answers[1][0].id, "3");
  EXPECT_EQ(answers[1][0].name, "Speaking");
}

TEST_F(AccountRequestsTest, LabelsBecomeCategoriesWhateverTheCode) {
  Json::Value labels(Json::arrayValue);
  Json::Value one(Json::objectValue);
  one["label_id"] = 11;
  one["label_name"] = "Grammar";
  labels.append(one);
  ASSERT_TRUE(service_.setReferenceList(testnet::AccountService::kLabels, labels));
  std::optional<std::vector<ThemeCategoriesModel>> accepted;
  LoginMgr::sharedInstance().loadLabel([&](const auto& list) { accepted = list; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return accepted.has_value(); }));
  ASSERT_EQ(accepted->size(), 1u);
  EXPECT_EQ((*accepted)[0].id, "11");
  EXPECT_EQ((*accepted)[0].name, "Grammar");

  answer("base/label/load", 4, labels);
  std::optional<std::vector<ThemeCategoriesModel>> refused;
  LoginMgr::sharedInstance().loadLabel([&](const auto& list) { refused = list; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return refused.has_value(); }));
  EXPECT_EQ(refused->size(), 1u);
  // A refused answer's content is no label list.
  answer("base/label/load", 4, Json::Value("no labels"));
  std::optional<std::vector<ThemeCategoriesModel>> notAList;
  LoginMgr::sharedInstance().loadLabel([&](const auto& list) { notAList = list; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return notAList.has_value(); }));
  EXPECT_TRUE(notAList->empty());
}

TEST_F(AccountRequestsTest, NicknameLimitsAnswerFromTheCacheForADay) {
  Json::Value names(Json::arrayValue);
  names.append("admin");
  names.append("teacher");
  ASSERT_TRUE(service_.setReferenceList(testnet::AccountService::kNicknameLimits, names));
  int done = 0;
  LoginMgr::sharedInstance().loadNicknameLimit([&] { ++done; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done == 1; }));
  EXPECT_EQ(LoginMgr::sharedInstance().nicknameLimit(), (std::vector<std::string>{"admin", "teacher"}));
  clock_->advanceSeconds(86000);
  LoginMgr::sharedInstance().loadNicknameLimit([&] { ++done; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done == 2; }));
  EXPECT_EQ(countOf("account/info/getNicknameLimit"), 1u);

  answer("account/info/getNicknameLimit", 7, Json::Value());
  clock_->advanceSeconds(1000);
  std::string failure;
  LoginMgr::sharedInstance().loadNicknameLimit(nullptr, [&](const std::string& e) { failure = e; });
  ASSERT_TRUE(runUntil([&] { return !failure.empty(); }));
  EXPECT_EQ(failure, "7");
  EXPECT_EQ(countOf("account/info/getNicknameLimit"), 2u);
}

}  // namespace accountrequeststest
