/*
 * Drives the date picker through its wheels and bar buttons under a clock the test sets, then
 * checks the rows on offer, the panel's place and what the done callback receives. The fixture's
 * made() puts a picker into the window and routes its callback into result_, and shown() slides
 * the panel in and waits. A test sets the local time before made(), because the first day's free
 * hours and minutes follow the moment of creation.
 */
#include "app/ui/BQDateTimePicker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "tests/app/ui/ChoosingTestSupport.h"

namespace datetimepickertest {

// Keeps the arguments of the latest callback only, while calls keeps adding up. Nothing resets
// either between two pickers made in the same test.
struct PickerResult {
  std::string text;
  std::string timestamp;
  bool isNow = false;
  int calls = 0;
};

// Both ends are included: range(10, 23, "%02d") gives 14 strings, "10" to "23". A from above to
// gives an empty list. Each formatted text must fit in 7 characters, or snprintf cuts it.
std::vector<std::string> range(int from, int to, const char* pattern) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, pattern, i);
    out.emplace_back(buf);
  }
  return out;
}
const std::vector<std::string> kAllMinutes = {"00", "10", "20", "30", "40", "50"};

class DateTimePickerTest : public choosingtest::ChoosingTest {
 protected:
  // A second call in one test replaces picker_ but removes nothing from the window, and every
  // callback set here writes to the same result_.
  std::shared_ptr<BQDateTimePicker> made() {
    picker_ = BQDateTimePicker::init();
    window_->addSubview(picker_);
    picker_->setDone([this](const std::string& text, const std::string& stamp, bool now) {
      result_.text = text;
      result_.timestamp = stamp;
      result_.isNow = now;
      ++result_.calls;
    });
    return picker_;
  }
  plat::ui::PickerView& wheels() { return *picker_->pickerView(); }
  // Looks only at direct children of the main view and skips those that are not buttons. The
  // pointer is borrowed from the view tree, and null means that no button carries the tag.
  plat::ui::Button* bar(int tag) {
    for (const auto& v : picker_->mainView()->subviews()) {
      auto* b = dynamic_cast<plat::ui::Button*>(v.get());
      if (b && b->tag() == tag) return b;
    }
    return nullptr;
  }
  void shown() {
    picker_->show();
    settle(0.3);
  }
  std::shared_ptr<BQDateTimePicker> picker_;
  PickerResult result_;
};

TEST_F(DateTimePickerTest, TheFirstDayOffersTheFreeHoursAndMinutesOfTheMomentItWasMade) {
  // An offered minute lies after the current one. At 10:00 the list starts at 10, at 10:45 only 50
  // is left, at 10:52 hour 10 has nothing left so the hours start at 11, and at 23:55 the first
  // day is already tomorrow, with all 24 hours.
  const struct {
    int hour, minute;
    std::vector<std::string> hours;
    std::vector<std::string> firstHourMinutes;
  } cases[] = {
      {10, 0, range(10, 23, "%02d"), {"10", "20", "30", "40", "50"}},
      {10, 45, range(10, 23, "%02d"), {"50"}},
      {10, 52, range(11, 23, "%02d"), kAllMinutes},
      {23, 55, range(0, 23, "%02d"), kAllMinutes},
  };
  for (const auto& c : cases) {
    setLocalTime(2026, 1, 3, c.hour, c.minute);
    made();
    EXPECT_EQ(wheels().numberOfComponents(), 1) << c.hour << ":" << c.minute;
    // Row 0 of the day wheel is "now", so the first real day is row 1. Choosing it raises the
    // wheel count from one to four, the fourth having no rows.
    wheels().spinToRow(1, 0);
    ASSERT_EQ(wheels().numberOfComponents(), 4);
    EXPECT_EQ(wheels().titlesInComponent(1), c.hours) << c.hour << ":" << c.minute;
    EXPECT_EQ(wheels().titlesInComponent(2), c.firstHourMinutes) << c.hour << ":" << c.minute;
    EXPECT_EQ(wheels().numberOfRowsInComponent(3), 0);
    // Later hours of the first day offer all six minutes.
    wheels().spinToRow(1, 1);
    EXPECT_EQ(wheels().titlesInComponent(2), kAllMinutes);
    // Returning to the first hour must bring the short minute list back. The 10:00 and 10:45 cases
    // prove this; the other two show all six minutes either way.
    wheels().spinToRow(0, 1);
    EXPECT_EQ(wheels().titlesInComponent(2), c.firstHourMinutes);
    // A later day offers every hour and minute.
    wheels().spinToRow(3, 0);
    EXPECT_EQ(wheels().titlesInComponent(1), range(0, 23, "%02d"));
    EXPECT_EQ(wheels().titlesInComponent(2), kAllMinutes);
    // Back to "now": only the day wheel.
    wheels().spinToRow(0, 0);
    EXPECT_EQ(wheels().numberOfComponents(), 1);
  }
}

TEST_F(DateTimePickerTest, DayTitlesNameTheWeekdayAndLateAtNightTodayGivesWayToTomorrow) {
  setLocalTime(2026, 1, 3, 10, 0);  // a Saturday
  made();
  EXPECT_EQ(picker_->dayTitles(),
            (std::vector<std::string>{"现在", "今天", "01-04 周日", "01-05 周一", "01-06 周二", "01-07 周三",
                                      "01-08 周四", "01-09 周五"}));
  setLocalTime(2026, 1, 3, 23, 55);
  made();
  // The last date is still 01-09, so losing today shortens the list from eight titles to seven
  // instead of moving it on by a day.
  EXPECT_EQ(picker_->dayTitles(), (std::vector<std::string>{"现在", "明天", "01-05 周一", "01-06 周二",
                                                            "01-07 周三", "01-08 周四", "01-09 周五"}));
  EXPECT_EQ(wheels().widthForComponent(0), picker_->bounds().size.width / 2);
}

