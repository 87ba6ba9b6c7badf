// Creating a live course: the cover from the album cut to its band, the
// checks in order with their texts, the fields sent (length, fee in fen,
// themes joined), the title by the time picked, the booked course's alert
// and "40001", and the course that starts now entered after the count.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/live/BQCreateLiveViewController.h"
#include "app/live/BQReadyView.h"
#include "app/live/CreateLiveViewController.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveUtil.h"
#include "app/ui/BQActionSheet.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/ui/BQDateTimePicker.h"
#include "app/ui/BQLMultiSelectViewController.h"
#include "platform/FileManager.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageCropper.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"
#include "tests/app/live/LiveTestSupport.h"

namespace createlivetest {

namespace ui = plat::ui;

// A 400 × 400 picture: blue, with a red band across its middle 250 rows.
inline ui::Image::Ptr picture() {
  auto image = std::make_shared<ui::Image>(400, 400);
  auto& px = image->mutablePixels();
  for (int y = 0; y < 400; ++y) {
    // Rows 75 to 324 are red, which is 250 rows with 75 blue ones above and below. A cut that is
    // off centre therefore takes in blue. Pixels are stored row by row, with alpha in the top
    // byte.
    for (int x = 0; x < 400; ++x) px[static_cast<size_t>(y * 400 + x)] = (y >= 75 && y < 325) ? 0xFFFF0000u : 0xFF0000FFu;
  }
  return image;
}

// Walks the tree depth first, a view before its subviews, and adds to the caller's list. Empty
// texts are skipped, but hidden labels are included, so a text found here is not proof that it can
// be seen.
inline void collectTexts(const ui::View& view, std::vector<std::string>& texts) {
  if (auto* label = dynamic_cast<const ui::Label*>(&view)) {
    if (!label->text().empty()) texts.push_back(label->text());
  }
  for (const auto& sub : view.subviews()) collectTexts(*sub, texts);
}

class CreateLiveTest : public livetest::LiveTest {
 protected:
  // The teacher is signed in before the form is made. The picker's availability is shared by the
  // whole program, so it is reset here as well as in TearDown. Calling view() loads the form's
  // view, so the tests can use its fields at once.
  void SetUp() override {
    LiveTest::SetUp();
    signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
    ui::ImagePickerController::resetAvailabilityForTesting();
    form_ = std::make_shared<BQCreateLiveViewController>();
    root_->presentViewController(ui::NavigationController::withRootViewController(form_), false);
    form_->view();
  }
  // Alerts left up by a test are closed while the window still exists, before the base fixture
  // ends.
  void TearDown() override {
    closeAlerts();
    ui::ImagePickerController::resetAvailabilityForTesting();
    LiveTest::TearDown();
  }
  // Moves the test clock in one jump and then drains the main loop, so timers that fell due run
  // without real waiting.
  void pass(double seconds) {
    clock_->advanceSeconds(seconds);
    for (int i = 0; i < 3; ++i) plat::MainLoop::main().runUntilIdle();
  }
  // Looks only at the window's direct subviews. The result is a list of its own, so closeAlerts()
  // can close alerts while walking it even though that changes the window's subviews.
  std::vector<std::shared_ptr<BQCustomAlertView>> alerts() const {
    std::vector<std::shared_ptr<BQCustomAlertView>> found;
    for (const auto& v : window_->subviews()) {
      if (auto a = std::dynamic_pointer_cast<BQCustomAlertView>(v)) found.push_back(a);
    }
    return found;
  }
  // The texts of the alerts up, the alerts closed.
  std::vector<std::string> closeAlerts() {
    std::vector<std::string> texts;
    for (const auto& a : alerts()) {
      collectTexts(*a, texts);
      a->close(false);
    }
    return texts;
  }
  // Closes the alerts as a side effect, so a second question about the same alert finds nothing.
  // The text has to equal a whole label, not a part of one.
  bool alertSays(const std::string& text) {
    const auto texts = closeAlerts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  void chooseCover() {
    auto sheet = BQActionSheet::create(std::nullopt, {}, "取消", std::nullopt, {"相机", "相册"});
    // The sheet is not shown. It is only passed along with the button's index, where 0 is the
    // camera and 1 the album.
    form_->actionSheetClickedButtonAtIndex(*sheet, 1);
    auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(form_->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType(), ui::ImagePickerSourceType::PhotoLibrary);
    EXPECT_TRUE(picker->allowsEditing());
    // Editing is allowed, so picking does not end the choice: the cropper comes up and has to be
    // confirmed before the form gets its cover. The loop then runs what is still queued.
    ASSERT_TRUE(picker->pick(picture()));
    ASSERT_TRUE(picker->cropper());
    picker->cropper()->confirm();
    plat::MainLoop::main().runUntilIdle();
  }
  // Every field filled as a teacher would.
  void fillAll(bool now = false) {
    chooseCover();
    // Calls the picker's callback as if a time had been chosen. The timestamp is the same for both
    // values of now, so only the text and the flag differ.
    form_->picker()->done()(now ? "现在" : "12-30 10:00", "1801386000000", now);
    form_->setData()[2]->setText("Phrasal verbs");
    // The themes are set as an array, and the form writes them into row 3's field, joined by a
    // comma.
    form_->setThemeArray({"生活", "文化"});
    form_->setData()[4]->setText("45");
    form_->setData()[5]->setText("9.9");
  }
  // The newest submission. Its status stays 0 until the server has answered, so tests wait for
  // another value before reading the result.
  testnet::RecordedRequest submitted() const { return lastTo("multilive/course/submit"); }
  // Gives an empty string when no toast is up, so callers can compare without a null check.
  static std::string toastText() {
    auto toast = ui::Toast::current();
    return toast ? toast->text() : std::string();
  }

  std::shared_ptr<BQCreateLiveViewController> form_;
};

TEST_F(CreateLiveTest, TheFormShowsItsRowsAndTheAddCoverCaption) {
  EXPECT_EQ(form_->title(), "马上开课");
  EXPECT_EQ(form_->setData().size(), 6u);
  EXPECT_EQ(form_->setData()[0]->text(), "本人");
  EXPECT_FALSE(form_->setData()[0]->isEnabled());
  EXPECT_FALSE(form_->setData()[1]->isEnabled());
  EXPECT_TRUE(form_->setData()[2]->isEnabled());
  EXPECT_FALSE(form_->setData()[3]->isEnabled());
  EXPECT_EQ(form_->setData()[2]->placeholder(), "限制15个字符");
  EXPECT_EQ(form_->setData()[4]->keyboardType(), ui::KeyboardType::NumberPad);
  EXPECT_EQ(form_->setData()[5]->keyboardType(), ui::KeyboardType::DecimalPad);
  EXPECT_EQ(form_->headImageViewTitle()->text(), "添加封面");
  EXPECT_FALSE(form_->headImageViewTitle()->isHidden());
  EXPECT_EQ(form_->headImageView()->frame().size, (ui::Size{168, 105}));
  for (size_t i = 0; i < form_->rowButtons().size(); ++i) {
    // Rows lie 64 apart from a start of 25, so the third row, index 2, is at 2 × 64 + 25 = 153.
    EXPECT_DOUBLE_EQ(form_->rowButtons()[i]->frame().origin.y, 64.0 * static_cast<double>(i) + 25);
  }
  // The teacher's, title, length and fee rows open nothing.
  for (int tag : {0, 2, 4, 5}) form_->clickBtn(tag);
  EXPECT_FALSE(form_->presentedViewController());
  EXPECT_TRUE(form_->picker()->isHidden());
  // The theme row pushes its list on the navigation controller. The loop runs for a second so that
  // the push is over before the top controller is read.
  form_->clickBtn(3);
  plat::MainLoop::main().runFor(plat::seconds(1));
  EXPECT_EQ(form_->navigationController()->topViewController(), form_->selvc());
  EXPECT_EQ(form_->selvc()->array(), (std::vector<std::string>{"生活", "旅游", "文化", "商务", "语法", "初级"}));
}

TEST_F(CreateLiveTest, ThePickedCoverIsCutToItsBandAndKeptAsAFile) {
  chooseCover();
  ASSERT_FALSE(form_->path().empty());
  EXPECT_TRUE(plat::FileManager::fileExists(form_->path()));
  EXPECT_FALSE(form_->presentedViewController()) << "the picker is dismissed";
  EXPECT_TRUE(form_->headImageViewTitle()->isHidden());
  auto band = form_->headImageView()->image();
  ASSERT_TRUE(band);
  EXPECT_EQ(band->pixelWidth(), 400);
  // The cover keeps the shape of its 168 × 105 view: 400 × 105 / 168 = 250 rows from a square 400
  // wide, so (400 − 250) / 2 = 75 are cut at each end.
  EXPECT_EQ(band->pixelHeight(), 250);
  // The band is the red middle of the square.
  EXPECT_GT(band->pixelAt(200, 2).red, 0.9);
  // Rows 2 and 247 lie near the two ends of the band and come from rows 77 and 322 of the picture.
  // A cut shifted by more than a few rows would show blue at one of them.
  EXPECT_GT(band->pixelAt(200, 247).red, 0.9);

  // No photo library: its alert, no picker.
  ui::ImagePickerController::setSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary, false);
  // Both sources are switched off, so each of the sheet's two choices leads to its own alert.
  // TearDown switches them on again for later tests.
  ui::ImagePickerController::setSourceTypeAvailable(ui::ImagePickerSourceType::Camera, false);
  auto sheet = BQActionSheet::create(std::nullopt, {}, "取消", std::nullopt, {"相机", "相册"});
  form_->actionSheetClickedButtonAtIndex(*sheet, 1);
  EXPECT_TRUE(alertSays("请在设备的\"设置-隐私-相机\"中允许访问相机。"));
  form_->actionSheetClickedButtonAtIndex(*sheet, 0);
  EXPECT_TRUE(alertSays("设备不支持拍照功能。"));
  form_->actionSheetClickedButtonAtIndex(*sheet, sheet->cancelButtonIndex());
  EXPECT_TRUE(alerts().empty());
  EXPECT_FALSE(form_->presentedViewController());
}

TEST_F(CreateLiveTest, TheChecksRunInOrderAndTheFirstFailedOneShowsItsText) {
  // With all the fields empty several checks would fail, so the cover's text shows that the cover
  // is checked before the others.
  form_->submit();
  EXPECT_TRUE(alertSays("请上传课程封面")) << "every field empty";
  struct Case {
    const char* what;
    std::function<void(BQCreateLiveViewController&)> change;
    std::string text;
  };
  // Builds a change that sets one row's text. The row and text are captured by value because the
  // change runs later, after this call has returned.
  auto field = [](int row, std::string text) {
    return [row, text](BQCreateLiveViewController& f) { f.setData()[static_cast<size_t>(row)]->setText(text); };
  };
  const Case cases[] = {
      {"no time", field(1, ""), "请选择开课时间"},
      {"no title", field(2, ""), "请填写课程标题"},
      {"16 characters", field(2, "一二三四五六七八九十一二三四五六"), "限制15个字符"},
      {"no theme", field(3, ""), "请选择开课主题"},
      {"no length", field(4, ""), "请填写课程时长"},
      {"length 0", field(4, "0"), "课程时长填写错误，请重新填写"},
      {"length of letters", field(4, "abc"), "课程时长填写错误，请重新填写"},
      {"no fee", field(5, ""), "请填写课程费用"},
      {"negative fee", field(5, "-1"), "请填写正确的课程费用"},
  };
  // The form is filled once. Each case then spoils one field and restores it afterwards, so the
  // text shown belongs to that field alone.
  fillAll();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Row 0 is the teacher's own and is not changed, so entry i here belongs to row i + 1, which
    // the restoring loop below has to add back.
    const std::vector<std::string> kept{form_->setData()[1]->text(), form_->setData()[2]->text(),
                                        form_->setData()[3]->text(), form_->setData()[4]->text(),
                                        form_->setData()[5]->text()};
    c.change(*form_);
    form_->submit();
    EXPECT_TRUE(alertSays(c.text));
    for (size_t i = 0; i < kept.size(); ++i) form_->setData()[i + 1]->setText(kept[i]);
  }
  // A request sent by mistake could still be on its way, so pending work is finished before the
  // count is taken.
  settle();
  EXPECT_EQ(countOf("multilive/course/submit"), 0u) << "nothing is sent while a check fails";
}

