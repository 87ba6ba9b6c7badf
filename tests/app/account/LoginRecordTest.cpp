#include <gtest/gtest.h>

#include <string>

#include "app/account/LoginMgr.h"
#include "app/account/Oauth2Model.h"
#include "platform/Json.h"
#include "platform/Keychain.h"
#include "platform/MainLoop.h"
#include "platform/UserDefaults.h"
#include "tests/app/core/AppClientTestSupport.h"

namespace loginrecordtest {

using LoginRecordTest = apptest::ClientTest;

std::optional<std::string> keychainItem(const char* account) {
  plat::KeychainQuery query;
  query.service = kLoginKeychainService;
  query.account = account;
  plat::KeychainItem item;
  if (plat::Keychain::shared().find(query, &item) != plat::KeychainStatus::success) return std::nullopt;
  return item.data;
}

Json::Value storedText() {
  auto text = plat::UserDefaults::standardUserDefaults().stringForKey(kLoginMemberInfoKey);
  if (!text) return Json::Value();
  return plat::json::parse(*text).value_or(Json::Value());
}

TEST_F(LoginRecordTest, FreshInstallIsSignedOutWithTwentyTwoEmptyTexts) {
  LoginMgr& login = LoginMgr::sharedInstance();
  EXPECT_FALSE(login.isLogin());
  EXPECT_EQ(login.getLoginId(), "");
  const LoginUserModel record = login.getLoginUserInfo();
  size_t fields = 0;
  for (const auto& field : record.recordFields()) {
    ++fields;
    EXPECT_EQ(record.fieldValue(field.name), Json::Value("")) << field.name;
  }
  EXPECT_EQ(fields, 22u);
}

TEST_F(LoginRecordTest, OnlyAPositiveUidCountsAsSignedIn) {
  const struct {
    const char* uid;
    bool signedIn;
  } cases[] = {{"0", false}, {"-7", false}, {"abc", false}, {"", false}, {"12", true}};
  for (const auto& c : cases) {
    apptest::signIn(c.uid, "t");
    EXPECT_EQ(LoginMgr::sharedInstance().isLogin(), c.signedIn) << c.uid;
  }
}

TEST_F(LoginRecordTest, NullsAndNumbersReadAsTexts) {
  plat::UserDefaults::standardUserDefaults().setObject(
      Json::Value(R"({"login_uid": 42, "nickname": null, "phone": "139"})"), kLoginMemberInfoKey);
  const LoginUserModel record = LoginMgr::sharedInstance().getLoginUserInfo();
  EXPECT_EQ(record.login_uid, "42");
  EXPECT_EQ(record.nickname, "");
  EXPECT_EQ(record.phone, "139");
}

TEST_F(LoginRecordTest, CredentialsLiveInTheKeychainNotInTheText) {
  LoginUserModel record;
  record.login_uid = "9";
  record.login_token = "secret-token";
  record.sgn_usersin = "secret-sig";
  record.nickname = "Ann";
  LoginMgr::sharedInstance().saveLoginUserInfo(record);

  const Json::Value text = storedText();
  EXPECT_EQ(text["nickname"], "Ann");
  EXPECT_FALSE(text.isMember("login_token"));
  EXPECT_FALSE(text.isMember("sgn_usersin"));
  EXPECT_EQ(keychainItem(kLoginTokenItem), "secret-token");
  EXPECT_EQ(keychainItem(kLoginSignatureItem), "secret-sig");

  const LoginUserModel back = LoginMgr::sharedInstance().getLoginUserInfo();
  EXPECT_EQ(back.login_token, "secret-token");
  EXPECT_EQ(back.sgn_usersin, "secret-sig");
  EXPECT_TRUE(LoginMgr::sharedInstance().isLogin());
}

// Settings changed on the main thread wait for the end of the turn; the
// signed-in member's record does not: a kill in the turn that stored it
// (nothing after the save runs) leaves it on the disk, so the next start
// is signed in. What the disk holds is read by a store and a keychain of
// their own on the same files, as the next start would read them.
TEST_F(LoginRecordTest, TheSignedInRecordIsOnTheDiskBeforeTheTurnThatStoredItEnds) {
  ASSERT_TRUE(plat::isMainThread());
  LoginUserModel record;
  record.login_uid = "100001";
  record.login_token = "issued-token";
  record.sgn_usersin = "issued-sig";
  record.nickname = "Mia Chen";
  LoginMgr::sharedInstance().saveLoginUserInfo(record);

  plat::UserDefaults onDisk(plat::UserDefaults::standardUserDefaults().filePath());
  const auto text = onDisk.stringForKey(kLoginMemberInfoKey);
  ASSERT_TRUE(text) << "the record waits for the turn's end";
  const Json::Value stored = plat::json::parse(*text).value_or(Json::Value());
  EXPECT_EQ(stored["login_uid"], "100001");
  EXPECT_EQ(stored["nickname"], "Mia Chen");
  plat::Keychain keychain(plat::Keychain::shared().filePath());
  plat::KeychainQuery query;
  query.service = kLoginKeychainService;
  query.account = kLoginTokenItem;
  plat::KeychainItem token;
  ASSERT_EQ(keychain.find(query, &token), plat::KeychainStatus::success);
  EXPECT_EQ(token.data, "issued-token");
}

TEST_F(LoginRecordTest, AnEarlierTextWithCredentialsIsReadAndTheNextSaveMovesThem) {
  plat::UserDefaults::standardUserDefaults().setObject(
      Json::Value(R"({"login_uid": "9", "login_token": "old-token", "sgn_usersin": "old-sig"})"),
      kLoginMemberInfoKey);
  LoginUserModel record = LoginMgr::sharedInstance().getLoginUserInfo();
  EXPECT_EQ(record.login_token, "old-token");
  EXPECT_EQ(record.sgn_usersin, "old-sig");
  EXPECT_FALSE(keychainItem(kLoginTokenItem).has_value());

  LoginMgr::sharedInstance().saveLoginUserInfo(record);
  EXPECT_FALSE(storedText().isMember("login_token"));
  EXPECT_FALSE(storedText().isMember("sgn_usersin"));
  EXPECT_EQ(keychainItem(kLoginTokenItem), "old-token");
  EXPECT_EQ(LoginMgr::sharedInstance().getLoginUserInfo().sgn_usersin, "old-sig");
}

TEST_F(LoginRecordTest, SignOutKeepsThePhoneAndRemovesTheCredentials) {
  LoginUserModel record;
  record.login_uid = "9";
  record.login_token = "tok";
  record.sgn_usersin = "sig";
  record.phone = "13900000000";
  record.nickname = "Ann";
  LoginMgr::sharedInstance().saveLoginUserInfo(record);
  LoginMgr::sharedInstance().logout();

  const LoginUserModel after = LoginMgr::sharedInstance().getLoginUserInfo();
  EXPECT_EQ(after.phone, "13900000000");
  EXPECT_EQ(after.login_uid, "");
  EXPECT_EQ(after.nickname, "");
  EXPECT_EQ(after.login_token, "");
  EXPECT_FALSE(keychainItem(kLoginTokenItem).has_value());
  EXPECT_FALSE(keychainItem(kLoginSignatureItem).has_value());
}

TEST_F(LoginRecordTest, ChangingAReadRecordWithoutSavingChangesNothing) {
  apptest::signIn("9", "tok");
  LoginUserModel record = LoginMgr::sharedInstance().getLoginUserInfo();
  record.nickname = "changed";
  EXPECT_EQ(LoginMgr::sharedInstance().getLoginUserInfo().nickname, "");
}

TEST_F(LoginRecordTest, RegionOfTheLastSignInReadsBack) {
  LocalModel region;
  region.code = "China";
  region.name = "中国";
  region.name_fanti = "中國";
  region.areanumber = "86";
  LoginMgr::sharedInstance().saveLoginLocalModel(region);
  const LocalModel back = LoginMgr::sharedInstance().getLoginLocalModel();
  EXPECT_EQ(back.code, "China");
  EXPECT_EQ(back.name_fanti, "中國");
  EXPECT_EQ(back.areanumber, "86");
}

TEST_F(LoginRecordTest, ShareAddressesReadFromADictionaryOrAJsonText) {
  const Oauth2Model fromText =
      Oauth2Model::fromContent(Json::Value(R"({"weixin": "w", "weibo": "b", "qq": "q"})"));
  EXPECT_EQ(fromText.weixin, "w");
  EXPECT_EQ(fromText.qq, "q");
  Json::Value dict(Json::objectValue);
  dict["weibo"] = "b2";
  EXPECT_EQ(Oauth2Model::fromContent(dict).weibo, "b2");
}

}  // namespace loginrecordtest
