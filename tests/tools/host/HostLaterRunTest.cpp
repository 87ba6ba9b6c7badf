// The host on a data folder whose first-run view has been closed and whose
// user (the local set's seeded student) is signed in: the last picture
// shows the main window with its tab bar, no sign-in screen over it.
#include "app/account/LoginMgr.h"
#include "platform/FileManager.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Image.h"
#include "tests/tools/host/HostPictureChecks.h"
#include "tests/tools/host/HostRunSupport.h"

namespace hostlaterruntest {

TEST(HostLaterRunTest, TheLastPictureShowsTheMainWindowWithItsTabBar) {
  const std::string folder = plat::FileManager::createUniqueFolder("", "tavolen-host-later-");
  ASSERT_FALSE(folder.empty());
  const hostrun::HostRun run = hostrun::runHost(folder, 3, [] {
    // What closing the first-run view stores.
    auto& defaults = plat::UserDefaults::standardUserDefaults();
    defaults.setObject(Json::Value("1"), "BQSTART");
    defaults.synchronize();
    LoginUserModel record;
    record.login_uid = "100001";
    record.login_token = "5f0c2b7e9a4d41c8b6e3a1d09c7f4e21";
    record.nickname = "Mia Chen";
    LoginMgr::sharedInstance().saveLoginUserInfo(record);
  });
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.log.find("refused"), std::string::npos) << run.log;
  const auto pngs = hostrun::filesWith(run.pictures, ".png");
  ASSERT_FALSE(pngs.empty());
  const auto picture = plat::ui::Image::imageWithContentsOfFile(pngs.back().string());
  ASSERT_TRUE(picture) << pngs.back();
  hostpictures::expectHomeTab(*picture);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace hostlaterruntest