TEST_F(CreateLiveTest, AFilledFormSendsItsFieldsAndTheCover) {
  // The fee is what is typed, in yuan, and the charge is what must be sent, in fen: 9.9 becomes
  // 990 and 12.5 becomes 1250. The first title has exactly 15 characters, the longest allowed,
  // although it takes 45 bytes in UTF-8, so the limit counts characters.
  struct Case {
    std::string title, duration, fee, charge;
  };
  const Case cases[] = {
      {"一二三四五六七八九十一二三四五", "45", "9.9", "990"},
      {"Phrasal verbs", "45", "0", "0"},
      {"Phrasal verbs", "90", "12.5", "1250"},
  };
  fillAll();
  EXPECT_EQ(form_->setData()[3]->text(), "生活,文化");
  size_t sent = 0;
  // The same form is submitted three times. It stays open because the booking alert is closed
  // without its button being reported to the form.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + " " + c.fee);
    form_->setData()[2]->setText(c.title);
    form_->setData()[4]->setText(c.duration);
    form_->setData()[5]->setText(c.fee);
    form_->submit();
    // A request is recorded before it is answered, so the wait covers both the new count and a
    // status other than 0.
    ASSERT_TRUE(runUntil([&] { return countOf("multilive/course/submit") == sent + 1 && submitted().status != 0; }));
    ++sent;
    EXPECT_EQ(submitted().status, 200);
    EXPECT_TRUE(alerts().size() <= 1u);
    const auto request = submitted();
    EXPECT_EQ(fieldOf(request, "course_time"), "1801386000000");
    EXPECT_EQ(fieldOf(request, "course_title"), c.title);
    EXPECT_EQ(fieldOf(request, "course_category"), "0");
    EXPECT_EQ(fieldOf(request, "course_theme"), "生活,文化");
    EXPECT_EQ(fieldOf(request, "course_duration"), c.duration);
    EXPECT_EQ(fieldOf(request, "course_charge"), c.charge);
    EXPECT_EQ(fieldOf(request, "login_uid"), moneytest::kTeacherUid);
    const std::string picture = fieldOf(request, "course_picture");
    EXPECT_EQ(picture.rfind("live200001", 0), 0u) << picture;
    EXPECT_EQ(picture.substr(picture.size() - 4), ".png");
    ASSERT_EQ(request.files.size(), 1u);
    // The form field and the uploaded file have to carry the same name, since the name is what
    // ties the course to its picture.
    EXPECT_EQ(request.files[0].fileName, picture);
    auto cover = ui::Image::imageWithData(std::vector<uint8_t>(request.files[0].data.begin(), request.files[0].data.end()));
    ASSERT_TRUE(cover) << "the cover goes as a picture";
    // The full 400 pixels show that the cover is sent at the size it was cut to, not at the 168
    // points it is displayed in.
    EXPECT_EQ(cover->pixelWidth(), 400);
    settle();
    // Clears this round's alert, as the next round allows at most one.
    closeAlerts();
  }
}

