/*
 * Builds the row's views in code, draws a course record into them and runs the row's clock and
 * button. Loading the interface file builds the views, bindOutlet keeps weak pointers to them and
 * awakeFromNib adds the timeline. updateWithCourseModel then stores the record and picks the
 * drawing, which also writes the button's meaning into the record's courseOpt. A live course that
 * has not begun gets a countdown and a running one gets a clock counting up. A press goes through
 * evaluateBtnClick, which may send a reservation whose answer changes the record and redraws the
 * row.
 */
#include "app/course/CourseTableViewCell.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/core/AppServerMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "app/course/CourseMgr.h"
#include "app/course/CourseModel.h"
#include "app/money/MoneyMgr.h"
#include "app/ui/ImageUtil.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace coursecell {
namespace ui = plat::ui;

// Texts of the default table.
constexpr const char* kCountdownKey = "Countdown";
constexpr const char* kBeginTimeKey = "beginTime";
constexpr const char* kLiveingKey = "liveing";
constexpr const char* kEndKey = "end";
constexpr const char* kCanceledKey = "canceled";
constexpr const char* kReservationCountKey = "reservationCount";
constexpr const char* kInCountKey = "inCount";
constexpr const char* kWatchCountKey = "watchCount";
constexpr const char* kStartCourseKey = "startCourse";
constexpr const char* kCancelYuyueKey = "cancelYuyue";
constexpr const char* kYuyueKey = "yuyue";
constexpr const char* kReInKey = "reIn";
constexpr const char* kInKey = "in";
constexpr const char* kPlaybackKey = "playback";
constexpr const char* kFeedbackKey = "feedback";
constexpr const char* kTimeFormatKey = "timeFormat1";
constexpr const char* kMoneyFormatKey = "moneyFormat1";
constexpr const char* kDurationTimeKey = "duationTime";
constexpr const char* kOneToOneKey = "oneToOne";
constexpr const char* kEvaluateKey = "evaluate";
constexpr const char* kUnEvaluateKey = "unEvaluate";
// Two digits are the least, not the most: a course live for 100 hours reads "100:00:00".
constexpr const char* kClockFormat = "%02d:%02d:%02d";
constexpr const char* kStartDateFormat = "MM-dd HH:mm";
constexpr const char* kZeroClock = "00:00:00";

// The timeline inside line2.
constexpr double kSegmentX = 7;
// The upper segment ends at this y and the lower one starts there, so this is also the height of
// the joint that the ring sits on.
constexpr double kUpperHeight = 57;
constexpr double kLowerHeight = 59;
constexpr double kRingSide = 14;
// Half of the ring's side, which puts the ring's centre exactly on the joint: it spans y 50 to 64
// around 57. Change it together with kRingSide.
constexpr double kRingAbove = 7;
constexpr double kDotSide = 6;
constexpr double kButtonCorner = 2.5;
constexpr double kSeparatorHeight = 0.5;
constexpr double kClockSeconds = 1;

ui::Color accentRed() { return ui::Color::fromBytes(232, 43, 72); }
ui::Color green() { return ui::Color::fromBytes(0, 184, 126); }
ui::Color orange() { return ui::Color::fromBytes(242, 173, 46); }
ui::Color grey() { return ui::Color::fromBytes(205, 205, 205); }
ui::Color textGrey() { return ui::Color::fromBytes(159, 159, 159); }
ui::Color backgroundGrey() { return ui::Color::fromBytes(242, 242, 242); }

std::string text(const char* key) { return LangUtil::langForKey(key); }

