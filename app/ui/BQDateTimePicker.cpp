/*
 * Lets the user pick "now" or a time in ten-minute steps on the coming days, and hands a display
 * text, a timestamp and a now flag to done_. init() builds the views, then works out the row lists
 * once from the current time. date_ and dateY_ run in parallel by day row, while dateH_ and dateM_
 * are the lists the hour and minute wheels show at the moment. Selecting a row swaps those lists
 * and reloads the wheels; deliver() reads the selected rows back through the same lists, so wheels
 * and lists must change together.
 */
#include "app/ui/BQDateTimePicker.h"

#include <chrono>

#include "app/core/TimeUtil.h"
#include "app/ui/NSDateUtils.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/Calendar.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

using plat::ui::Color;
using plat::ui::Rect;

namespace datetimepicker {
constexpr double kSlideSeconds = 0.3;
constexpr double kBarHeight = 35;
constexpr double kButtonWidth = 55;
constexpr double kButtonFontSize = 14;
constexpr int kFollowingDays = 6;
constexpr int kSecondsPerDay = 86400;
constexpr const char* kNow = "现在";
constexpr const char* kToday = "今天";
constexpr const char* kTomorrow = "明天";
constexpr const char* kCancel = "取消";
constexpr const char* kConfirm = "确定";
// Indexed from 0 for Sunday, while the calendar counts weekdays from 1.
constexpr const char* kWeekdays[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
constexpr const char* kMonthDay = "MM-dd";
constexpr const char* kYear = "yyyy";
constexpr const char* kReadPattern = "yyyy-MM-dd HH:mm:ss";
Color buttonTitle() { return Color::fromBytes(241, 174, 47); }

std::string twoDigits(int64_t n) { return plat::text::format("%02d", static_cast<int>(n)); }
std::string tens(int64_t n) { return plat::text::format("%d0", static_cast<int>(n)); }
}  // namespace datetimepicker

BQDateTimePicker::BQDateTimePicker() : View(plat::ui::Screen::mainScreen().bounds()) {}

std::shared_ptr<BQDateTimePicker> BQDateTimePicker::init() {
  auto picker = plat::ui::make<BQDateTimePicker>();
  picker->build();
  // The wheels got their data source in build(), while the lists were still empty, so they are
  // reloaded once the lists are filled.
  picker->fillLists();
  picker->pickerView_->reloadAllComponents();
  picker->setHidden(true);
  return picker;
}

std::string BQDateTimePicker::getTimestrWithDate(plat::WallTime date, const std::string& format) {
  return TimeUtil::getTimestrWithDate(date, format);
}

void BQDateTimePicker::build() {
  setBackgroundColor(Color::clearColor());
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  // Starts just below the bottom edge; show() slides it up by its own height.
  mainView_ = plat::ui::make<plat::ui::View>(Rect(0, h, w, kMainViewHeight));
  mainView_->setBackgroundColor(Color::whiteColor());
  addSubview(mainView_);

  // createBtnWithTitle() adds the button to mainView_ only if that exists, so the panel has to be
  // made first.
  auto cancel = createBtnWithTitle(datetimepicker::kCancel);
  cancel->setFrame(Rect(0, 0, datetimepicker::kButtonWidth, datetimepicker::kBarHeight));
  cancel->setTag(kCancelTag);
  auto confirm = createBtnWithTitle(datetimepicker::kConfirm);
  confirm->setFrame(Rect(w - datetimepicker::kButtonWidth, 0, datetimepicker::kButtonWidth,
                         datetimepicker::kBarHeight));
  confirm->setTag(kConfirmTag);

  pickerView_ = plat::ui::make<plat::ui::PickerView>(
      Rect(0, datetimepicker::kBarHeight, w, kMainViewHeight - datetimepicker::kBarHeight));
  pickerView_->setShowsSelectionIndicator(false);
  auto self = std::static_pointer_cast<BQDateTimePicker>(shared());
  pickerView_->setDataSource(self);
  pickerView_->setDelegate(self);
  mainView_->addSubview(pickerView_);
}

std::shared_ptr<plat::ui::Button> BQDateTimePicker::createBtnWithTitle(const std::string& title) {
  auto button = plat::ui::make<plat::ui::Button>(
      Rect(0, 0, datetimepicker::kButtonWidth, datetimepicker::kBarHeight));
  button->setTitle(title, plat::ui::kControlStateNormal);
  button->titleLabel()->setFont(plat::ui::Font::systemFontOfSize(datetimepicker::kButtonFontSize));
  button->setTitleColor(datetimepicker::buttonTitle(), plat::ui::kControlStateNormal);
  std::weak_ptr<BQDateTimePicker> self = std::static_pointer_cast<BQDateTimePicker>(shared());
  button->addTarget(
      this,
      [self](plat::ui::Control& sender) {
        if (auto picker = self.lock()) picker->btnChick(static_cast<plat::ui::Button&>(sender));
      },
      plat::ui::kControlEventTouchUpInside);
  if (mainView_) mainView_->addSubview(button);
  return button;
}

void BQDateTimePicker::fillLists() {
  // One reading of the clock serves all the lists, so a minute or midnight passing meanwhile
  // cannot make them disagree.
  const plat::WallTime now = plat::Clock::current().wallNow();
  const plat::Calendar calendar = plat::Calendar::current();
  const plat::DateComponents parts =
      calendar.components(plat::Calendar::kHour | plat::Calendar::kMinute, now);
  const int64_t hour = parts.hour.value_or(0);
  const int64_t minute = parts.minute.value_or(0);

  const std::string year = getTimestrWithDate(now, datetimepicker::kYear);
  date_ = {datetimepicker::kNow, datetimepicker::kToday};
  dateY_ = {year, year};
  for (int i = 1; i <= datetimepicker::kFollowingDays; ++i) {
    // Each row keeps its own year because the title shows none: three days after 30 December the
    // row reads 01-02 and dateY_ holds the next year.
    const plat::WallTime day = now + std::chrono::seconds(int64_t{i} * datetimepicker::kSecondsPerDay);
    const int64_t weekday = calendar.components(plat::Calendar::kWeekday, day).weekday.value_or(1);
    // Weekday 1 becomes index 0 and 7 becomes 6. The space after the date is where deliver() cuts
    // the title.
    date_.push_back(plat::text::format("%s %s", getTimestrWithDate(day, datetimepicker::kMonthDay).c_str(),
                                       datetimepicker::kWeekdays[(weekday - 1) % 7]));
    dateY_.push_back(getTimestrWithDate(day, datetimepicker::kYear));
  }
  // The rows that show a word for today or tomorrow carry no date, so deliver() takes it from
  // these.
  todayMonthDay_ = getTimestrWithDate(now, datetimepicker::kMonthDay);
  tomorrowMonthDay_ = getTimestrWithDate(now + std::chrono::seconds(datetimepicker::kSecondsPerDay),
                                         datetimepicker::kMonthDay);

  dateAllH_.clear();
  for (int64_t h = 0; h < 24; ++h) dateAllH_.push_back(datetimepicker::twoDigits(h));
  dateAllM_.clear();
  for (int64_t m = 0; m < 6; ++m) dateAllM_.push_back(datetimepicker::tens(m));

  dateNowH_.clear();
  dateNowM_.clear();
  // The first day offers only the tens still ahead. At 14:32, 32 / 10 + 1 = 4 gives minutes 40 and
  // 50, with hours from 14. At 14:50 no ten is left in the hour, so the hours start at 15 with all
  // six minutes. From 23:50 on no hour is left either, and the last branch applies.
  if (minute <= 49) {
    for (int64_t m = minute / 10 + 1; m <= 5; ++m) dateNowM_.push_back(datetimepicker::tens(m));
    for (int64_t h = hour; h <= 23; ++h) dateNowH_.push_back(datetimepicker::twoDigits(h));
  } else if (hour < 23) {
    dateNowM_ = dateAllM_;
    for (int64_t h = hour + 1; h <= 23; ++h) dateNowH_.push_back(datetimepicker::twoDigits(h));
  } else {
    // Too late for today: the first day row becomes tomorrow.
    date_.erase(date_.begin() + 1);
    // Both lists lose the same row to stay matched. The dated row for the next day moves up to row
    // 1 and gets the word instead.
    dateY_.erase(dateY_.begin() + 1);
    date_[1] = datetimepicker::kTomorrow;
    dateNowM_ = dateAllM_;
    dateNowH_ = dateAllH_;
  }
  dateH_ = dateNowH_;
  dateM_ = dateNowM_;
}

void BQDateTimePicker::show() {
  // Being hidden stands for being closed, so a second show() while the picker is open does
  // nothing.
  if (!isHidden()) return;
  setHidden(false);
  const double top = bounds().size.height - kMainViewHeight;
  View::animateWithDuration(datetimepicker::kSlideSeconds, [&] { UIViewMorlin::setTop(*mainView_, top); });
}

void BQDateTimePicker::hide() {
  const double top = bounds().size.height;
  auto self = shared();
  // The picker is hidden only after the slide, or the panel would vanish at once; the completion
  // keeps it alive until then.
  View::animateWithDuration(
      datetimepicker::kSlideSeconds, [&] { UIViewMorlin::setTop(*mainView_, top); },
      [self](bool) { self->setHidden(true); });
}

void BQDateTimePicker::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                    const plat::ui::Event& event) {
  (void)touches;
  (void)event;
  // Works like the cancel button: done_ is not called.
  hide();
}

