// End to end: the project's local content on the loopback server, its
// refused student signed in. A "fernwickopen://becometeacher" link in the
// in-app web page opens the application form; finger taps open the
// teaching-direction chooser, the phone entry and the verification form;
// the filled form is drawn and its pixels checked; "Submit" sends the
// upload the server records, and the student then reads under review.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/course/BQBecomeTeaherHponeViewController.h"
#include "app/course/BQBecomeTeacherCell.h"
#include "app/course/BQBecomeTeacherViewController.h"
#include "app/course/MyMainTagsViewController.h"
#include "app/course/TagsCell.h"
#include "app/course/VOauthViewController.h"
#include "app/profile/MyInfoTableViewCell.h"
#include "app/ui/BQActionSheet.h"
#include "app/ui/WebViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/web/WebView.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/course/BecomeTeacherTestSupport.h"

namespace becometeacherendtoendtest {

namespace ui = plat::ui;

// This account's record must start refused and hold no open application, because the test needs
// its status to move to under review.
constexpr const char* kRefusedStudent = "100002";
constexpr const char* kRefusedToken = "8e41d6a2c9b04f7da3e5b18c62f09d47";
// The same path is used for the server's answer and for the address the web screen opens, so both
// must change together.
constexpr const char* kPagePath = "/activity/teachers";

// The share of the pixels of `view` (as drawn in `picture`, a drawing of
// the window) near the colour.
double shareNear(const ui::Image& picture, const ui::View& view, uint32_t rgb, double tolerance = 0.08) {
  // The drawing covers the whole window, so the view's own bounds are first converted to window
  // coordinates.
  const ui::Rect area = view.convertRectToView(view.bounds(), nullptr);
  // Points become pixels here: at scale 2, a view from 10 to 20 points covers the pixel columns 20
  // to 39.
  const double scale = picture.scale();
  int total = 0;
  int found = 0;
  for (int y = static_cast<int>(area.minY() * scale); y < static_cast<int>(area.maxY() * scale); ++y) {
    for (int x = static_cast<int>(area.minX() * scale); x < static_cast<int>(area.maxX() * scale); ++x) {
      // Pixels outside the drawing are skipped before they are counted, so a view scrolled partly
      // off is judged by its visible part alone.
      if (x < 0 || y < 0 || x >= picture.pixelWidth() || y >= picture.pixelHeight()) continue;
      ++total;
      if (apptest::nearColour(picture.pixelAt(x, y), rgb, tolerance)) ++found;
    }
  }
  // A view of no size, or one wholly outside the drawing, gives 0 instead of a division by zero.
  return total ? static_cast<double>(found) / total : 0;
}

class BecomeTeacherEndToEndTest : public becometeachertest::BecomeTeacherTest {
 protected:
  // The order matters: the content has to be on the server before the student signs in and the
  // record is asked for. A fatal failure here makes googletest skip the test body.
  void SetUp() override {
    BecomeTeacherTest::SetUp();
    std::string error;
    ASSERT_TRUE(content_.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
    signInAs(kRefusedStudent, kRefusedToken);
    ASSERT_TRUE(loadStudent());
  }
  void TearDown() override { BecomeTeacherTest::TearDown(); }
  // The success block sets a flag that runUntil polls. No failure block is passed, so a failed
  // load shows only as runUntil returning false.
  bool loadStudent() {
    bool loaded = false;
    UserMgr::sharedInstance().loadUserInfoWithId(
        kRefusedStudent, [&](const std::shared_ptr<UserModel>&) { loaded = true; }, nullptr);
    return runUntil([&] { return loaded; });
  }
  // Gives null when the top screen is of another class, so one assertion on the result checks both
  // that a screen opened and that it is the right one.
  template <class Screen>
  std::shared_ptr<Screen> top() {
    return std::dynamic_pointer_cast<Screen>(nav_->topViewController());
  }
  // Scrolls without animation and lays out before asking for the cell, so that a row below the
  // visible part has a cell to return. The result can still be null, which tapRow checks.
  std::shared_ptr<ui::TableViewCell> rowOf(ui::TableView& table, int row, int section) {
    const auto path = ui::IndexPath::forRow(row, section);
    table.scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::None, false);
    window_->layoutIfNeeded();
    return table.cellForRowAtIndexPath(path);
  }
  // The row comes before the section, as in IndexPath::forRow. False means that there was no cell
  // or that the tap did not land.
  bool tapRow(ui::TableView& table, int row, int section) {
    auto cell = rowOf(table, row, section);
    return cell && finger_->tapView(*cell);
  }
  void back() {
    nav_->popViewControllerAnimated(false);
    pass();
  }