// The layout of the file: the accent bar at the left edge, the timeline
// beside it, the status word and clock on top, and below them the course
// block: the picture with its length over its foot, the title, a divider,
// the price and the count line, and the button on the right; the
// separator under the block.
std::vector<std::shared_ptr<ui::View>> buildCourseCell(ui::InterfaceFileLoad& load) {
  // The width is read once, when the cell is built; the frames below are worked out from it.
  const double width = ui::Screen::mainScreen().bounds().width();
  const double h = CourseTableViewCell::kHeight;
  auto cell = std::make_shared<CourseTableViewCell>(ui::TableViewCellStyle::Default,
                                                    CourseTableViewCell::kReuseIdentifier);
  cell->setFrame({{0, 0}, {width, h}});
  cell->setBackgroundColor(ui::Color::whiteColor());
  ui::View& content = *cell->contentView();
  auto add = [](ui::View& parent, std::shared_ptr<ui::View> v) {
    parent.addSubview(v);
    return v;
  };
  auto label = [](ui::View& parent, const ui::Rect& frame, double size) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::systemFontOfSize(size));
    parent.addSubview(l);
    return l;
  };
  auto line1 = add(content, std::make_shared<ui::View>(ui::Rect{{0, 0}, {3, h}}));
  auto line2 = add(content, std::make_shared<ui::View>(ui::Rect{{10, 0}, {22, h}}));
  auto living = label(content, {{40, 8}, {90, 18}}, 13);
  auto clock = label(content, {{130, 8}, {150, 18}}, 13);
  // 40 points are kept on the left for the timeline and 12 on the right. On a screen 320 wide the
  // block is 268 wide: the button spans x 190 to 260 inside it, and the price and count lines end
  // at 180, 10 points short of the button.
  const double blockWidth = width - 52;
  auto view3 = add(content, std::make_shared<ui::View>(ui::Rect{{40, 32}, {blockWidth, 76}}));
  view3->setBackgroundColor(backgroundGrey());
  view3->layer().setCornerRadius(4);
  auto avatar = std::make_shared<ui::ImageView>(ui::Rect{{8, 8}, {60, 60}});
  view3->addSubview(avatar);
  auto length = label(*view3, {{8, 52}, {60, 16}}, 10);
  length->setTextAlignment(ui::TextAlignment::Center);
  length->setTextColor(ui::Color::whiteColor());
  length->setBackgroundColor(ui::Color::fromBytes(0, 0, 0, 0.4));
  auto title = label(*view3, {{76, 8}, {blockWidth - 84, 18}}, 15);
  auto view4 = add(*view3, std::make_shared<ui::View>(ui::Rect{{76, 30}, {blockWidth - 84, 0.5}}));
  view4->setBackgroundColor(grey());
  auto price = label(*view3, {{76, 36}, {blockWidth - 164, 16}}, 13);
  auto count = label(*view3, {{76, 54}, {blockWidth - 164, 16}}, 12);
  auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
  button->setFrame({{blockWidth - 78, 40}, {70, 26}});
  button->titleLabel()->setFont(ui::Font::systemFontOfSize(13));
  view3->addSubview(button);
  auto separator = add(content, std::make_shared<ui::View>(ui::Rect{{40, h - 1}, {width - 40, 1}}));
  separator->setBackgroundColor(grey());
  // These names are the contract with bindOutlet, which compares the same strings. A name changed
  // on one side only leaves that pointer empty, and the drawing code then skips the view without a
  // word.
  load.outlet("line1", line1);
  load.outlet("line2", line2);
  load.outlet("view3", view3);
  load.outlet("livingLab", living);
  load.outlet("timeLab", clock);
  load.outlet("avatar", avatar);
  load.outlet("duration", length);
  load.outlet("view4", view4);
  load.outlet("lab1", title);
  load.outlet("lab2", price);
  load.outlet("btn1", button);
  load.outlet("lab3", count);
  load.outlet("bottonLine", separator);
  // The file's wiring of the button to the cell's action.
  std::weak_ptr<CourseTableViewCell> weak = cell;
  // The handler holds the cell weakly because the button lives inside the cell: a strong pointer
  // here would make the cell own itself and never be freed.
  button->addTarget(
      cell.get(), [weak](ui::Control& c) { if (auto self = weak.lock()) self->evaluateBtnClick(c); },
      ui::kControlEventTouchUpInside);
  return {cell};
}

