// The server set whose keys the transport uses: the build's "imServerSet"
// setting, which the IM core reads too, unless the host names another.
#include <gtest/gtest.h>

#include "imkit/DrxSDK/source/base/DRXKeySettings.h"
#include "platform/BuildSettings.h"

namespace {

TEST(DRXKeySettings, ServerSetFollowsTheSettingUnlessTheHostNamesOne) {
  EXPECT_EQ(DRXKeySettings::ServerSet(), plat::BuildSettings::shared().string("imServerSet"));
  plat::BuildSettings::shared().overrideForTesting("imServerSet", "other");
  EXPECT_EQ(DRXKeySettings::ServerSet(), "other");
  DRXKeySettings::SetServerSet("hostset");
  EXPECT_EQ(DRXKeySettings::ServerSet(), "hostset");
  DRXKeySettings::SetServerSet("");
  EXPECT_EQ(DRXKeySettings::ServerSet(), "other");
  plat::BuildSettings::shared().resetForTesting();
}

TEST(DRXKeySettings, KeysComeFromTheServerSetInUse) {
  plat::BuildSettings::shared().overrideForTesting("imServerSet", "other");
  plat::BuildSettings::shared().overrideForTesting("imServerSets.other.drxDefaultKey",
                                                   "000102030405060708090a0b0c0d0e0f");
  const auto key = DRXKeySettings::DefaultTransportKey();
  ASSERT_TRUE(key);
  EXPECT_EQ((*key)[15], 0x0f);
  plat::BuildSettings::shared().overrideForTesting("imServerSets.other.drxDefaultKey", "00112233");
  EXPECT_FALSE(DRXKeySettings::DefaultTransportKey());
  plat::BuildSettings::shared().resetForTesting();
}

}  // namespace