TEST_F(CreateLiveTest, TheTitleFollowsTheLastTimePicked) {
  form_->picker()->done()("12-30 10:00", "1801386000000", false);
  EXPECT_EQ(form_->title(), "预约开课");
  EXPECT_EQ(form_->setData()[1]->text(), "12-30 10:00");
  // Going to "now" and back again shows that the title and the flag follow the latest choice and
  // do not stick after the first.
  form_->picker()->done()("现在", "1767225600000", true);
  EXPECT_EQ(form_->title(), "马上开课");
  EXPECT_EQ(form_->timeStamp(), "1767225600000");
  form_->picker()->done()("12-31 09:00", "1801472400000", false);
  EXPECT_EQ(form_->title(), "预约开课");
  EXPECT_FALSE(form_->isNow());
}

TEST_F(CreateLiveTest, ABookedCourseIsConfirmedAndEitherButtonCloses) {
  for (int64_t button : {kCustomAlertDoneIndex, kCustomAlertCancelIndex}) {
    SCOPED_TRACE(button);
    // Made anew in each round, so the single "40001" expected below comes from this round's
    // course.
    moneytest::Heard heard({kNotificationLiveListReload});
    fillAll();
    form_->submit();
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    EXPECT_EQ(heard.events, std::vector<std::string>{"40001"});
    EXPECT_EQ(toastText(), "开课成功");
    auto alert = alerts().front();
    std::vector<std::string> texts;
    collectTexts(*alert, texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "预约开课成功\n放进您的教学列表"), texts.end());
    EXPECT_TRUE(root_->presentedViewController());
    // The button's index is reported straight to the form, which closes itself in answer. The
    // alert is closed separately, and the second that passes lets the dismissal finish.
    form_->clickedButtonAtIndexView(*alert, button);
    alert->close(false);
    pass(1);
    EXPECT_FALSE(root_->presentedViewController()) << "the screen is closed";
    // The next round opens a new form.
    form_ = std::make_shared<BQCreateLiveViewController>();
    root_->presentViewController(ui::NavigationController::withRootViewController(form_), false);
    form_->view();
  }
}