// The clock of a span of seconds: whole hours, minutes and seconds.
std::string clockText(double seconds) {
  // Each part is cut, not rounded. For 3725.6 seconds: 1 hour, a rest of 125.6, 2 minutes, then
  // 5.6 cut to 5, giving "01:02:05".
  const int hours = static_cast<int>(seconds / 3600);
  const double rest = seconds - 3600.0 * hours;
  const int minutes = static_cast<int>(rest) / 60;
  const int secs = static_cast<int>(rest - 60.0 * minutes);
  return plat::text::format(kClockFormat, hours, minutes, secs);
}

// A count or length as the texts show it ("14", "4.5").
std::string numberText(double value) { return plat::text::textFromDouble(value); }

// The three parts exist only after awakeFromNib has found line2, hence the tests. The lower
// segment is not handled here, as the drawings in this file give it no colour but grey.
void setTimelineColours(CourseTableViewCell& cell, const ui::Color& upper, const ui::Color& ring) {
  if (cell.upperSegment()) cell.upperSegment()->setBackgroundColor(upper);
  if (cell.ring()) cell.ring()->layer().setBorderColor(ring);
  if (cell.dot()) cell.dot()->setBackgroundColor(ring);
}
}  // namespace coursecell

CourseTableViewCell::~CourseTableViewCell() = default;

void CourseTableViewCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, coursecell::buildCourseCell);
}

// Registering first makes the load work whoever creates the first cell; repeating it for later
// cells goes through registerFileOnce.
std::shared_ptr<CourseTableViewCell> CourseTableViewCell::init() {
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<CourseTableViewCell>(kInterfaceFile);
  if (cell) cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  return cell;
}

std::shared_ptr<CourseTableViewCell> CourseTableViewCell::initWithReuseIdentifier(
    const std::string& reuseIdentifier) {
  auto cell = init();
  if (cell) cell->setReuseIdentifier(reuseIdentifier);
  return cell;
}

// A view of another kind than expected casts to null and leaves the outlet empty, and a name not
// listed is ignored. The pointers are weak, so it is the view tree that keeps the views alive.
void CourseTableViewCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  namespace ui = plat::ui;
  if (name == "line1") line1_ = view;
  if (name == "line2") line2_ = view;
  if (name == "view3") view3_ = view;
  if (name == "livingLab") livingLab_ = std::dynamic_pointer_cast<ui::Label>(view);
  if (name == "timeLab") timeLab_ = std::dynamic_pointer_cast<ui::Label>(view);
  if (name == "avatar") avatar_ = std::dynamic_pointer_cast<ui::ImageView>(view);
  if (name == "duration") duration_ = std::dynamic_pointer_cast<ui::Label>(view);
  if (name == "view4") view4_ = view;
  if (name == "lab1") lab1_ = std::dynamic_pointer_cast<ui::Label>(view);
  if (name == "lab2") lab2_ = std::dynamic_pointer_cast<ui::Label>(view);
  if (name == "btn1") btn1_ = std::dynamic_pointer_cast<ui::Button>(view);
  if (name == "lab3") lab3_ = std::dynamic_pointer_cast<ui::Label>(view);
  if (name == "bottonLine") bottonLine_ = view;
}

