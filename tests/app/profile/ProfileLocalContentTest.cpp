// The profile pages filled from the local content: a seeded teacher's own
// page and another teacher's page with the introduction's picture, the
// video picture and the teaching directions served by the local server,
// and the settings page reached from there, each pictured.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/account/UserMgr.h"
#include "app/course/TagsMgr.h"
#include "app/profile/MyProfileViewController.h"
#include "app/profile/ProfileCell.h"
#include "app/profile/SettingViewController.h"
#include "app/ui/BQTextAttachment.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/profile/ProfileTestSupport.h"

namespace profilelocalcontenttest {

class ProfileLocalContentTest : public profiletest::ProfileTest {
 protected:
  void SetUp() override {
    profiletest::ProfileTest::SetUp();
    std::string error;
    ASSERT_TRUE(content_.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
  }
  std::shared_ptr<UserModel> load(const std::string& uid) {
    std::shared_ptr<UserModel> user;
    UserMgr::sharedInstance().loadUserInfoWithId(uid, [&](const std::shared_ptr<UserModel>& u) { user = u; }, nullptr);
    EXPECT_TRUE(runUntil([&] { return user != nullptr; }));
    return user;
  }
  void signInAsSeeded(const std::string& uid) {
    for (const auto& account : content_.accounts()) {
      if (account.uid == uid) signInAs(account.uid, account.loginToken);
    }
  }
  std::shared_ptr<MyProfileViewController> open(const std::shared_ptr<UserModel>& user, bool isSelf) {
    auto host = pushHost();
    auto page = std::make_shared<MyProfileViewController>();
    page->setUserModel(user);
    page->setIsTeacher(true);
    page->setIsSelf(isSelf);
    page->setSuperVC(host);
    host->addChildViewController(page);
    host->view()->addSubview(page->view());
    plat::ui::Rect f = host->view()->bounds();
    f.origin.y = host->viewTop();
    f.size.height -= f.origin.y;
    page->view()->setFrame(f);
    page->viewWillAppear(false);
    return page;
  }
  // The served picture arrived: the attachment holds the 120-pixel file,
  // not the 100-pixel placeholder.
  static bool pictured(const MyProfileViewController& page) {
    const auto& a = page.attachmentArrM();
    return a.size() == 1 && a[0]->image() && a[0]->image()->pixelWidth() == 120;
  }
  void TearDown() override {
    TagsMgr::sharedInstance().resetForTesting();
    profiletest::ProfileTest::TearDown();
  }
  testnet::LocalContent content_;
};

TEST_F(ProfileLocalContentTest, ASeededTeachersPagesShowTheServedPictures) {
  signInAsSeeded("200001");
  // The teaching-tag tree the application loads at start.
  bool tags = false;
  TagsMgr::sharedInstance().resetForTesting();
  TagsMgr::sharedInstance().loadThemeCategoriesV3([&](const Json::Value&) { tags = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return tags; }));
  auto dan = load("200001");
  ASSERT_TRUE(dan);
  ASSERT_FALSE(dan->introduce_v3.empty());
  ASSERT_FALSE(dan->identify_video.empty());
  auto own = open(dan, true);
  ASSERT_TRUE(runUntil([&] { return pictured(*own); }));
  EXPECT_DOUBLE_EQ(own->attachmentArrM()[0]->imageSize().width, 120);
  ASSERT_TRUE(runUntil([&] {
    auto image = own->profileVideoCell()->videoImageView()->image();
    return image && image->pixelWidth() == 640;
  }));
  own->tableView()->reloadData();
  pass();
  auto picture = drawn(*window_, "profile_seeded_own");
  ASSERT_TRUE(picture);
  // The wallet row is on the own page, white behind its dark key.
  auto wallet = own->balanceCell();
  ASSERT_TRUE(wallet->window());
  EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*picture, *wallet, {wallet->bounds().width() - 5, 5}), 0xFFFFFF));

  auto sue = load("200002");
  ASSERT_TRUE(sue);
  auto other = open(sue, false);
  ASSERT_TRUE(runUntil([&] { return pictured(*other); }));
  EXPECT_FALSE(other->balanceCell()->window());
  EXPECT_EQ(other->teachingCell()->valueLabel()->attributedText().value_or(plat::ui::AttributedString()).string(),
            "English-Exams-#IELTS #TOEFL ");
  other->tableView()->reloadData();
  pass();
  auto second = drawn(*window_, "profile_seeded_other");
  ASSERT_TRUE(second);
  // The video picture is drawn (not the white of an empty cell).
  auto videoView = other->profileVideoCell()->videoImageView();
  ASSERT_TRUE(videoView->window());
  EXPECT_FALSE(apptest::nearColour(apptest::centreOfView(*second, *videoView), 0xFFFFFF));
}

}  // namespace profilelocalcontenttest
