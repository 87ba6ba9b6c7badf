// One screen with the choosing and typing widgets together, drawn and
// driven by touches as a user would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ui/BQDateTimePicker.h"
#include "app/ui/BQLMultiSelectViewController.h"
#include "app/ui/SegmentView.h"
#include "app/ui/freestyleTextfiled.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextField.h"
#include "tests/app/ui/ChoosingTestSupport.h"

namespace choosingscreentest {

// The screen acts as its own tab delegate and keeps its widgets public, so the test can read their
// state while it drives them by touch.
class ScheduleScreen : public BaseViewController, public SegmentViewDelegate {
 public:
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    const double w = view()->bounds().size.width;
    segments = SegmentView::initWithFrame(plat::ui::Rect(0, viewTop(), w, 44),
                                          {"口语", "听力", "阅读", "写作"}, 15, true);
    // shared_from_this() yields a pointer to the base class, hence the cast. It works only once a
    // shared_ptr owns the screen, which is why this stands in viewDidLoad and not in a
    // constructor.
    segments->setDelegate(std::dynamic_pointer_cast<ScheduleScreen>(shared_from_this()));
    view()->addSubview(segments);
    input = plat::ui::make<freestyleTextfiled>(plat::ui::Rect(10, viewTop() + 60, w - 20, 80));
    input->setStrplaceholder(std::string("写点什么"));
    input->setPlaccolor(plat::ui::Color::fromBytes(170, 170, 170));
    input->resetView();
    view()->addSubview(input);
    picker = BQDateTimePicker::init();
    // Added last, so the picker lies above the tabs and the text field when it opens.
    view()->addSubview(picker);
  }
  // Choices are appended rather than overwritten, so a tap reported twice would show up as two
  // entries.
  void segmentViewSelectIndex(SegmentView&, int64_t index) override { chosen.push_back(index); }

  std::shared_ptr<SegmentView> segments;
  std::shared_ptr<freestyleTextfiled> input;
  std::shared_ptr<BQDateTimePicker> picker;
  std::vector<int64_t> chosen;
};

class ChoosingScreenTest : public choosingtest::ChoosingTest {
 protected:
  // The window point of a picker row (row, wheel) as it is shown now.
  plat::ui::Point wheelRow(BQDateTimePicker& picker, int row, int component) {
    // Finds a row by its tag, component * 10000 + row: row 3 of wheel 2 is 20003. The layout is
    // brought up to date first because an earlier tap may have moved the rows.
    auto& wheels = *picker.pickerView();
    wheels.layoutIfNeeded();
    for (const auto& child : wheels.subviews()) {
      if (child->tag() != component * 10000 + row) continue;
      const plat::ui::Rect f = child->frame();
      return wheels.convertPointToView({f.midX(), f.midY()}, nullptr);
    }
    // A row out of sight fails the test but does not stop it; the caller goes on with the point
    // (0, 0).
    ADD_FAILURE() << "row " << row << " of wheel " << component << " is not shown";
    return {};
  }
};

