// The profile page: the rows of each kind of page and their order, the
// tag and teaching texts, the introduction's pictures and their sizes,
// the row heights, the become-teacher decision, the wallet's red mark
// from the money service, the call button it slides, and a teacher's own
// page pictured.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppServerMgr.h"
#include "app/core/NetMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/LoginMgr.h"
#include "app/course/BQBecomeTeacherViewController.h"
#include "app/course/ProfileSuperStudentCell.h"
#include "app/money/MoneyViewController.h"
#include "app/profile/MyProfileViewController.h"
#include "app/profile/ProfileCell.h"
#include "app/ui/AVPlayerMp4ViewController.h"
#include "app/ui/BQTextAttachment.h"
#include "app/ui/BQTextView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "tests/app/profile/ProfileTestSupport.h"

namespace profilepagetest {

using profiletest::quilm;

class ProfilePageTest : public profiletest::ProfileTest {
 protected:
  std::shared_ptr<MyProfileViewController> open(const std::shared_ptr<UserModel>& user, bool isSelf) {
    auto host = pushHost();
    auto page = std::make_shared<MyProfileViewController>();
    page->setUserModel(user);
    page->setIsTeacher(user->user_type == "2");
    page->setIsSelf(isSelf);
    page->setSuperVC(host);
    host->addChildViewController(page);
    host->view()->addSubview(page->view());
    page->view()->setFrame(host->view()->bounds());
    page->viewWillAppear(false);
    page->viewDidAppear(false);
    pass();
    return page;
  }
  static std::vector<std::string> rowKeys(MyProfileViewController& page) {
    std::vector<std::string> keys;
    if (page.dataList().empty()) return keys;
    for (const auto& cell : page.dataList()[0].items) {
      if (cell == page.superStudentCell()) keys.push_back("super");
      else if (cell == page.profileVideoCell()) keys.push_back("video");
      else if (cell == page.introduceCell()) keys.push_back("introduction");
      else if (cell == page.teachingCell()) keys.push_back("teaching");
      else if (auto p = std::dynamic_pointer_cast<ProfileCell>(cell)) keys.push_back(p->keyLabel()->text());
      else keys.push_back("?");
    }
    return keys;
  }
};

TEST_F(ProfilePageTest, EachKindOfPageHasItsRowsInItsOrder) {
  auto student = std::make_shared<UserModel>();
  student->uid = accounttest::kUid;
  student->user_type = "1";
  const std::string wallet = quilm("wallet"), courses = quilm("mycourse"), notes = quilm("mynote");
  const std::string become = quilm("bemcome_teacher"), tags = quilm("evaluation"), topics = quilm("good_at_topic");
  const std::string level = quilm("level"), price = quilm("price_text");
  {
    auto page = open(student, true);
    EXPECT_EQ(rowKeys(*page), (std::vector<std::string>{wallet, courses, notes, become}));
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 4);
    EXPECT_EQ(page->segmentTitle(), quilm("myprofile"));
  }
  {
    auto page = open(student, false);
    EXPECT_TRUE(rowKeys(*page).empty());
  }
  auto dan = teacher();
  {
    auto page = open(dan, true);
    EXPECT_EQ(rowKeys(*page), (std::vector<std::string>{"video", wallet, courses, notes, tags, "teaching", level,
                                                         topics, "introduction"}));
    EXPECT_EQ(page->segmentTitle(), "");
  }
  {
    auto page = open(dan, false);
    EXPECT_EQ(rowKeys(*page), (std::vector<std::string>{"video", topics, "introduction", tags, "teaching", price}));
  }
  dan->had_superstudent_qualify = true;
  {
    auto page = open(dan, true);
    EXPECT_EQ(rowKeys(*page), (std::vector<std::string>{"super", "video", wallet, courses, notes, tags, "teaching",
                                                         level, topics, "introduction"}));
    auto& table = *page->tableView();
    EXPECT_EQ(page->tableViewHeightForRowAtIndexPath(table, {0, 0}), 94);
    EXPECT_EQ(page->tableViewHeightForRowAtIndexPath(table, {0, 1}), 223);
    for (int row = 2; row < 9; ++row) EXPECT_GE(*page->tableViewHeightForRowAtIndexPath(table, {0, row}), 72) << row;
  }
  {
    auto page = open(dan, false);
    EXPECT_EQ(rowKeys(*page),
              (std::vector<std::string>{"super", "video", topics, "introduction", tags, "teaching", price}));
  }
}

