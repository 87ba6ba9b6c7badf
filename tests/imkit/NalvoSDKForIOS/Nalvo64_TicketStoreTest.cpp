#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "imkit/NalvoSDKForIOS/Nalvo64_Functions.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvySdk.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/Keychain.h"

namespace {

Nalvo64_MemSig Ticket(const std::string& name, uint32_t appid, const std::string& bytes,
                      const std::string& key = "", uint32_t time = 1000) {
  Nalvo64_MemSig sig;
  sig.sig = bytes;
  sig.sigKey = key;
  sig.sigName = name;
  sig.sigDesc = name;
  sig.dwSigTime = time;
  sig.dwAppid = appid;
  return sig;
}

class TicketStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { info().nalvoPlatformDataInit(); }
  void TearDown() override { info().nalvoPlatformDataInit(); }
  static Nalvo64_NalvoPlatformInfo& info() { return Nalvo64_NalvoPlatformInfo::shared(); }
  static std::string sigPath() {
    return plat::AppPaths::library() + "/" + Nalvo64_NalvoPlatformInfo::kSigFileName;
  }
  plat::ScopedTestHome home_;
  Nalvo64_NalvySdk sdk_{"1.0", 1};
};

TEST_F(TicketStoreTest, SignInSurvivesARestartInAPrivateEncipheredFile) {
  const std::string tgt("T\0GT-bytes", 10);
  ASSERT_TRUE(sdk_.storeSignIn("  alice ", 12345,
                               {Ticket("TGT", 1400, tgt), Ticket("D2", 1400, "d2", "K16")}));
  ASSERT_TRUE(info().setOpenIDMap("open-1", "alice"));
  info().nalvoPlatformDataInit();  // what a restart reads

  EXPECT_EQ(sdk_.getTinyId(" alice"), "12345");
  EXPECT_EQ(sdk_.getIdentifier("open-1 "), "alice");
  EXPECT_EQ(info().lastLoginUserAccount(), "alice");
  EXPECT_TRUE(info().loginHistory()["alice"]["loginTime"].isInt64());
  EXPECT_EQ(info().loginUserList(), std::vector<std::string>{"alice"});
  EXPECT_EQ(info().configObjectForKey("NalvoUserName")["alice"].asString(), "12345");
  std::vector<Nalvo64_MemSig> sigs;
  ASSERT_EQ(sdk_.userSigArray(&sigs, "alice", 1400, 0x40040, 0, nullptr, -1), 1);
  ASSERT_EQ(sigs.size(), 2u);
  EXPECT_EQ(sigs[0].sigName, "D2");  // 0x40000 is read before 0x40
  EXPECT_EQ(sigs[0].sigKey, "K16");
  EXPECT_EQ(sigs[1].sig, tgt);

  struct stat st;
  ASSERT_EQ(::stat(sigPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto raw = plat::FileManager::contentsOfFile(sigPath());
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->find("TGT"), std::string::npos);
  EXPECT_EQ(raw->find("12345"), std::string::npos);

  // Without the keychain's key the file tells nothing and loads nothing.
  plat::KeychainQuery query;
  query.service = Nalvo64_NalvoPlatformInfo::kKeychainService;
  ASSERT_EQ(plat::Keychain::shared().remove(query), plat::KeychainStatus::success);
  info().nalvoPlatformDataInit();
  sigs.clear();
  EXPECT_EQ(sdk_.userSigArray(&sigs, "alice", 1400, 0x40040, 0, nullptr, -1), 0);
  EXPECT_TRUE(sigs.empty());
}

TEST_F(TicketStoreTest, SigArrayStopsAtTheFirstMissingOrExpiredTicket) {
  ASSERT_TRUE(sdk_.storeSignIn("bob", 7, {Ticket("D2", 1, "d2", "", 100),
                                          Ticket("SGN_TICKET", 1, "own", "", 100),
                                          Ticket("TGT", 2, "other appid", "", 100)}));
  struct Case {
    const char* user;
    uint32_t appid;
    uint32_t bitmap;
    int32_t result;
    size_t count;
  };
  const Case cases[] = {
      {"bob", 1, 0x40040, 0, 1},      // D2 found, TGT of appid 1 missing
      {"bob", 1, 0x4040000, 1, 2},    // D2 then SGN_TICKET
      {"bob", 2, 0x40, 1, 1},
      {"nobody", 1, 0x40000, 0, 0},
      {"bob", 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    std::vector<Nalvo64_MemSig> sigs;
    SCOPED_TRACE(testing::Message() << c.user << " " << c.appid << " " << c.bitmap);
    EXPECT_EQ(sdk_.userSigArray(&sigs, c.user, c.appid, c.bitmap, 0, nullptr, -1), c.result);
    EXPECT_EQ(sigs.size(), c.count);
  }
  std::vector<Nalvo64_MemSig> sigs;
  EXPECT_EQ(sdk_.userSigArray(&sigs, "bob", 1, 0x40000, 0, nullptr, 60), 0);  // stored long ago
}

TEST_F(TicketStoreTest, ClearingForgetsTheAccountAcrossRestarts) {
  ASSERT_TRUE(sdk_.storeSignIn("carol", 99, {Ticket("D2", 1, "d2"), Ticket("PwdSig", 1, "pw")}));
  EXPECT_EQ(info().pwdSigUser(99), "pw");
  sdk_.clearRememberPwdSig("carol");
  info().nalvoPlatformDataInit();
  EXPECT_FALSE(info().pwdSigUser(99));
  EXPECT_EQ(sdk_.getTinyId("carol"), "99");

  EXPECT_EQ(sdk_.clearUserLoginData(" carol"), 1);
  info().nalvoPlatformDataInit();
  EXPECT_FALSE(sdk_.getTinyId("carol"));
  EXPECT_EQ(info().sigDictionary().count("99"), 0u);
}

TEST_F(TicketStoreTest, PlatformRecordSettings) {
  EXPECT_EQ(info().transferCommand(), "nalvo64.trans_emp");
  EXPECT_EQ(info().loginCommand(), "nalvo64.login");
  info().setBIsTest(true);
  EXPECT_EQ(info().transferCommand(), "nalvo64.trans_emp_test");
  EXPECT_EQ(info().loginCommand(), "nalvo64.login_test");
  info().setECDHShareKey("share-1", "pub-1");
  info().setECDHShareKey("share-2", "pub-2");
  EXPECT_TRUE(info().ecdhEnabled());
  EXPECT_EQ(info().ecdhShareKey(), "share-1");
  const std::string guid = info().guid();
  EXPECT_EQ(guid.size(), 16u);
  info().nalvoPlatformDataInit();
  EXPECT_EQ(info().guid(), guid);
  EXPECT_FALSE(info().bIsTest());
}

TEST(Nalvo64MemUserAppidSig, PasswordSignatureDeciphersWithItsKey) {
  const uint8_t key[16] = {9, 9, 9, 9, 9, 9, 9, 9, 1, 1, 1, 1, 1, 1, 1, 1};
  uint8_t cipher[64];
  size_t length = sizeof(cipher);
  ASSERT_EQ(Nalvo64_TeaEncrypt("pwsig", 5, key, cipher, &length), 1);
  Nalvo64_MemUserAppidSig record;
  Nalvo64_MemSig out;
  const std::string data(reinterpret_cast<char*>(cipher), length);
  ASSERT_EQ(record.decodeUserPwdSigData(data, 3, key, &out), 0);
  EXPECT_EQ(out.sig, "pwsig");
  EXPECT_EQ(out.dwAppid, 3u);
  const uint8_t wrong[16] = {};
  EXPECT_NE(record.decodeUserPwdSigData(data, 3, wrong, &out), 0);
}

}  // namespace