TEST_F(ChoosingScreenTest, TheScreenIsDrawnAndTouchesChooseATabATimeAndTags) {
  // 10:45 is chosen so that the current hour has one ten-minute step left, 10:50, which the minute
  // wheel is checked for below.
  setLocalTime(2026, 1, 3, 10, 45);
  auto screen = std::make_shared<ScheduleScreen>();
  push(screen);
  std::string text;
  std::string stamp;
  // Starts as true, so the false expected at the end can only have been set by the done block.
  bool isNow = true;
  screen->picker->setDone([&](const std::string& t, const std::string& s, bool now) {
    text = t;
    stamp = s;
    isNow = now;
  });

  // A tab.
  const plat::ui::Rect third = screen->segments->segmentControl().rectForSegmentAtIndex(2);
  finger_->tap(screen->segments->convertPointToView({third.midX(), third.midY()}, nullptr));
  settle(0.2);
  EXPECT_EQ(screen->chosen, (std::vector<int64_t>{2}));
  // The indicator's x is cut to a whole number: tab 2 of 4 starts at half the width, and the cast
  // drops any fraction as the widget does.
  EXPECT_EQ(screen->segments->indicatorView().frame().origin.x,
            static_cast<int>(2 * screen->segments->frame().size.width / 4));

  // Typed text hides the placeholder.
  screen->input->textfiled()->becomeFirstResponder();
  screen->input->textfiled()->insertText("周末上课");
  EXPECT_TRUE(screen->input->textplaceholer()->isHidden());
  screen->input->textplaceholer()->setHidden(false);  // drawn with both for the picture
  screen->input->textfiled()->setText("");

  screen->picker->show();
  settle(0.3);
  // At scale 1 a pixel equals a point, so window coordinates can be used on the picture directly.
  auto picture = plat::ui::snapshotImage(*window_, 1);
  ASSERT_TRUE(picture);
  const double h = window_->bounds().size.height;
  const double w = window_->bounds().size.width;
  // The white panel at the bottom, the screen's grey above it, the accent
  // "确定" in the bar and the indicator under the third tab.
  EXPECT_NEAR(picture->pixelAt(static_cast<int>(w / 2), static_cast<int>(h - 5)).red, 1.0, 0.01);
  // Letters cover only part of their area, so the right end of the bar is searched for any
  // strongly red pixel with little blue. The value stays 0 when none is found, and the check below
  // fails.
  double accentRed = 0;
  for (int x = static_cast<int>(w - 50); x < static_cast<int>(w - 5); ++x) {
    for (int y = static_cast<int>(h - 216 + 5); y < static_cast<int>(h - 216 + 30); ++y) {
      const auto c = picture->pixelAt(x, y);
      if (c.blue < 0.5 && c.red > 0.8) accentRed = c.red;
    }
  }
  EXPECT_GT(accentRed, 0.8);
  const auto indicator = screen->segments->indicatorView().frame();
  // The indicator's frame is relative to the segment view and has to be converted before it can
  // index the window's picture.
  const plat::ui::Point under = screen->segments->convertPointToView(
      {indicator.midX(), indicator.midY()}, nullptr);
  const auto bar = picture->pixelAt(static_cast<int>(under.x), static_cast<int>(under.y));
  EXPECT_GT(bar.red, 0.8);
  EXPECT_LT(bar.blue, 0.4);
  // The picture is written only when the variable names a folder; an ordinary run leaves no file.
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(plat::ui::writeSnapshot(*window_, (std::filesystem::path(dir) / "choosing-widgets.png").string(), 2));
  }

  // Wheels: today, then hour "11" (all six minutes), then minute "30".
  finger_->tap(wheelRow(*screen->picker, 1, 0));
  ASSERT_EQ(screen->picker->pickerView()->numberOfComponents(), 4);
  EXPECT_EQ(screen->picker->pickerView()->titlesInComponent(2), (std::vector<std::string>{"50"}));
  finger_->tap(wheelRow(*screen->picker, 1, 1));
  // wheelRow() finds only rows now shown, so the wheel goes by way of row 2 to row 3. With the
  // minutes 00, 10, 20, 30 and so on, row 3 is "30".
  finger_->tap(wheelRow(*screen->picker, 2, 2));
  finger_->tap(wheelRow(*screen->picker, 3, 2));
  for (const auto& child : screen->picker->mainView()->subviews()) {
    auto* button = dynamic_cast<plat::ui::Button*>(child.get());
    if (button && button->tag() == BQDateTimePicker::kConfirmTag) {
      ASSERT_TRUE(finger_->tapView(*button));
    }
  }
  // The run of four spaces and the one at the end are part of the text handed to the caller.
  EXPECT_EQ(text, "今天    11 : 30 ");
  // The stamp is in milliseconds: 11:30 in Shanghai is 03:30 UTC, or 1767411000 seconds, times
  // 1000.
  EXPECT_EQ(stamp, "1767411000000");  // 2026-01-03 11:30 +08:00
  EXPECT_FALSE(isNow);
  settle(0.3);
  EXPECT_TRUE(screen->picker->isHidden());

  // A pushed multi-select screen ticked by touch.
  auto tags = std::make_shared<BQLMultiSelectViewController>();
  tags->setArray({"口语", "听力", "阅读"});
  std::vector<int64_t> indices;
  tags->setIndexArray([&](const std::vector<int64_t>& i) { indices = i; });
  screen->pushViewController(tags, false);
  settle();
  tags->table()->layoutIfNeeded();
  // Row 2 is ticked before row 0 on purpose: the result must come in row order, {0, 2}, not in the
  // order of the touches.
  for (int row : {2, 0}) {
    auto cell = tags->table()->cellForRowAtIndexPath(plat::ui::IndexPath::forRow(row, 0));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(finger_->tapView(*cell));
    settle(0.5);
  }
  // One entry for each row, "1" for ticked and "0" for not, so row 1 keeps its place in the list.
  EXPECT_EQ(tags->selArray(), (std::vector<std::string>{"1", "0", "1"}));
  // The bar button both reports the ticked rows and takes the screen off the stack, so the
  // schedule screen is on top again.
  tags->navigationItem()->rightBarButtonItem()->perform();
  settle();
  EXPECT_EQ(indices, (std::vector<int64_t>{0, 2}));
  EXPECT_TRUE(onTop(screen));
}

}  // namespace choosingscreentest