void CourseTableViewCell::awakeFromNib() {
  using namespace coursecell;
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  auto holder = line2();
  // The order of adding is the drawing order: the ring's white fill has to cover the line where
  // the segments meet, and the dot has to lie on top of the ring.
  if (holder) {
    holder->setBackgroundColor(ui::Color::clearColor());
    upperSegment_ = std::make_shared<ui::View>(ui::Rect{{kSegmentX, 0}, {1, kUpperHeight}});
    upperSegment_->setBackgroundColor(accentRed());
    holder->addSubview(upperSegment_);
    lowerSegment_ = std::make_shared<ui::View>(ui::Rect{{kSegmentX, kUpperHeight}, {1, kLowerHeight}});
    lowerSegment_->setBackgroundColor(grey());
    holder->addSubview(lowerSegment_);
    ring_ = std::make_shared<ui::View>(
        ui::Rect{{kSegmentX, kUpperHeight - kRingAbove}, {kRingSide, kRingSide}});
    ring_->setBackgroundColor(ui::Color::whiteColor());
    ring_->layer().setCornerRadius(kRingSide / 2);
    ring_->layer().setBorderWidth(1);
    ring_->layer().setBorderColor(accentRed());
    holder->addSubview(ring_);
    dot_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {kDotSide, kDotSide}});
    // Placed by centre, so the dot stays in the middle of the ring whatever the two sizes are. The
    // ring's frame must be set before this.
    dot_->setCenter(ring_->center());
    dot_->setBackgroundColor(accentRed());
    dot_->layer().setCornerRadius(kDotSide / 2);
    dot_->setClipsToBounds(true);
    holder->addSubview(dot_);
  }
  if (auto picture = avatar()) {
    picture->setImage(ui::Image::imageNamed(kPlaceholderImage));
    picture->layer().setCornerRadius(picture->frame().height() / 2);
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
  }
  if (auto button = btn1()) {
    button->layer().setCornerRadius(kButtonCorner);
    button->setClipsToBounds(true);
  }
  if (auto separator = bottonLine()) {
    ui::Rect frame = separator->frame();
    // Thins the separator while keeping its bottom edge: y 114 with height 1 becomes y 114.5 with
    // height 0.5. The y comes first because maxY depends on the old height.
    frame.origin.y = frame.maxY() - kSeparatorHeight;
    frame.size.height = kSeparatorHeight;
    separator->setFrame(frame);
  }
}

// The record is stored before anything is drawn, since button presses and the countdown's end act
// on cellModel_. With null the cell forgets its record, so presses do nothing, but the views are
// not redrawn. isCommon is tested first and wins over courseFor.
void CourseTableViewCell::updateWithCourseModel(const std::shared_ptr<CourseModel>& model) {
  cellModel_ = model;
  if (!model) return;
  if (model->isCommon) {
    updateForCommon(model);
  } else if (model->courseFor == kCourseForTeach) {
    updateForTeach(model);
  } else if (model->courseFor == kCourseForUnTeach) {
    updateForUnTeach(model);
  }
}

void CourseTableViewCell::updateForCommon(const std::shared_ptr<CourseModel>& model) {
  // A reused cell may still be ticking for its former row, and that timer would go on writing into
  // the time label of the new one. This method does not store the record; that is left to
  // updateWithCourseModel.
  stopPassTime();
  stopCountDownTime();
  if (!model) return;
  if (model->isLiveCourse()) {
    updateLive(*model);
  } else {
    updateOneToOne(*model);
  }
}

