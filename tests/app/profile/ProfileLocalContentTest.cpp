// The profile pages filled from the local content: a seeded teacher's own
// page and another teacher's page with the introduction's picture, the
// video picture and the teaching directions served by the local server,
// a finger on the second of three introduction pictures opening it in the
// viewer, the settings page with the notice switches the local server
// keeps, each pictured; the seeded teacher's "me" tab and a seeded
// student's page as another user sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "app/profile/MyInfoTableViewCell.h"
#include "app/account/UserMgr.h"
#include "app/core/AppServerMgr.h"
#include "app/course/TagsMgr.h"
#include "app/feed/BQDynamicCell.h"
#include "app/feed/BQDynamicListViewController.h"
#include "app/profile/CustomHeader.h"
#include "app/profile/MyViewController.h"
#include "app/profile/MyProfileViewController.h"
#include "app/profile/ProfileCell.h"
#include "app/profile/SetNoticeViewController.h"
#include "app/profile/SettingViewController.h"
#include "app/ui/SimpleCell.h"
#include "app/feed/BQImageArrayView.h"
#include "app/feed/QDPhotoView.h"
#include "app/ui/BQHeadView.h"
#include "app/ui/BQTextAttachment.h"
#include "app/ui/BQTextView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/AppPaths.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/SegmentedPageController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "testnet/appserver/FeedService.h"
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
  // The served picture arrived: the attachment holds the 240-pixel file,
  // not the 100-pixel placeholder.
  static bool pictured(const MyProfileViewController& page) {
    const auto& a = page.attachmentArrM();
    return a.size() == 1 && a[0]->image() && a[0]->image()->pixelWidth() == 240;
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

// The introduction video's picture fills its wide row, which shows only
// the picture's middle band: the teacher's face stands whole in it, his
// skin neither cut by the row's top nor by its foot.
TEST_F(ProfileLocalContentTest, TheIntroductionVideosPictureShowsTheTeachersWholeFace) {
  signInAsSeeded("100001");
  auto dan = load("200001");
  ASSERT_TRUE(dan);
  auto page = open(dan, false);
  ASSERT_TRUE(runUntil([&] { return pictured(*page); }));
  auto videoView = page->profileVideoCell()->videoImageView();
  ASSERT_TRUE(runUntil([&] {
    auto image = videoView->image();
    return image && image->pixelWidth() == 640;
  }));
  page->tableView()->reloadData();
  pass();
  auto picture = drawn(*window_, "profile_intro_video");
  ASSERT_TRUE(picture);
  ASSERT_TRUE(videoView->window());
  const plat::ui::Size size = videoView->bounds().size;
  ASSERT_GT(size.width, size.height) << "a wide row";
  // Daniel's skin, as his avatar draws it.
  constexpr uint32_t kSkin = 0xE8B48E;
  double top = size.height, foot = -1;
  for (double y = 0; y < size.height; y += 1) {
    for (double x = 0; x < size.width; x += 2) {
      if (!apptest::nearColour(apptest::pixelOfView(*picture, *videoView, {x, y}), kSkin, 0.06)) continue;
      top = std::min(top, y);
      foot = std::max(foot, y);
    }
  }
  ASSERT_GE(foot, 0) << "the teacher is in the picture";
  EXPECT_GT(top, 2) << "the face is not cut at the row's top";
  EXPECT_LT(foot, size.height - 3) << "the face is not cut at the row's foot";
  EXPECT_GT(foot - top, size.height / 4) << "a face, not a sliver";
}

// The viewers open over the key window.
std::vector<std::shared_ptr<BQImageArrayView>> viewersOn(const plat::ui::Window& window) {
  std::vector<std::shared_ptr<BQImageArrayView>> found;
  for (const auto& v : window.subviews()) {
    if (auto viewer = std::dynamic_pointer_cast<BQImageArrayView>(v)) found.push_back(viewer);
  }
  return found;
}

TEST_F(ProfileLocalContentTest, AFingerOnTheSecondOfThreeIntroductionPicturesOpensItInTheViewer) {
  signInAsSeeded("200001");
  auto sue = load("200002");
  ASSERT_TRUE(sue);
  // Three served pictures, each on a line of its own.
  sue->introduce_v3 =
      "One\n[local/intro/200001.jpg.120x120.jpg]\nTwo\n[local/intro/200002.jpg.120x120.jpg]\nThree\n"
      "[local/intro/200003.jpg.120x120.jpg]";
  auto page = open(sue, false);
  ASSERT_TRUE(runUntil([&] {
    const auto& a = page->attachmentArrM();
    return a.size() == 3 && std::all_of(a.begin(), a.end(), [](const auto& x) { return x->image() && x->image()->pixelWidth() == 240; });
  }));
  auto& table = *page->tableView();
  table.reloadData();
  pass();
  // The introduction row at the top of the table.
  table.scrollToRowAtIndexPath({0, 2}, plat::ui::TableViewScrollPosition::Top, false);
  pass();
  auto textView = page->introduceCell()->textView();
  ASSERT_TRUE(textView->window());
  const auto second = page->attachmentArrM()[1];
  const plat::ui::Rect inWindow =
      textView->convertRectToView(plat::ui::Rect(second->position(), second->imageSize()), nullptr);
  ASSERT_LT(inWindow.maxY(), window_->bounds().height());

  // The second picture is drawn where the text puts it: the served
  // picture's own colour at its middle.
  auto picture = drawn(*window_, "profile_intro_three_pictures");
  ASSERT_TRUE(picture);
  const plat::ui::Point middle{inWindow.midX(), inWindow.midY()};
  const plat::ui::Color served = second->image()->pixelAt(60, 60);
  const plat::ui::Color shown =
      picture->pixelAt(static_cast<int>(middle.x * picture->scale()), static_cast<int>(middle.y * picture->scale()));
  EXPECT_NEAR(shown.red, served.red, 0.1) << apptest::describeColour(shown);
  EXPECT_NEAR(shown.green, served.green, 0.1) << apptest::describeColour(shown);
  EXPECT_NEAR(shown.blue, served.blue, 0.1) << apptest::describeColour(shown);

  // A finger on it opens one viewer with the three pictures, on the second.
  finger_->tap(middle);
  pass();
  const auto viewers = viewersOn(*window_);
  ASSERT_EQ(viewers.size(), 1u);
  const auto& viewer = viewers[0];
  ASSERT_EQ(viewer->array().size(), 3u);
  const std::string base = AppServerMgr::sharedInstance().getResUrl() + "user/image/";
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(viewer->array()[i]->imageId(), std::to_string(i));
    EXPECT_EQ(viewer->array()[i]->bigIma(), base + page->imageNames()[i]);
    EXPECT_EQ(viewer->array()[i]->thumbnail(), base + page->imageNames()[i]);
  }
  EXPECT_EQ(viewer->currentPage(), 1u);
  EXPECT_NEAR(viewer->fromRect().origin.y, inWindow.origin.y, 0.5);
  // The viewer shows the second picture in the middle of the black screen.
  auto& page1 = *viewer->arrayView()[1];
  ASSERT_TRUE(runUntil([&] { return page1.imageView()->image() != nullptr; }));
  pass();
  auto opened = drawn(*window_, "profile_intro_viewer");
  ASSERT_TRUE(opened);
  const plat::ui::Color centre = apptest::centreOfView(*opened, *page1.imageView());
  EXPECT_NEAR(centre.red, served.red, 0.1) << apptest::describeColour(centre);
  EXPECT_NEAR(centre.green, served.green, 0.1) << apptest::describeColour(centre);
  EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*opened, *window_, {2, 2}), 0x000000));
}