  testnet::LocalContent content_;
};

// One long chain on a single navigation stack, web page below and form above. Each part relies on
// what the parts before it left in the form, so they cannot be reordered freely.
TEST_F(BecomeTeacherEndToEndTest, TheRefusedStudentAppliesFromTheWebPageAndIsThenUnderReview) {
  auto student = UserMgr::sharedInstance().getUserInfoById(kRefusedStudent);
  ASSERT_TRUE(student);
  // The starting point for the last part: without this check, the final "0" would not prove that
  // the status changed.
  EXPECT_EQ(student->verify_status, "2");

  // ---- The link in the in-app web page ----
  server_.setAnswer(kPagePath,
                    testnet::Answer::text(200, "<html><head><title>Teachers wanted</title></head></html>", "text/html"),
                    false);
  auto web = std::make_shared<WebViewController>();
  web->setStrurl(server_.baseAddress() + kPagePath);
  pushed(web);
  // The title comes from the loaded page, so it can be read only after loading has ended.
  ASSERT_TRUE(runUntil([&] { return !web->webView()->isLoading(); }));
  EXPECT_EQ(web->title(), "Teachers wanted");
  // The app link opens a native screen above the web screen instead of loading a page.
  web->webView()->navigate("fernwickopen://becometeacher");
  pass();
  auto form = top<BQBecomeTeacherViewController>();
  ASSERT_TRUE(form);
  ASSERT_TRUE(form->userModel());
  EXPECT_EQ(form->title(), LangUtil::langForKey("becomeTeacher", "tobrek"));
  auto& table = *form->tableView();

  // ---- The teaching-direction chooser on the local tree ----
  ASSERT_TRUE(tapRow(table, 0, 1));
  // The chooser is waited for, not expected at once after the tap.
  ASSERT_TRUE(runUntil([&] { return top<MyMainTagsViewController>() != nullptr; }));
  pass();
  auto chooser = top<MyMainTagsViewController>();
  ASSERT_FALSE(chooser->dataList().empty());
  // A copy, so cutting its labels down to one below leaves the chooser's own list as it was.
  TagsModel group = chooser->dataList()[0].childLabels.at(0);
  ASSERT_FALSE(group.labels.empty());
  group.labels = {group.labels[0]};
  back();
  // The choice is handed over through the form's delegate method after the chooser has been left,
  // so no tag is tapped here.
  form->didFinishSelectedMainTags({group}, 0);
  EXPECT_FALSE(form->courses().empty());

  // ---- The phone entry ----
  ASSERT_TRUE(tapRow(table, 1, 0));
  pass();
  auto phone = top<BQBecomeTeaherHponeViewController>();
  ASSERT_TRUE(phone);
  EXPECT_EQ(phone->countryBtn()->currentTitle(), "+86");
  // Typed with spaces on purpose: the form must receive "13800000005". The code likewise loses its
  // sign, from "+86" on the button to "86" in the form.
  phone->textField()->insertText("138 0000 0005");
  ASSERT_TRUE(tapRightButton());
  pass();
  EXPECT_EQ(nav_->topViewController(), form);
  EXPECT_EQ(form->phone(), "13800000005");
  EXPECT_EQ(form->nationCode(), "86");

  // ---- The verification form, filled and handed back ----
  ASSERT_TRUE(tapRow(table, 0, 5));
  pass();
  auto oauth = top<VOauthViewController>();
  ASSERT_TRUE(oauth);
  // In this mode the verification form only hands its values back; the upload waits for the
  // application's own submit.
  EXPECT_EQ(oauth->oauth_type(), kOauthTypeCollect);
  oauth->singleEditViewEndEdited("Leo Wang", kSingleEditPaperName);
  oauth->singleEditViewEndEdited("E7654321", kSingleEditPaperNumber);
  oauth->singleEditViewEndEdited("Hangzhou No. 2 School", kSingleEditInstitution);
  oauth->singleEditViewEndEdited("English teacher", kSingleEditJobTitle);
  // Three pictures are the least the form accepts; with two it refuses to finish.
  oauth->getPhotoArray({picture(0x204080, 16), picture(0x408020, 16), picture(0x802040, 16)});
  ASSERT_TRUE(finger_->tapView(*oauth->certificateTypeCell()));
  pass();
  auto sheet = std::dynamic_pointer_cast<BQActionSheet>(window_->subviews().back());
  ASSERT_TRUE(sheet);
  // The sheet is closed first and the choice is then reported by hand. Entry 0 becomes certificate
  // type "1".
  sheet->close();
  pass();
  oauth->actionSheetClickedButtonAtIndex(*sheet, 0);
  ASSERT_TRUE(tapRightButton());
  pass();
  EXPECT_EQ(nav_->topViewController(), form);
  EXPECT_EQ(form->vipDic()["certificate_type"].asString(), "1");
  EXPECT_EQ(form->imageArray().size(), 3u);

  // ---- The rest, as the editors hand it back; a 12 s movie ----
  form->singleEditViewEndEdited("Leo Wang", kSingleEditRealName);
  // No pictures go with the introduction, which is why the upload below carries just a thumbnail
  // and a movie.
  form->editTextViewDidFinish("I help beginners speak with confidence.", {}, {});
  form->singleEditViewEndEdited("English teacher", kSingleEditJobTitle);
  form->singleEditViewEndEdited("Travel, food, films", kSingleEditGoodTopic);
  const std::string path = (dir_ / "intro.mp4").string();
  // Twelve frames at one per second pass the ten-second minimum. The first colour, 40, 200, 60, is
  // 0x28C83C in hexadecimal, the value looked for in the thumbnail.
  ASSERT_TRUE(movietest::writeMovie(path, 12, 1, 64, 48, {40, 200, 60}, {0, 0, 255}));
  form->moviePicked(path);
  ASSERT_TRUE(form->vieoImage());

  // ---- The filled form, drawn ----
  table.setContentOffset({0, 0}, false);
  window_->layoutIfNeeded();
  auto nameRow = std::dynamic_pointer_cast<BQBecomeTeacherCell>(rowOf(table, 0, 0));
  ASSERT_TRUE(nameRow);
  EXPECT_EQ(nameRow->title()->text(), "Leo Wang");
  auto phoneRow = std::dynamic_pointer_cast<BQBecomeTeacherCell>(rowOf(table, 1, 0));
  EXPECT_EQ(phoneRow->title()->text(), "+8613800000005");
  EXPECT_GT(form->teachingCell()->valueLabel()->text().size(), 0u);
  // Fetched last because rowOf scrolls: the video row is then in view when the window is drawn.
  auto videoRow = std::dynamic_pointer_cast<BQBecomeTeacherCell>(rowOf(table, 0, 4));
  ASSERT_TRUE(videoRow);
  EXPECT_FALSE(videoRow->headView()->isHidden());
  EXPECT_TRUE(videoRow->title()->isHidden());
  const auto picture = drawn(*window_, "become-teacher-form");
  ASSERT_TRUE(picture);
  // The thumbnail shows the movie's green first frame; the row is white.
  EXPECT_GT(shareNear(*picture, *videoRow->headView(), 0x28C83C, 0.15), 0.5);
  // The point lies near the row's corner, away from the thumbnail at the right.
  EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*picture, *videoRow, {20, 5}), 0xFFFFFF));
  // The agreement's second part in its green.
  table.scrollRectToVisible(form->agreementButton()->frame(), false);
  window_->layoutIfNeeded();
  // Drawn anew, since the first picture was taken before the table scrolled.
  const auto bottom = drawn(*window_, "become-teacher-agreement");
  // Thin letters cover little of the button, so half a percent is enough here, while the thumbnail
  // must fill more than half.
  EXPECT_GT(shareNear(*bottom, *form->agreementButton(), 0x2FCA89, 0.12), 0.005);

  // ---- Submit ----
  ASSERT_TRUE(tapRightButton());
  EXPECT_TRUE(overlayOnWindow());
  // Two uploads are expected, the application and the verified profile. The first gets the longer
  // limit because the movie is exported before it is sent.
  ASSERT_TRUE(runUntil([&] { return countOf("v2/account/identify/submit") == 1; }, 60));
  ASSERT_TRUE(runUntil([&] { return countOf("account/vip/identify/submit") == 1; }, 30));
  const auto sent = requestsTo("/liveapi/v2/account/identify/submit").back();
  EXPECT_EQ(sent.status, 200);
  EXPECT_EQ(allOf(sent, "types"), (std::vector<std::string>{"image", "video"}));
  ASSERT_TRUE(passUntil([&] { return !overlayOnWindow(); }));
  EXPECT_EQ(toastText(), LangUtil::langForKey("SubmitCertifiedInformationToSuccess", "tobrek"));
  // The form has left the stack, and the web page that opened it is on top again.
  EXPECT_EQ(nav_->topViewController(), web);

  // ---- The student reads under review from the server ----
  UserMgr::sharedInstance().resetForTesting();
  ASSERT_TRUE(loadStudent());
  student = UserMgr::sharedInstance().getUserInfoById(kRefusedStudent);
  ASSERT_TRUE(student);
  EXPECT_EQ(student->verify_status, "0");
  EXPECT_EQ(student->vip_status, 0);
  EXPECT_EQ(student->introduce, "I help beginners speak with confidence.");
}

}  // namespace becometeacherendtoendtest