void CourseTableViewCell::updateLive(CourseModel& model) {
  using namespace coursecell;
  auto bar = line1();
  auto status = livingLab();
  auto clock = timeLab();
  auto title = lab1();
  auto count = lab3();
  // An ended or canceled row hides the clock, so a cell reused from one must show it again.
  if (clock) clock->setHidden(false);
  const int64_t state = model.live_status;
  // The range test relies on the state constants being consecutive. For a state outside it the
  // colours, status word and count are skipped, while the picture, title and price are still
  // drawn.
  const bool known = state >= kCourseNotBegun && state <= kCourseCanceled;
  if (known) {
    const bool live = state == kCourseLive;
    const bool notBegun = state == kCourseNotBegun;
    const ui::Color stateColour = live ? accentRed() : notBegun ? green() : grey();
    if (bar) bar->setBackgroundColor(stateColour);
    if (live) {
      setTimelineColours(*this, accentRed(), accentRed());
    } else {
      // The timeline is grey for a course not yet begun too, although its bar and status word are
      // green.
      setTimelineColours(*this, grey(), grey());
      if (lowerSegment_) lowerSegment_->setBackgroundColor(grey());
    }
    const char* statusKey = notBegun ? kCountdownKey : live ? kLiveingKey
                                                         : state == kCourseEnded ? kEndKey : kCanceledKey;
    if (status) {
      status->setText(text(statusKey));
      status->setTextColor(stateColour);
    }
    if (clock) {
      clock->setTextColor(stateColour);
      if (!notBegun && !live) clock->setHidden(true);
    }
    if (title) title->setTextColor(live ? accentRed() : ui::Color::blackColor());
    if (count) {
      const char* countKey = notBegun ? kReservationCountKey : live ? kInCountKey : kWatchCountKey;
      // Before the start the number is that of reservations; from the start on it is that of
      // watchers, under a different text for a live course than for a finished one.
      const int64_t number = notBegun ? model.subscribe_number : model.watch_number;
      count->setText(LangUtil::fill(text(countKey), {plat::text::textFromInteger(number)}));
      count->setTextColor(live ? orange() : textGrey());
    }
    if (auto price = lab2()) price->setTextColor(textGrey());
  }
  drawLiveButton(model);
  drawPicture(model, false);
  if (auto length = duration()) {
    length->setText(LangUtil::fill(text(kTimeFormatKey), {"", numberText(model.duration)}));
    length->setHidden(false);
  }
  if (title) title->setText(model.title);
  if (auto price = lab2()) {
    // Prices are held in fen, hundredths of a yuan, so 1250 stands for 12.5 yuan.
    price->setText(LangUtil::fill(text(kMoneyFormatKey), {MoneyMgr::stringConverseMoneyFenToYuan(model.price)}));
  }
  // The clocks start last on purpose. When the start time has already passed, showCountdownTime
  // enables the button and changes courseOpt, and drawLiveButton would undo both if it ran
  // afterwards.
  if (state == kCourseNotBegun) {
    showCountdownTime(model.course_time);
  } else if (state == kCourseLive) {
    showPassTime(model.course_time);
  }
}

void CourseTableViewCell::drawLiveButton(CourseModel& model) {
  using namespace coursecell;
  auto button = btn1();
  if (!button) return;
  const bool ownTeacher = model.isSelf && model.isTeacher;
  auto titled = [&](const char* key, bool disabledToo) {
    button->setTitle(text(key), ui::kControlStateNormal);
    if (disabledToo) button->setTitle(text(key), ui::kControlStateDisabled);
  };
  // Sets fill, enabled state and option together, because a reused button may still be disabled
  // from a teacher's row that was waiting for its start.
  auto look = [&](const ui::Color& fill, int64_t opt) {
    button->setBackgroundColor(fill);
    button->setEnabled(true);
    model.courseOpt = opt;
  };
  // The reservation button: cancel what is held, else reserve.
  auto reservation = [&](int64_t heldOpt, int64_t freeOpt) {
    // Title and option must follow the same test so that they agree. For a viewer who is not a
    // teacher, a held reservation gives the cancel title with option 10, a free one the reserve
    // title with option 9.
    titled(model.isReserved() ? kCancelYuyueKey : kYuyueKey, true);
    look(orange(), model.isReserved() ? heldOpt : freeOpt);
  };
  switch (model.live_status) {
    case kCourseNotBegun:
      if (ownTeacher) {
        // Enabled once the countdown has come to its end.
        titled(kStartCourseKey, false);
        button->setBackgroundColor(grey());
        button->setEnabled(false);
        model.courseOpt = kCourseOptStartCourse;
      } else if (model.isTeacher) {
        reservation(kCourseOptTeacherCancel, kCourseOptTeacherReserve);
      } else {
        reservation(kCourseOptCancel, kCourseOptReserve);
      }
      break;
    case kCourseLive:
      titled(ownTeacher ? kReInKey : kInKey, false);
      // All three cases look alike apart from the teacher's title; the option is what tells the
      // delegate who is entering: 3 for the course's own teacher, 4 for another own row, 5 for the
      // rest.
      look(orange(), ownTeacher ? kCourseOptTeacherReIn : model.isSelf ? kCourseOptOwnIn : kCourseOptIn);
      break;
    case kCourseEnded:
      titled(kPlaybackKey, false);
      look(green(), kCourseOptPlayback);
      break;
    case kCourseCanceled:
      if (ownTeacher) {
        titled(kFeedbackKey, false);
        look(green(), kCourseOptFeedback);
      } else if (model.isSelf) {
        reservation(kCourseOptTeacherCancel, kCourseOptTeacherReserve);
      } else {
        reservation(kCourseOptCancel, kCourseOptReserve);
      }
      break;
    default:
      titled(kEndKey, false);
      return;
  }
  // Title colours are kept per control state. A start button that is waiting is disabled, so white
  // must go to that state; releaseStartButton sets the normal state's colour when it enables the
  // button.
  const bool disabledStart = model.live_status == kCourseNotBegun && ownTeacher;
  button->setTitleColor(ui::Color::whiteColor(), disabledStart ? ui::kControlStateDisabled : ui::kControlStateNormal);
}