TEST_F(ProfileLocalContentTest, ASeededTeachersSettingsAndNoticeSwitchesComeFromTheLocalServer) {
  signInAsSeeded("200001");
  auto settings = std::make_shared<SettingViewController>();
  pushed(settings);
  pass();
  auto rows = drawn(*window_, "settings_seeded");
  ASSERT_TRUE(rows);
  auto& notice = *settings->noticeCell();
  EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*rows, notice, {notice.bounds().width() - 60, 10}), 0xFFFFFF));
  // A finger on the first row opens the switches, set from the account
  // settings the local server keeps for the teacher (all on).
  finger_->tap(plat::ui::TouchInjector::centerInWindow(*notice.keyLabel()));
  pass();
  auto switches = std::dynamic_pointer_cast<SetNoticeViewController>(nav_->topViewController());
  ASSERT_TRUE(switches);
  ASSERT_TRUE(runUntil([&] { return countOf("account/setting/get") > 0; }));
  settle();
  auto shown = drawn(*window_, "notice_seeded");
  ASSERT_TRUE(shown);
  for (const auto& cell : {switches->offNoticeCell(), switches->soundCell(), switches->shakeCell()}) {
    auto control = cell->vexoSwitch();
    ASSERT_TRUE(control->isOn());
    // The on track's colour at the switch's left end.
    EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*shown, *control, {6, control->bounds().height() / 2}),
                                    0x4CD964, 0.1));
  }
  // Switched off under a finger, kept by the local server: the next visit
  // shows it off.
  ASSERT_TRUE(finger_->tapView(*switches->shakeCell()->vexoSwitch()));
  ASSERT_TRUE(runUntil([&] { return countOf("account/setting/set") > 0; }));
  settle();
  nav_->popViewControllerAnimated(false);
  pass();
  auto again = std::make_shared<SetNoticeViewController>();
  nav_->pushViewController(again, false);
  ASSERT_TRUE(runUntil([&] { return !again->shakeCell()->vexoSwitch()->isOn(); }));
  EXPECT_TRUE(again->soundCell()->vexoSwitch()->isOn());
  EXPECT_TRUE(again->offNoticeCell()->vexoSwitch()->isOn());
}