TEST_F(ProfilePageTest, TagsTopicsAndTheIntroductionHeightFollowTheRecord) {
  EXPECT_EQ(MyProfileViewController::hotTagText(",a,,b"), "#a #b ");
  EXPECT_EQ(MyProfileViewController::hotTagText(""), "");
  auto dan = teacher();
  dan->hot_tag = ",,";
  dan->good_topic = "";
  auto page = open(dan, false);
  EXPECT_EQ(page->tagCell()->valueLabel()->text(), quilm("no_tags"));
  EXPECT_TRUE(page->tagCell()->arrowView()->isHidden());
  // The introduction row grows with its text.
  auto& table = *page->tableView();
  const double shortHeight = *page->tableViewHeightForRowAtIndexPath(table, {0, 2});
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "I teach conversation and grammar. ";
  dan->introduce_v3 = longText;
  page->setupInfo();
  EXPECT_GT(*page->tableViewHeightForRowAtIndexPath(table, {0, 2}), shortHeight + 100);
}

TEST_F(ProfilePageTest, IntroductionPlaceholdersBecomeSizedPictures) {
  const double width = plat::ui::Screen::mainScreen().bounds().width();
  ASSERT_EQ(width, 375);
  struct Case {
    const char* name;
    double w, h;
  } cases[] = {{"a/b.jpg.640x480.jpg", 295, 221.25}, {"c.jpg", 100, 100}, {"d.jpg.200x50.jpg", 200, 50},
               {"e.jpg.0x50.jpg", 0, 50}, {"f.jpg.x.jpg", 100, 100}, {"g.jpg.99999999999999999999x1.jpg", 295, 0}};
  for (const Case& c : cases) {
    const plat::ui::Size s = MyProfileViewController::pictureSizeForName(c.name, width);
    EXPECT_DOUBLE_EQ(s.width, c.w) << c.name;
    EXPECT_NEAR(s.height, c.h, 1e-9) << c.name;
  }
  auto dan = teacher();
  dan->introduce_v3 = "Hi [a/b.jpg.640x480.jpg] and [c.jpg] then [x-1.jpg].";
  auto page = open(dan, false);
  ASSERT_EQ(page->attachmentArrM().size(), 3u);
  EXPECT_EQ(page->imageNames(), (std::vector<std::string>{"a/b.jpg.640x480.jpg", "c.jpg", "x-1.jpg"}));
  EXPECT_DOUBLE_EQ(page->attachmentArrM()[0]->imageSize().width, 295);
  EXPECT_DOUBLE_EQ(page->attachmentArrM()[0]->imageSize().height, 221.25);
  EXPECT_EQ(page->attachmentArrM()[1]->index(), 1);
  // The markers are replaced by the three pictures in the shown text.
  EXPECT_EQ(page->introduceAttStr().attachments().size(), 3u);
  EXPECT_EQ(page->introduceAttStr().string().find('['), std::string::npos);
  EXPECT_EQ(page->introduceCell()->textView()->attachments().size(), 3u);
}

TEST_F(ProfilePageTest, BecomeATeacherFollowsTheVerifyStatus) {
  auto student = std::make_shared<UserModel>();
  student->uid = accounttest::kUid;
  student->user_type = "1";
  auto page = open(student, true);
  auto& nav = *nav_;
  const size_t depth = nav.viewControllers().size();
  // Empty reads as 0: the under-review alert, nothing pushed.
  page->becomeTeacher();
  pass();
  EXPECT_TRUE(profiletest::labelWithText(*window_, quilm("VERIFY_STATUS_APPLY")));
  EXPECT_EQ(nav.viewControllers().size(), depth);
  // 1: nothing at all.
  student->verify_status = "1";
  page->becomeTeacher();
  pass();
  EXPECT_EQ(nav.viewControllers().size(), depth);
  // 3: the become-teacher screen, which reads the signed-in user's cached
  // record itself as it loads.
  student->verify_status = "3";
  page->becomeTeacher();
  pass();
  auto top = std::dynamic_pointer_cast<BQBecomeTeacherViewController>(nav.topViewController());
  ASSERT_TRUE(top);
  EXPECT_EQ(nav.viewControllers().size(), depth + 1);
  EXPECT_EQ(top->userModel(),
            UserMgr::sharedInstance().getUserInfoById(LoginMgr::sharedInstance().getLoginUserInfo().login_uid));
}