void BQDateTimePicker::btnChick(plat::ui::Button& button) {
  if (button.tag() == kConfirmTag) deliver();
  hide();
}

void BQDateTimePicker::deliver() {
  // The answer for "now" is prepared first and stands unless a complete choice of day, hour and
  // minute replaces it.
  std::string text = datetimepicker::kNow;
  std::string timestamp = NSDateUtils::timeStampMsec();
  bool now = true;
  const int day = pickerView_->selectedRowInComponent(0);
  // isNow_ is set to true when a day row is chosen, and only then do the hour and minute wheels
  // exist. Otherwise -1 fails the range check below.
  const int hourRow = isNow_ ? pickerView_->selectedRowInComponent(1) : -1;
  const int minuteRow = isNow_ ? pickerView_->selectedRowInComponent(2) : -1;
  if (day > 0 && day < static_cast<int>(date_.size()) && hourRow >= 0 &&
      hourRow < static_cast<int>(dateH_.size()) && minuteRow >= 0 &&
      minuteRow < static_cast<int>(dateM_.size())) {
    const std::string& title = date_[static_cast<size_t>(day)];
    const std::string& hour = dateH_[static_cast<size_t>(hourRow)];
    const std::string& minute = dateM_[static_cast<size_t>(minuteRow)];
    text = plat::text::format("%s    %s : %s ", title.c_str(), hour.c_str(), minute.c_str());
    std::string monthDay;
    if (title == datetimepicker::kToday) {
      monthDay = todayMonthDay_;
    } else if (title == datetimepicker::kTomorrow) {
      monthDay = tomorrowMonthDay_;
    } else {
      // A title such as "03-09 周一" yields "03-09"; with hour 15 and minute 40 the string built
      // below ends in "03-09 15:40:00", the form kReadPattern reads.
      monthDay = title.substr(0, title.find(' '));
    }
    const std::string when = plat::text::format("%s-%s %s:%s:00", dateY_[static_cast<size_t>(day)].c_str(),
                                                monthDay.c_str(), hour.c_str(), minute.c_str());
    timestamp = TimeUtil::getTimestamptrWithTimes(when, datetimepicker::kReadPattern);
    now = false;
  }
  if (done_) done_(text, timestamp, now);
}