void CourseTableViewCell::drawPicture(const CourseModel& model, bool round) {
  auto picture = avatar();
  if (!picture) return;
  const auto placeholder = plat::ui::Image::imageNamed(kPlaceholderImage);
  // A live course's or lesson's picture may already be a whole address
  // below the resource base; only a stored path is made into one.
  const std::string& base = AppServerMgr::sharedInstance().getResUrl();
  if (model.picture.empty()) {
    // Without the cancel, a download begun for the cell's former row could arrive later and
    // replace the placeholder.
    plat::net::cancelCurrentImageLoad(*picture);
    picture->setImage(placeholder);
  } else {
    // The base is tested for being empty first, because an empty text is a prefix of every path
    // and would make each stored path pass for a whole address.
    const bool whole = !base.empty() && plat::text::hasPrefix(model.picture, base);
    plat::net::setImageWithURL(*picture, whole ? model.picture : ImageUtil::getFullPath(model.picture), placeholder);
  }
  // A live course's picture is square rather than round; it stays inside
  // its frame either way (filled unclipped, a wide picture ran under the
  // title, the price and the count beside it).
  picture->layer().setCornerRadius(round ? picture->frame().height() / 2 : 0);
  picture->setClipsToBounds(true);
}

// Draws a lesson as finished whatever its state, and starts no clock: the time label carries the
// one-to-one word instead. Everything updateLive may have changed is set again, since the same
// cell can serve both kinds of row.
void CourseTableViewCell::updateOneToOne(CourseModel& model) {
  using namespace coursecell;
  if (line1()) line1()->setBackgroundColor(grey());
  setTimelineColours(*this, grey(), grey());
  if (lowerSegment_) lowerSegment_->setBackgroundColor(grey());
  if (auto status = livingLab()) {
    status->setText(text(kEndKey));
    status->setTextColor(grey());
  }
  // The length goes into the count line below, so the label over the picture is hidden; updateLive
  // shows it again.
  if (auto length = duration()) length->setHidden(true);
  if (auto title = lab1()) {
    title->setTextColor(ui::Color::blackColor());
    title->setText(model.nickname);
  }
  if (auto price = lab2()) {
    price->setTextColor(textGrey());
    price->setText(LangUtil::fill(text(kMoneyFormatKey), {MoneyMgr::stringConverseMoneyFenToYuan(model.price)}));
  }
  if (auto count = lab3()) {
    count->setTextColor(textGrey());
    count->setText(LangUtil::fill(text(kDurationTimeKey), {numberText(model.duration)}));
  }
  if (auto clock = timeLab()) {
    clock->setHidden(false);
    clock->setTextColor(grey());
    clock->setText(text(kOneToOneKey));
  }
  if (auto button = btn1()) {
    button->setBackgroundColor(ui::Color::clearColor());
    button->setTitleColor(orange(), ui::kControlStateNormal);
    button->setTitleColor(orange(), ui::kControlStateDisabled);
    button->setEnabled(true);
    // Any value other than 0 counts as evaluated and gives option 12; 0 gives option 13.
    const bool evaluated = model.evaluate_status != 0;
    button->setTitle(text(evaluated ? kEvaluateKey : kUnEvaluateKey), ui::kControlStateNormal);
    model.courseOpt = evaluated ? kCourseOptEvaluated : kCourseOptUnEvaluated;
  }
  drawPicture(model, true);
}