TEST_F(DateTimePickerTest, ConfirmingADayGivesItsTextAndLocalMidnightTimestamp) {
  // The second case also crosses the year: confirming at 23:55 on 2026-12-31 gives 2027-01-01
  // 00:00 at +08:00, which is 16:00 UTC on the 31st.
  const struct {
    int year, month, day;
    const char* stamp;  // tomorrow 00:00:00 in Shanghai, in milliseconds
  } cases[] = {{2026, 1, 3, "1767456000000"}, {2026, 12, 31, "1798732800000"}};
  for (const auto& c : cases) {
    setLocalTime(c.year, c.month, c.day, 23, 55);
    made();
    shown();
    wheels().spinToRow(1, 0);
    wheels().spinToRow(0, 1);
    wheels().spinToRow(0, 2);
    bar(BQDateTimePicker::kConfirmTag)->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
    EXPECT_EQ(result_.text, "明天    00 : 00 ");
    EXPECT_EQ(result_.timestamp, c.stamp) << c.year;
    EXPECT_FALSE(result_.isNow);
  }
  // A dated day with an hour and minute.
  setLocalTime(2026, 1, 3, 10, 0);
  made();
  // A full day lists every hour from 00, so row 9 is 09, and minute row 3 is 30.
  wheels().spinToRow(2, 0);
  wheels().spinToRow(9, 1);
  wheels().spinToRow(3, 2);
  bar(BQDateTimePicker::kConfirmTag)->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  EXPECT_EQ(result_.text, "01-04 周日    09 : 30 ");
  EXPECT_EQ(result_.timestamp, "1767490200000");  // 2026-01-04 09:30 +08:00
}

TEST_F(DateTimePickerTest, ConfirmingNowGivesTheServerClockAtThatMoment) {
  setLocalTime(2026, 1, 3, 10, 0);
  made();
  shown();
  // The clock moves between showing and confirming, so the stamp must read 10:01:30. A time kept
  // from made() or show() would be 90 seconds short.
  clock_->advanceSeconds(90);
  bar(BQDateTimePicker::kConfirmTag)->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  EXPECT_EQ(result_.calls, 1);
  EXPECT_EQ(result_.text, "现在");
  EXPECT_EQ(result_.timestamp, "1767405690000");
  EXPECT_TRUE(result_.isNow);
  settle(0.3);
  EXPECT_TRUE(picker_->isHidden());
}

TEST_F(DateTimePickerTest, ThePanelSlidesInAndOutAndCancelOrATapBesideItCallsNothing) {
  setLocalTime(2026, 1, 3, 10, 0);
  made();
  const double h = picker_->bounds().size.height;
  EXPECT_TRUE(picker_->isHidden());
  EXPECT_EQ(picker_->mainView()->frame().origin.y, h);
  EXPECT_EQ(picker_->mainView()->frame().size.height, 216);
  EXPECT_EQ(picker_->frame(), window_->bounds());
  shown();
  EXPECT_FALSE(picker_->isHidden());
  EXPECT_EQ(picker_->mainView()->frame().origin.y, h - 216);

  // Showing again while visible changes nothing (no second slide).
  picker_->mainView()->setFrame(picker_->mainView()->frame().offsetBy(0, 5));
  picker_->show();
  settle(0.3);
  EXPECT_EQ(picker_->mainView()->frame().origin.y, h - 211);
  picker_->mainView()->setFrame(picker_->mainView()->frame().offsetBy(0, -5));

  ASSERT_TRUE(finger_->tapView(*bar(BQDateTimePicker::kCancelTag)));
  settle(0.3);
  EXPECT_TRUE(picker_->isHidden());
  EXPECT_EQ(picker_->mainView()->frame().origin.y, h);

  shown();
  finger_->tap({100, 100});  // above the panel
  settle(0.3);
  EXPECT_TRUE(picker_->isHidden());
  EXPECT_EQ(result_.calls, 0);
}

TEST_F(DateTimePickerTest, TheBarButtonsAreTaggedAndInTheAccentColour) {
  setLocalTime(2026, 1, 3, 10, 0);
  made();
  const struct {
    int tag;
    const char* title;
    double x;
  } buttons[] = {{1, "取消", 0}, {2, "确定", picker_->bounds().size.width - 55}};
  for (const auto& b : buttons) {
    plat::ui::Button* button = bar(b.tag);
    ASSERT_NE(button, nullptr) << b.tag;
    EXPECT_EQ(button->currentTitle(), b.title);
    EXPECT_EQ(button->currentTitleColor(), plat::ui::Color::fromBytes(241, 174, 47));
    EXPECT_EQ(button->frame(), (plat::ui::Rect(b.x, 0, 55, 35)));
  }
  // The wheels start under the 35 point bar and fill the rest of the panel: 35 + 181 = 216.
  EXPECT_EQ(wheels().frame(), (plat::ui::Rect(0, 35, picker_->bounds().size.width, 181)));
  EXPECT_FALSE(wheels().showsSelectionIndicator());
}

}  // namespace datetimepickertest
