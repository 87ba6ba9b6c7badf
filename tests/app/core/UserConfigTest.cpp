/*
 * Checks how UserConfig keeps its settings and its user list over a new start. Settings and the
 * default user's id live in the user defaults, the user records in a property list file. A test
 * prepares these, calls restart() to drop what is held in memory, and looks at what the shared
 * configuration then loaded, so whatever the load should see has to be set before restart(). The
 * last test follows the settings into the context that QUtil makes.
 */
#include "app/core/UserConfig.h"

#include <gtest/gtest.h>

#include "avkit/client/AVContextIOS.h"

#include "app/viewcontroller/live/AVpair/QUtil.h"
#include "platform/BuildSettings.h"
#include "platform/FileManager.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "tests/app/core/AppTestSupport.h"

namespace {

class UserConfigTest : public apptest::AppTest {
 protected:
  // The shared configuration and the shared context outlive a single test, so both are reset here,
  // before the base class takes down its own part.
  void TearDown() override {
    UserConfig::shareConfig().resetForTesting();
    QUtil::resetForTesting();
    AppTest::TearDown();
  }
  // A new start of the application: the store read again from its file and
  // the settings made as on first use.
  UserConfig& restart() {
    // The store goes first: the configuration made by the last line then reads what reached the
    // file, and not values that were only in memory.
    plat::UserDefaults::resetForTesting();
    UserConfig::shareConfig().resetForTesting();
    return UserConfig::shareConfig();
  }
  plat::UserDefaults& store() { return plat::UserDefaults::standardUserDefaults(); }
  void writeUserList(const Json::Value& list) {
    // A failed ASSERT_TRUE leaves only this helper; the test that called it goes on, marked as
    // failed.
    ASSERT_TRUE(plat::PropertyList::writeFile(UserConfig::userListPath(), list));
  }
  Json::Value userList() {
    // When no list can be read, this text takes its place; it equals no array, so a comparison
    // with an expected list fails and shows why.
    return plat::PropertyList::readFile(UserConfig::userListPath()).value_or(Json::Value("unreadable"));
  }
  static Json::Value record(const std::string& id) {
    Json::Value r(Json::objectValue);
    r["id"] = id;
    return r;
  }
};

TEST_F(UserConfigTest, FirstStartWritesTheResetValuesAtOnceAndTheNextLoadReadsThem) {
  // The overrides must stand before restart(), because the first start copies them into the store.
  // The id is given as a number here and read back as text.
  plat::BuildSettings::shared().overrideForTesting("im.sdkAppId", Json::Value(1400099887));
  plat::BuildSettings::shared().overrideForTesting("im.accountType", Json::Value("4321"));
  restart();
  // Written to the store's file, not only held in memory.
  plat::UserDefaults::resetForTesting();
  EXPECT_EQ(store().stringForKey("openAppId"), "1");
  EXPECT_EQ(store().stringForKey("sdkAppId"), "1400099887");
  EXPECT_EQ(store().stringForKey("uidType"), "4321");
  EXPECT_EQ(store().integerForKey("roomid"), 200001);
  // The type check shows that a false was really stored; the false reading alone could also come
  // from an absent key.
  EXPECT_TRUE(store().objectForKey("testserver").isBool());
  EXPECT_FALSE(store().boolForKey("testserver"));
  for (const char* key : {"authAudioSend", "authAudioRev", "authVideoSend", "authVideoRev"}) {
    EXPECT_TRUE(store().boolForKey(key)) << key;
  }
  for (const char* key : {"audioInputName", "audioOutputName", "audioSr", "audioChn"}) {
    EXPECT_EQ(store().stringForKey(key), "") << key;
  }

  UserConfig fresh;
  // Set to 7 so that the 0 expected at the end proves that loading clears it, and is not just the
  // initial value.
  fresh.setCategoryNum(7);
  fresh.loadAppSetting();
  EXPECT_EQ(fresh.AppIdThird(), "1");
  EXPECT_EQ(fresh.sdkAppId(), "1400099887");
  EXPECT_EQ(fresh.accountType(), "4321");
  EXPECT_EQ(fresh.roomId(), 200001);
  EXPECT_FALSE(fresh.isTestServer());
  EXPECT_TRUE(fresh.authAudioSend() && fresh.authAudioRev() && fresh.authVideoSend() &&
              fresh.authVideoRev());
  EXPECT_EQ(fresh.audioInputName(), "");
  EXPECT_EQ(fresh.audioChn(), "");
  EXPECT_EQ(fresh.categoryNum(), 0);
}

TEST_F(UserConfigTest, AStoredServiceIdIsKeptAndHandSetValuesLastUntilTheReset) {
  // Values different from the reset ones, so a reset at the start would show: roomid would be
  // 200001 and authVideoSend true. openAppId is left out on purpose, to see how a missing text
  // loads.
  store().setObject(Json::Value("1400000001"), "sdkAppId");
  store().setInteger(777, "roomid");
  store().setBool(false, "authVideoSend");
  UserConfig& config = restart();
  // No reset: the stored values stand, a missing text is none.
  EXPECT_EQ(config.sdkAppId(), "1400000001");
  EXPECT_EQ(config.roomId(), 777);
  EXPECT_FALSE(config.authVideoSend());
  EXPECT_EQ(config.AppIdThird(), std::nullopt);

  config.setAudioInputName(std::string("Built-in Microphone"));
  config.saveAppSetting();
  EXPECT_EQ(restart().audioInputName(), "Built-in Microphone");

  // No save follows the reset, yet the next start reads room 200001, so the reset itself writes to
  // the store.
  UserConfig::shareConfig().resetAppSetting();
  EXPECT_EQ(UserConfig::shareConfig().audioInputName(), "");
  EXPECT_EQ(restart().roomId(), 200001);
}

TEST_F(UserConfigTest, ResetKeepsTheApplicationTokenAndTheDefaultUser) {
  // Both keys share the store with the settings; a reset that emptied the whole store would lose
  // them.
  store().setObject(Json::Value("token-abc"), "sdkAppIdToken");
  store().setObject(Json::Value("u-42"), "DefaultUser.Id");
  UserConfig& config = restart();
  config.resetAppSetting();
  plat::UserDefaults::resetForTesting();
  EXPECT_EQ(store().stringForKey("sdkAppIdToken"), "token-abc");
  EXPECT_EQ(store().stringForKey("DefaultUser.Id"), "u-42");
  EXPECT_EQ(store().integerForKey("roomid"), 200001);
}

TEST_F(UserConfigTest, ReadingTheCurrentUserBeforeAnyRecordAddsExactlyOneEmptyRecord) {
  UserConfig& config = restart();
  ASSERT_TRUE(config.testUsers().empty());
  // This read changes state: with no records it appends an empty one and returns a reference to
  // it. The second call finds that record and adds nothing, which is why the id written through
  // `first` shows up in testUsers().
  Json::Value& first = config.currentUser();
  EXPECT_TRUE(first.isObject());
  EXPECT_EQ(first.size(), 0u);
  ASSERT_EQ(config.testUsers().size(), 1u);
  first["id"] = "9001";
  Json::Value& second = config.currentUser();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(config.testUsers().size(), 1u);
  EXPECT_EQ(config.testUsers()[0]->get("id", "").asString(), "9001");
}

TEST_F(UserConfigTest, ChoosingTheCurrentUserByOpenId) {
  Json::Value list(Json::arrayValue);
  list.append(record("a"));
  list.append(record("b"));
  writeUserList(list);
  // Chosen as the second record, so that falling back to the first one cannot pass for a match.
  store().setObject(Json::Value("b"), "DefaultUser.Id");
  UserConfig& config = restart();
  // The start appended the file's records and chose the stored default.
  ASSERT_EQ(config.testUsers().size(), 2u);
  EXPECT_EQ(config.currentUser()["id"], "b");

  // An unknown id selects the first record and also stores that record's id as the new default, so
  // the "b" stored before is replaced. No id at all selects the first record too.
  config.setCurrentUserWithOpenId(std::string("nobody"));
  EXPECT_EQ(config.currentUser()["id"], "a");
  EXPECT_EQ(store().stringForKey("DefaultUser.Id"), "a");
  config.setCurrentUserWithOpenId(std::nullopt);
  // Compares the pointers: the current user is the very record in the list, not an equal copy.
  EXPECT_EQ(config.currentUserRecord(), config.testUsers()[0]);

  // With no records nothing changes: not the current user, not the store.
  UserConfig empty;
  // This record is current without being in the list, so the list of `empty` still has nothing to
  // choose from.
  auto mine = std::make_shared<Json::Value>(record("kept"));
  empty.setCurrentUser(mine);
  empty.setCurrentUserWithOpenId(std::string("a"));
  EXPECT_EQ(empty.currentUserRecord(), mine);
  EXPECT_EQ(store().stringForKey("DefaultUser.Id"), "a");
}

TEST_F(UserConfigTest, AddingAndClearingUsersWritesTheXmlList) {
  UserConfig& config = restart();
  config.clearAllUsers();
  // No file, so clearing wrote none.
  EXPECT_FALSE(plat::FileManager::fileExists(UserConfig::userListPath()));

  // The file is expected to hold both records with no separate save, so adding a user writes the
  // list itself.
  config.addUserToConfigWithId("1001");
  config.addUserToConfigWithId("1002");
  Json::Value expected(Json::arrayValue);
  expected.append(record("1001"));
  expected.append(record("1002"));
  EXPECT_EQ(userList(), expected);
  ASSERT_EQ(config.testUsers().size(), 2u);
  // The parsed list does not tell which form the file has, so the raw text is searched for the XML
  // parts.
  const std::string xml = plat::FileManager::contentsOfFile(UserConfig::userListPath()).value_or("");
  EXPECT_NE(xml.find("<?xml"), std::string::npos);
  EXPECT_NE(xml.find("<key>id</key>"), std::string::npos);
  EXPECT_NE(xml.find("<string>1002</string>"), std::string::npos);

  // A new start reads them back.
  EXPECT_EQ(restart().testUsers().size(), 2u);

  // Makes a record current first, so that the null expected below shows that clearing drops the
  // current user along with the list.
  UserConfig::shareConfig().currentUser();
  UserConfig::shareConfig().clearAllUsers();
  EXPECT_TRUE(UserConfig::shareConfig().testUsers().empty());
  EXPECT_EQ(UserConfig::shareConfig().currentUserRecord(), nullptr);
  EXPECT_EQ(userList(), Json::Value(Json::arrayValue));
}

TEST_F(UserConfigTest, AnUnreadableUserListCountsAsEmpty) {
  // The XML breaks off inside the array. The start goes on with no users, and the next add
  // replaces the file with a list of just the new record.
  ASSERT_TRUE(plat::FileManager::writeAtomically(UserConfig::userListPath(), "<plist><array><dict>"));
  UserConfig& config = restart();
  EXPECT_TRUE(config.testUsers().empty());
  config.addUserToConfigWithId("7");
  Json::Value expected(Json::arrayValue);
  expected.append(record("7"));
  EXPECT_EQ(userList(), expected);

  // Clearing writes an empty list over a file that exists, readable or not.
  ASSERT_TRUE(plat::FileManager::writeAtomically(UserConfig::userListPath(), "garbage"));
  config.clearAllUsers();
  EXPECT_EQ(userList(), Json::Value(Json::arrayValue));
}

TEST_F(UserConfigTest, TheAvContextIsMadeFromTheStoredSettingsAndTheCurrentUser) {
  plat::BuildSettings::shared().overrideForTesting("im.sdkAppId", Json::Value(1400055555));
  plat::BuildSettings::shared().overrideForTesting("im.accountType", Json::Value("2468"));
  UserConfig& config = restart();
  // Uses the record that currentUser() adds when there is none; its id becomes the identifier of
  // the context.
  config.currentUser()["id"] = "10086";
  // Dropped only after the settings and the user are in place, so that the next sharedContext()
  // makes its context from them.
  QUtil::resetForTesting();
  auto context = QUtil::sharedContext();
  ASSERT_TRUE(context);
  EXPECT_EQ(context->Config().sdk_app_id, "1400055555");
  EXPECT_EQ(context->Config().account_type, "2468");
  EXPECT_EQ(context->Config().app_id_at3rd, "1");
  EXPECT_EQ(context->Config().identifier, "10086");
  ASSERT_NE(context->nativeContext(), nullptr);
  // The native configuration holds the id as an unsigned number, converted from the text compared
  // above.
  EXPECT_EQ(context->nativeContext()->GetConfig().sdk_app_id, 1400055555u);
  EXPECT_EQ(context->videoCtrl(), nullptr) << "none until a start completes";
  // A further call returns the same context and does not make another.
  EXPECT_EQ(QUtil::sharedContext(), context);
}

}  // namespace