TEST_F(ProfilePageTest, OnlyTheOwnPageRunsARowsTapAndTheWalletOpensTheWallet) {
  auto student = std::make_shared<UserModel>();
  student->uid = accounttest::kUid;
  student->user_type = "1";
  signInAs(accounttest::kUid, accounttest::kToken);
  auto page = open(student, true);
  auto& table = *page->tableView();
  page->tableViewDidSelectRowAtIndexPath(table, {0, 0});
  pass();
  EXPECT_TRUE(std::dynamic_pointer_cast<MoneyViewController>(nav_->topViewController()));
}

TEST_F(ProfilePageTest, AFingerOnTheVideoPicturePlaysTheVideo) {
  ASSERT_TRUE(NetMgr::sharedInstance().getNetStatus());
  auto page = open(teacher(), false);
  page->tableView()->reloadData();
  pass();
  auto picture = page->profileVideoCell()->videoImageView();
  ASSERT_TRUE(picture->window());
  ASSERT_TRUE(finger_->tapView(*picture));
  pass();
  auto player = std::dynamic_pointer_cast<AVPlayerMp4ViewController>(page->presentedViewController());
  ASSERT_TRUE(player);
  EXPECT_EQ(player->mediaURL(), AppServerMgr::sharedInstance().getResUrl() + "user/video/intro.mp4");
  EXPECT_TRUE(player->bAutoPlay());
}

TEST_F(ProfilePageTest, TheWalletMarkShowsUnreadNotices) {
  signInAs(accounttest::kUid, accounttest::kToken);
  auto student = std::make_shared<UserModel>();
  student->uid = accounttest::kUid;
  auto page = open(student, true);
  ASSERT_TRUE(runUntil([&] { return countOf("/bank/repayMessage/countUnread") > 0; }));
  settle();
  // The local ledger keeps no notices.
  EXPECT_TRUE(page->balanceCell()->moneyTipsView()->isHidden());
  Json::Value content(Json::objectValue);
  content["unRead_count"] = 2;
  answer("/bank/repayMessage/countUnread", 0, content);
  page->viewWillAppear(false);
  ASSERT_TRUE(runUntil([&] { return countOf("/bank/repayMessage/countUnread") > 1; }));
  settle();
  EXPECT_FALSE(page->balanceCell()->moneyTipsView()->isHidden());
  answer("/bank/repayMessage/countUnread", 500);
  page->viewWillAppear(false);
  ASSERT_TRUE(runUntil([&] { return countOf("/bank/repayMessage/countUnread") > 2; }));
  settle();
  EXPECT_TRUE(page->balanceCell()->moneyTipsView()->isHidden());
}

TEST_F(ProfilePageTest, TheCallButtonSlidesOnlyAboveTheOffsetLimit) {
  auto page = open(teacher(), false);
  auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
  button->setFrame({{100, 500}, {80, 30}});
  host_->setCallTeacherBtn(button);
  host_->setCallTeacherBtnY(500);
  auto& table = *page->tableView();
  auto scrollTo = [&](double y) {
    table.setContentOffset({0, y});  // tells the page
    pass();
  };
  scrollTo(-300);  // from 0 upwards: rest position
  EXPECT_EQ(button->frame().origin.y, 500);
  scrollTo(-200);  // towards the end
  EXPECT_EQ(button->frame().origin.y, 600);
  scrollTo(-250);  // back
  EXPECT_EQ(button->frame().origin.y, 500);
  scrollTo(-400);  // at or below the limit: no move, offset kept
  scrollTo(-364);
  EXPECT_EQ(button->frame().origin.y, 500);
  EXPECT_EQ(page->offY(), -364);
  host_->setIsClickSegement(true);
  scrollTo(-100);
  EXPECT_EQ(button->frame().origin.y, 500);
  EXPECT_EQ(page->offY(), -364);
}

TEST_F(ProfilePageTest, ATeachersOwnPageIsDrawnWithItsRows) {
  auto page = open(teacher(), true);
  page->tableView()->reloadData();
  pass();
  auto picture = drawn(*window_, "profile_teacher_own");
  ASSERT_TRUE(picture);
  // The table's grey shows between the rows' white; the wallet's key text
  // is drawn darker than the white cell behind it.
  auto wallet = page->balanceCell();
  ASSERT_TRUE(wallet->window());
  const auto cellColour = apptest::pixelOfView(*picture, *wallet, {wallet->bounds().width() - 5, 5});
  EXPECT_TRUE(apptest::nearColour(cellColour, 0xFFFFFF)) << cellColour.red;
  bool dark = false;
  auto key = wallet->keyLabel();
  for (double x = 0; x < key->bounds().width() && !dark; x += 1) {
    const auto c = apptest::pixelOfView(*picture, *key, {x, key->bounds().height() / 2});
    dark = c.red < 0.6;
  }
  EXPECT_TRUE(dark);
}