// ---- Clocks ----

void CourseTableViewCell::showCountdownTime(double startTime) {
  using namespace coursecell;
  stopCountDownTime();
  startTime_ = startTime;
  // The clock is read once here; after that each tick takes one second off the interval instead of
  // reading it again.
  countdownInterval_ = startTime - plat::Clock::current().unixSeconds();
  if (countdownInterval_ > 0) {
    // shared_from_this needs a cell owned by a shared_ptr, as init returns it. The timer gets only
    // a weak pointer, so it does not keep the cell alive.
    std::weak_ptr<CourseTableViewCell> weak = std::static_pointer_cast<CourseTableViewCell>(shared_from_this());
    countdownTimer_ = plat::Timer(plat::seconds(kClockSeconds), true, [weak] {
      if (auto self = weak.lock()) self->updateCountdownTime();
    });
    // Draws at once instead of a second later. The timer must already be in place: with 0.4
    // seconds left this very call ends the countdown and stops it, whereas a timer started
    // afterwards would keep ticking.
    setTimeFromNow(countdownInterval_);
    return;
  }
  if (auto clock = timeLab()) clock->setText(kZeroClock);
  releaseStartButton();
  // Only a start already reached at drawing time gets this option. When a countdown runs out on
  // screen, the button is released but courseOpt keeps what drawLiveButton chose.
  if (cellModel_) cellModel_->courseOpt = kCourseOptStartPassed;
}

void CourseTableViewCell::updateCountdownTime() { setTimeFromNow(countdownInterval_); }

void CourseTableViewCell::stopCountDownTime() { countdownTimer_.invalidate(); }

void CourseTableViewCell::setTimeFromNow(double secondsLeft) {
  using namespace coursecell;
  auto clock = timeLab();
  if (clock) clock->setHidden(false);
  // Whole hours are compared: 89999 seconds give 24 and show the countdown, 90000 give 25 and show
  // the date.
  const int hours = static_cast<int>(secondsLeft / 3600);
  auto status = livingLab();
  if (hours < kCountdownHours) {
    // The word is written on each tick, not just at the start, because a row can pass from the
    // date to the countdown while it is on screen.
    if (status) status->setText(text(kCountdownKey));
    if (clock) clock->setText(clockText(secondsLeft));
  } else {
    if (status) status->setText(text(kBeginTimeKey));
    // The start is worked out as the present wall time plus the seconds left; the cast turns those
    // fractional seconds into the wall clock's own unit.
    const plat::WallTime start = plat::Clock::current().wallNow() +
                                 std::chrono::duration_cast<plat::WallTime::duration>(plat::seconds(secondsLeft));
    if (clock) clock->setText(TimeUtil::getTimestrWithDate(start, kStartDateFormat));
  }
  // Lowered after drawing, so the text shows the value before the step. From 2.5 seconds the row
  // shows 00:00:02, 00:00:01 and 00:00:00; the interval is then -0.5, which stops the timer and
  // releases the button.
  countdownInterval_ -= 1;
  if (countdownInterval_ < 0) {
    stopCountDownTime();
    releaseStartButton();
  }
}

// Runs for any row whose start arrives. A reservation button is already orange, enabled and white,
// so the change shows only on a teacher's waiting start button. The title text is not touched.
void CourseTableViewCell::releaseStartButton() {
  using namespace coursecell;
  auto button = btn1();
  if (!button) return;
  button->setEnabled(true);
  button->setBackgroundColor(orange());
  button->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
}