TEST_F(CreateLiveTest, ACourseStartingNowCountsDownAndIsEnteredThroughLiveUtil) {
  moneytest::Heard heard({kNotificationLiveListReload});
  // LiveUtil is shared between tests, so its list of requested courses is emptied before the count
  // below is relied on.
  LiveUtil::sharedInstance().resetForTesting();
  fillAll(true);
  form_->submit();
  // Looks the view up afresh on each call, so the same helper can wait for the count to appear and
  // later show that it is gone.
  auto ready = [&]() -> std::shared_ptr<BQReadyView> {
    for (const auto& v : window_->subviews()) {
      if (auto r = std::dynamic_pointer_cast<BQReadyView>(v)) return r;
    }
    return nullptr;
  };
  ASSERT_TRUE(runUntil([&] { return ready() != nullptr; }));
  EXPECT_EQ(heard.events, std::vector<std::string>{"40001"});
  EXPECT_TRUE(alerts().empty());
  // The count lasts three seconds. The stop after two proves that the course is not entered early,
  // and the third second ends it.
  pass(2);
  EXPECT_TRUE(LiveUtil::sharedInstance().requestedCourses().empty()) << "two seconds in";
  pass(1);
  ASSERT_EQ(LiveUtil::sharedInstance().requestedCourses().size(), 1u);
  const std::string id = LiveUtil::sharedInstance().requestedCourses()[0];
  bool kept = false;
  // The id that was entered is looked up in the server's own data, so it has to be a course that
  // was really stored and that belongs to the signed-in teacher.
  for (const auto& course : testnet::LocalData(server_.store()).courses()) {
    if (course.recordId == id) kept = course.teacherUid == moneytest::kTeacherUid;
  }
  EXPECT_TRUE(kept) << "the new course " << id << " is entered";
  EXPECT_FALSE(ready()) << "the count is over";
}