// Whether any drawn pixel inside the view passes `match`.
bool anyPixelOf(const plat::ui::Image& drawing, const plat::ui::View& view,
                const std::function<bool(const plat::ui::Color&)>& match) {
  for (double y = 0.5; y < view.bounds().height(); y += 1) {
    for (double x = 0.5; x < view.bounds().width(); x += 1) {
      if (match(apptest::pixelOfView(drawing, view, {x, y}))) return true;
    }
  }
  return false;
}

TEST_F(ProfilePageTest, PushedOnItsOwnTheStudentsPageShowsTheBarTheRowIconsAndArrows) {
  auto student = std::make_shared<UserModel>();
  student->uid = accounttest::kUid;
  student->user_type = "1";
  auto page = std::make_shared<MyProfileViewController>();
  page->setUserModel(student);
  page->setIsSelf(true);
  pushed(page);
  pass();
  // Below the navigation bar, not under it.
  ASSERT_GT(page->viewTop(), 0);
  EXPECT_EQ(page->tableView()->frame().origin.y, page->viewTop());
  auto picture = drawn(*window_, "profile_student_own_pushed");
  ASSERT_TRUE(picture);
  // The bar's dark background behind the title, not the white of a row.
  const auto bar = apptest::pixelOfView(*picture, *window_, {window_->bounds().width() - 30, page->viewTop() - 10});
  EXPECT_LT(bar.red, 0.5) << apptest::describeColour(bar);
  // Each entry row draws its orange icon and its grey arrow.
  for (const auto& cell : page->dataList()[0].items) {
    auto row = std::dynamic_pointer_cast<ProfileCell>(cell);
    ASSERT_TRUE(row && row->window());
    EXPECT_FALSE(row->iconView()->isHidden()) << row->keyLabel()->text();
    EXPECT_TRUE(anyPixelOf(*picture, *row->iconView(), [](const plat::ui::Color& c) { return apptest::nearColour(c, 0xF2AD2D, 0.1); }))
        << row->keyLabel()->text();
    EXPECT_TRUE(anyPixelOf(*picture, *row->arrowView(), [](const plat::ui::Color& c) { return c.red < 0.9; }))
        << row->keyLabel()->text();
  }
}

TEST_F(ProfilePageTest, AFingerOnTheOwnPagesVideoRowPlaysTheVideo) {
  auto page = open(teacher(), true);
  page->tableView()->reloadData();
  pass();
  // A finger on the row beside the picture (the bar lies over its title):
  // the row's own tap.
  auto& row = *page->profileVideoCell();
  ASSERT_TRUE(row.window());
  const plat::ui::Point beside = row.convertPointToView({row.bounds().width() - 15, row.bounds().height() / 2}, nullptr);
  ASSERT_EQ(finger_->viewAt(beside), row.contentView().get());
  finger_->tap(beside);
  pass();
  auto player = std::dynamic_pointer_cast<AVPlayerMp4ViewController>(page->presentedViewController());
  ASSERT_TRUE(player);
  EXPECT_EQ(player->mediaURL(), AppServerMgr::sharedInstance().getResUrl() + "user/video/intro.mp4");
}

TEST_F(ProfilePageTest, ATeacherWithoutAVideoShowsThePlaceholderPicture) {
  auto dan = teacher();
  dan->identify_video = "";
  auto page = open(dan, false);
  page->tableView()->reloadData();
  pass();
  auto video = page->profileVideoCell()->videoImageView();
  ASSERT_TRUE(video->image());
  auto picture = drawn(*window_, "profile_video_placeholder");
  ASSERT_TRUE(picture);
  // The grey of the placeholder beside its white play mark.
  EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*picture, *video, {10, video->bounds().height() - 10}), 0x5A5A5A, 0.08));
  EXPECT_TRUE(apptest::nearColour(apptest::centreOfView(*picture, *video), 0xFFFFFF, 0.1));
}

}  // namespace profilepagetest
