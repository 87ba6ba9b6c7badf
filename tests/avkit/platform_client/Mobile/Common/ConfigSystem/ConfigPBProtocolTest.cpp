// The configuration system around the exchange: the client information it
// keeps, its listeners, and the cache file of the accepted reply in the AV
// log directory.
#include <sys/stat.h>

#include "tests/avkit/platform_client/Mobile/Common/ConfigSystem/ConfigSystemTestSupport.h"

namespace configpb_test {

using configsys_test::Bytes;
using configsys_test::ConfigSystemTest;
using configsys_test::ReadFile;

const std::string kAccepted = "0A 04 08 02 28 00 12 02 10 00";  // write-local-log off

std::vector<std::string>& heard() {
  static std::vector<std::string> calls;
  return calls;
}
void listenerOne(const tagConfigSysSt& c) { heard().push_back(std::string("one ") + (c.m_bIsWriteLocalLog ? "1" : "0")); }
void listenerTwo(const tagConfigSysSt&) { heard().push_back("two"); }
void leavingListener(const tagConfigSysSt&) {
  heard().push_back("leaving");
  ConfigPBProtocol::Instance()->RemoveCallback(&leavingListener);
}

TEST_F(ConfigSystemTest, KeepsItsOwnCopyOfTheClientInformation) {
  tagConfigClientInfo info = configsys_test::SampleClientInfo();
  config()->SetClientInfo(42, info);
  info.strAccount = "changed";
  EXPECT_EQ(config()->account(), 42u);
  EXPECT_EQ(config()->clientInfo().strAccount, "1400");
  EXPECT_EQ(config()->clientInfo().uDeviceCode, 8u);
}

TEST_F(ConfigSystemTest, AnAcceptedReplyReachesEachListenerOnceInOrderOfRegistration) {
  heard().clear();
  config()->AddCallback(&listenerOne);
  config()->AddCallback(&listenerOne);
  config()->AddCallback(&leavingListener);
  config()->AddCallback(&listenerTwo);
  config()->AddCallback(nullptr);
  EXPECT_EQ(config()->callbackCount(), 3u);

  EXPECT_EQ(Take(Bytes("0A 02 08 02")), -1);
  EXPECT_TRUE(heard().empty()) << "a refused reply tells nobody";
  ASSERT_EQ(Take(Bytes(kAccepted)), 0);
  EXPECT_EQ(heard(), (std::vector<std::string>{"one 0", "leaving", "two"}));
  ASSERT_EQ(Take(Bytes(kAccepted)), 0);
  EXPECT_EQ(heard(), (std::vector<std::string>{"one 0", "leaving", "two", "one 0", "two"}));
  config()->RemoveCallback(&listenerOne);
  config()->RemoveCallback(&listenerTwo);
  EXPECT_EQ(config()->callbackCount(), 0u);
}

TEST_F(ConfigSystemTest, TheAcceptedReplyIsCachedRawInTheLogDirectory) {
  EXPECT_EQ(Take(Bytes("0A 02 08 02")), -1);
  EXPECT_EQ(ReadFile(CacheFile()), "<missing>") << "a refused reply is not cached";

  // A longer reply first, so that the shorter one must replace the file.
  const std::string longer = Bytes("0A 04 08 02 28 00 12 07 4A 05 08 09 12 01 79");
  ASSERT_EQ(Take(longer), 0);
  EXPECT_EQ(ReadFile(CacheFile()), longer) << "the default directory is the documents folder";
  ASSERT_EQ(Take(Bytes(kAccepted)), 0);
  EXPECT_EQ(ReadFile(CacheFile()), Bytes(kAccepted));

  // The directory file logging was switched to, with or without its slash.
  for (const std::string& dir : {home_.path() + "/avlogs", home_.path() + "/avlogs2/"}) {
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_TRUE(LogWriter::GetInstance()->SetLogParam(true, false, dir.c_str(), nullptr));
    ASSERT_EQ(Take(longer), 0);
    EXPECT_EQ(ReadFile(dir + (dir.back() == '/' ? "" : "/") + "OpenSDKConfig"), longer) << dir;
    LogWriter::GetInstance()->SetLogParam(false, false, "", nullptr);
  }

}

}  // namespace configpb_test