TEST_F(ProfileLocalContentTest, TheSeededTeachersMeTabAndAStudentsPageAreDrawnFromTheLocalContent) {
  namespace ui = plat::ui;
  // The posts, as the local server set serves them.
  const std::string files = plat::AppPaths::temporary() + "/userpage-feed-files";
  testnet::FeedService feed(server_);
  std::string error;
  ASSERT_TRUE(feed.install(files, &error)) << error;
  signInAsSeeded("200001");
  // The sign-in leaves the own record in the user cache.
  auto dan = load("200001");
  ASSERT_TRUE(dan);
  UserMgr::sharedInstance().userInfoDic()["200001"] = dan;
  server_.clearRecordedRequests();

  auto own = MyViewController::initWithProfile();
  own->setIsSelf(true);
  own->setIsLoginUser(true);
  own->setIsLoginUserCenter(true);
  pushed(own);
  ASSERT_TRUE(runUntil([&] { return own->tabBarItem()->badgeValue().has_value(); }));
  EXPECT_EQ(countOf("account/info/getBasic"), 0u) << "the own page reads the cache";
  // The follows the local server keeps: four fans, one of them new.
  EXPECT_EQ(own->tabBarItem()->badgeValue().value_or(""), "1");
  EXPECT_EQ(own->header()->fansCountLabel()->text(), "4");
  ASSERT_EQ(own->segments()->viewControllers().size(), 1u);
  EXPECT_EQ(own->segments()->viewControllers()[0], own->profileList());
  EXPECT_TRUE(own->callTeacherButton()->isHidden());
  auto leftImage = own->navigationItem()->leftBarButtonItem()->image();
  auto rightImage = own->navigationItem()->rightBarButtonItem()->image();
  ASSERT_TRUE(leftImage && rightImage);
  EXPECT_EQ(leftImage->name(), "set_up");
  EXPECT_EQ(rightImage->name(), "modify");
  ASSERT_TRUE(runUntil([&] { return pictured(*own->profileList()); }));
  own->profileList()->tableView()->reloadData();
  pass();
  auto tab = drawn(*window_, "userpage_seeded_teacher_tab");
  ASSERT_TRUE(tab);
  // The header's served cover (not the white page) above the white wallet
  // row of the own profile.
  auto cover = own->header()->imageView();
  ASSERT_TRUE(cover->window());
  EXPECT_FALSE(apptest::nearColour(apptest::pixelOfView(*tab, *cover, {10, 10}), 0xFFFFFF))
      << apptest::describeColour(apptest::pixelOfView(*tab, *cover, {10, 10}));
  auto wallet = own->profileList()->balanceCell();
  ASSERT_TRUE(wallet->window());
  EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*tab, *wallet, {wallet->bounds().width() - 5, 5}), 0xFFFFFF));

  // A student's page as the teacher opens it: his feed alone, no segment
  // bar, no call button, the more button; his post's picture drawn.
  auto mia = std::make_shared<MyViewController>();
  mia->setIsSelf(false);
  mia->setUid("100001");
  mia->setIsNeedSetContentOffset(true);
  pushed(mia);
  ASSERT_TRUE(runUntil([&] { return mia->isLoaded() && !mia->feedList()->items().empty(); }));
  EXPECT_EQ(mia->title(), "Mia Chen");
  ASSERT_EQ(mia->segments()->viewControllers().size(), 1u);
  EXPECT_EQ(mia->segments()->viewControllers()[0], mia->feedList());
  EXPECT_TRUE(mia->segments()->segmentView()->isHidden());
  EXPECT_TRUE(mia->callTeacherButton()->isHidden());
  auto more = mia->navigationItem()->rightBarButtonItem()->image();
  ASSERT_TRUE(more);
  EXPECT_EQ(more->name(), "point2");
  std::shared_ptr<BQDynamicCell> post;
  ASSERT_TRUE(runUntil([&] {
    window_->layoutIfNeeded();
    post = std::dynamic_pointer_cast<BQDynamicCell>(
        mia->feedList()->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    auto shown = post ? post->mainImageView()->image() : nullptr;
    return shown && shown->name() != "home_default";
  })) << "the post's served picture, not its placeholder";
  pass();
  auto page = drawn(*window_, "userpage_seeded_student");
  ASSERT_TRUE(page);
  auto image = post->mainImageView();
  ASSERT_TRUE(image->window());
  const ui::Color middle = apptest::centreOfView(*page, *image);
  EXPECT_FALSE(apptest::nearColour(middle, 0xFFFFFF)) << apptest::describeColour(middle);
  // The bottom of the screen is the list, not a call button.
  const ui::Color bottom = page->pixelAt(static_cast<int>(10 * page->scale()),
                                         static_cast<int>((ui::Screen::mainScreen().bounds().height() - 20) * page->scale()));
  EXPECT_FALSE(apptest::nearColour(bottom, 0xF2AD2D)) << apptest::describeColour(bottom);
}