void CourseTableViewCell::showPassTime(double startTime) {
  using namespace coursecell;
  stopPassTime();
  std::weak_ptr<CourseTableViewCell> weak = std::static_pointer_cast<CourseTableViewCell>(shared_from_this());
  passTimer_ = plat::Timer(plat::seconds(kClockSeconds), true, [weak] {
    if (auto self = weak.lock()) self->updatePassTime();
  });
  passTime_ = startTime;
  // May be negative when the start lies ahead of the device's clock; the first drawing follows at
  // once, without waiting for a tick.
  passInterval_ = plat::Clock::current().unixSeconds() - startTime;
  setPassTimeFromNow(passInterval_);
}

void CourseTableViewCell::updatePassTime() { setPassTimeFromNow(passInterval_); }

void CourseTableViewCell::stopPassTime() { passTimer_.invalidate(); }

void CourseTableViewCell::setPassTimeFromNow(double secondsPassed) {
  if (auto clock = timeLab()) {
    clock->setHidden(false);
    // A start the device's clock has not reached yet reads as just begun.
    clock->setText(coursecell::clockText(std::max(secondsPassed, 0.0)));
  }
  // The count itself is not clamped, only its text. With a start 3 seconds ahead it begins at -3
  // and reads 00:00:00 until it has climbed past zero, so it then runs in step with the real
  // start.
  passInterval_ += 1;
}

// ---- The button ----

bool CourseTableViewCell::isReserving() const {
  const auto held = reserving_.lock();
  // The first test matters for a cell without a record: two null pointers are equal and would
  // otherwise count as a request under way. A cell since given another record compares unequal, so
  // its button works again.
  return held && held == cellModel_;
}

void CourseTableViewCell::evaluateBtnClick(plat::ui::Control& /*sender*/) {
  // A reservation of this row under way: the press is not taken.
  if (isReserving()) return;
  // A copy of the pointer, so the record stays the same and alive through both calls, even if the
  // listener gives the cell another one.
  const std::shared_ptr<CourseModel> model = cellModel_;
  if (!model) return;
  const bool reservable = model->live_status == kCourseNotBegun || model->live_status == kCourseCanceled;
  const bool ownTeacherRow = model->isSelf && model->isTeacher;
  // The course's own teacher cannot reserve it, so that press goes to the delegate alone.
  if (reservable && !ownTeacherRow) reserve(model);
  if (auto listener = delegate_.lock()) listener->courseBtnClick(model, *this);
}

void CourseTableViewCell::reserve(const std::shared_ptr<CourseModel>& model) {
  // Marked before the request is sent. If an answer came back during the call and the mark were
  // set afterwards, nothing would clear it and the button would stay blocked.
  reserving_ = model;
  std::weak_ptr<CourseTableViewCell> weak = std::static_pointer_cast<CourseTableViewCell>(shared_from_this());
  // The direction is fixed at the press and carried to the answer, so the answer applies what was
  // asked even if the record changes in between.
  const bool cancel = model->subscribe_status != 0;
  // The answer changes the record; the row is drawn again only while this
  // cell still shows it (a reused cell may show another by then).
  auto done = [weak, model, cancel](bool agreed) {
    auto self = weak.lock();
    // Cleared on refusal as well, so the button can be pressed again. The comparison protects a
    // reused cell that has meanwhile sent a request for another record: its mark must stay.
    if (self && self->reserving_.lock() == model) self->reserving_.reset();
    if (!agreed) return;
    // The record is held strongly by the answer and is updated even when the cell is gone. A
    // status of 0 becomes 1, and the redraw then works out the button's title and option afresh
    // and restarts the clock.
    model->subscribe_status = cancel ? 0 : 1;
    if (self && self->cellModel_ == model) self->updateForCommon(model);
  };
  // The content of either answer is ignored; which of the two callbacks runs is all that counts.
  auto agreed = [done](const Json::Value&) { done(true); };
  auto refused = [done](const Json::Value&) { done(false); };
  CourseMgr& manager = CourseMgr::sharedInstance();
  if (cancel) {
    manager.cancelReservationCourse(model->record_id, agreed, refused);
  } else {
    manager.reservationCourse(model->record_id, agreed, refused);
  }
}