const std::vector<std::string>* BQDateTimePicker::listOf(int component) const {
  switch (component) {
    case 0: return &date_;
    case 1: return &dateH_;
    case 2: return &dateM_;
    default: return nullptr;
  }
}

// While a day is chosen there is a fourth column, for which listOf() has no list, so it has no
// rows.
int BQDateTimePicker::numberOfComponentsInPickerView(plat::ui::PickerView&) { return isNow_ ? 4 : 1; }

int BQDateTimePicker::pickerViewNumberOfRowsInComponent(plat::ui::PickerView&, int component) {
  const auto* list = listOf(component);
  return list ? static_cast<int>(list->size()) : 0;
}

std::string BQDateTimePicker::pickerViewTitleForRow(plat::ui::PickerView&, int row, int component) {
  const auto* list = listOf(component);
  if (!list || row < 0 || row >= static_cast<int>(list->size())) return "";
  return (*list)[static_cast<size_t>(row)];
}

double BQDateTimePicker::pickerViewWidthForComponent(plat::ui::PickerView&, int component) {
  const double w = bounds().size.width;
  return component == 0 ? w / 2 : w / 5;
}

void BQDateTimePicker::pickerViewDidSelectRow(plat::ui::PickerView& picker, int row, int component) {
  if (component == 0) {
    if (row == 0) {
      isNow_ = false;
    } else {
      // Row 1 is the first day on offer and gets the lists cut to the time still ahead; later days
      // get the full ones.
      dateH_ = row == 1 ? dateNowH_ : dateAllH_;
      dateM_ = row == 1 ? dateNowM_ : dateAllM_;
      isNow_ = true;
    }
    // Must come after isNow_ is set, because the number of columns depends on it, and before the
    // selections, which need columns 1 and 2 to exist.
    picker.reloadAllComponents();
    // A new day starts at its first hour and minute, so that the minutes
    // shown always belong to the hour shown.
    if (isNow_) {
      picker.selectRow(0, 1, false);
      picker.selectRow(0, 2, false);
    }
    return;
  }
  if (component == 1) {
    // Only the first hour of the first day has its minutes cut. If the lists were made at 14:32,
    // hour 14 offers 40 and 50, while hour 15 offers all six.
    const bool firstDay = picker.selectedRowInComponent(0) == 1;
    dateM_ = firstDay && row == 0 ? dateNowM_ : dateAllM_;
  }
  picker.reloadAllComponents();
}