TEST_F(CreateLiveTest, AFailedRequestToastsAndKeepsTheFormForAnotherTry) {
  fillAll();
  testnet::Route down;
  down.answer = testnet::Answer::text(500, "down");
  down.unsignedFields = {"types", "filenames"};
  // The route stays in place for the rest of the test, so the second submission meets the same
  // 500. Only its being sent is checked, which shows that a failure does not block the form.
  server_.setRoute("/liveapi/multilive/course/submit", down);
  form_->submit();
  // The toast comes after the answer has been handled, so the wait needs both the status and a
  // text.
  ASSERT_TRUE(runUntil([&] { return submitted().status == 500 && !toastText().empty(); }));
  settle();
  EXPECT_TRUE(root_->presentedViewController());
  EXPECT_TRUE(alerts().empty()) << "no booking alert";
  EXPECT_EQ(form_->setData()[2]->text(), "Phrasal verbs");
  form_->submit();
  ASSERT_TRUE(runUntil([&] { return countOf("multilive/course/submit") == 2; }));
}

TEST_F(CreateLiveTest, ThePlainFormSendsItsFieldsAsTyped) {
  // This form is used without being presented, so its view is loaded by hand before the fields are
  // touched.
  auto plain = std::make_shared<CreateLiveViewController>();
  plain->view();
  ASSERT_TRUE(plain->tfCourseTitle());
  plain->tfCourseTime()->setText("now");
  // The title is over 15 characters, the length is 0 and the fee is negative, which the other form
  // refuses. Here they go out unchanged, and the fee is not turned into fen: "-3" stays "-3".
  plain->tfCourseTitle()->setText("A title longer than fifteen characters");
  plain->tfCourseTheme()->setText("x");
  plain->tfCoursePicture()->setText("p.png");
  plain->tfCourseDuration()->setText("0");
  plain->tfCourseCharge()->setText("-3");
  plain->btnSubmitClick();
  ASSERT_TRUE(runUntil([&] { return countOf("multilive/course/submit") == 1; }));
  const auto request = submitted();
  EXPECT_EQ(fieldOf(request, "course_title"), "A title longer than fifteen characters");
  EXPECT_EQ(fieldOf(request, "course_duration"), "0");
  EXPECT_EQ(fieldOf(request, "course_charge"), "-3");
  EXPECT_EQ(fieldOf(request, "course_category"), "0");
  ASSERT_TRUE(runUntil([&] { return toastText() == "提交成功..."; }));
}

}  // namespace createlivetest