// The feed's post lays its author's large avatar over the top of the
// post's picture; each seeded post, on its author's page, keeps that corner
// of its picture to the picture's ground, so the avatar covers nothing the
// picture shows and stands clear of it: a margin right of and below the
// avatar holds the ground too.
TEST_F(ProfileLocalContentTest, ASeededPostsPictureKeepsClearOfTheAvatarOverIt) {
  namespace ui = plat::ui;
  const std::string files = plat::AppPaths::temporary() + "/userpage-post-files";
  testnet::FeedService feed(server_);
  std::string error;
  ASSERT_TRUE(feed.install(files, &error)) << error;
  signInAsSeeded("200003");
  // The margin a person sees between the avatar and what the picture shows.
  constexpr double kMargin = 8;
  for (const char* author : {"200001", "200002", "100001"}) {
    SCOPED_TRACE(std::string("the posts of ") + author);
    auto page = std::make_shared<MyViewController>();
    page->setIsSelf(false);
    page->setUid(author);
    page->setIsNeedSetContentOffset(true);
    pushed(page);
    std::shared_ptr<BQDynamicCell> post;
    ASSERT_TRUE(runUntil([&] {
      window_->layoutIfNeeded();
      if (!page->isLoaded() || page->feedList()->items().empty()) return false;
      post = std::dynamic_pointer_cast<BQDynamicCell>(
          page->feedList()->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
      auto shown = post ? post->mainImageView()->image() : nullptr;
      auto avatar = post ? post->headImageView()->imageView()->image() : nullptr;
      return shown && shown->pixelWidth() == 640 && avatar && avatar->pixelWidth() == 240;
    })) << "the post's served picture and its author's avatar";
    pass();
    window_->layoutIfNeeded();
    auto drawing = drawn(*window_, std::string("userpage_post_") + author);
    ASSERT_TRUE(drawing);
    const auto& picture = *post->mainImageView();
    const auto& head = *post->headImageView();
    ASSERT_TRUE(picture.window());
    const ui::Rect avatar = head.convertRectToView(head.bounds(), &picture);
    const ui::Rect badge = head.vImageView()->convertRectToView(head.vImageView()->bounds(), &picture);
    ASSERT_LT(avatar.minY(), 0) << "the avatar hangs over the picture's top";
    // The picture's ground: its top left pixel, left of the avatar's circle.
    const ui::Color ground = apptest::pixelOfView(*drawing, picture, {1, 1});
    const ui::Point centre = avatar.center();
    const double radius = avatar.width() / 2;
    int off = 0;
    std::string first;
    for (double y = 0.25; y < avatar.maxY() + kMargin; y += 0.5) {
      for (double x = 0.25; x < avatar.maxX() + kMargin; x += 0.5) {
        // The avatar itself and its badge.
        if (std::hypot(x - centre.x, y - centre.y) < radius + 1) continue;
        if (badge.insetBy(-1, -1).contains({x, y})) continue;
        const ui::Color pixel = apptest::pixelOfView(*drawing, picture, {x, y});
        const double apart = std::max({std::fabs(pixel.red - ground.red), std::fabs(pixel.green - ground.green),
                                       std::fabs(pixel.blue - ground.blue)});
        if (apart < 0.06) continue;
        if (off++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + apptest::describeColour(pixel);
      }
    }
    EXPECT_EQ(off, 0) << "pixels of the picture beside or under the avatar that are not its ground, the first at "
                      << first << " against " << apptest::describeColour(ground);
  }
}

}  // namespace profilelocalcontenttest
