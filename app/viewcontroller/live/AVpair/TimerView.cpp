/*
 * Runs a lesson clock as a chain of delayed main-loop calls, where each resettimer draws the
 * count, advances it and posts the next call. The labels are built on the first tick, and their
 * absence is what marks that tick as the first. Stopping sets a flag that the following tick
 * reads, so that tick still draws and counts before the chain ends. Reports go through a weakly
 * held delegate and are left out on a teacher's clock.
 */
#include "app/viewcontroller/live/AVpair/TimerView.h"

#include <cstdio>

#include "app/core/LangUtil.h"
#include "app/core/ToolObject.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace timerview {

constexpr const char* kLessonTable = "demvo";
constexpr const char* kTextColor = "FFFEFE";
constexpr const char* kShadowColor = "000000";
constexpr double kLabelHeight = 11;
constexpr double kCaptionTop = 14;
constexpr double kFontSize = 11;
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kReportEvery = 60;

// Results longer than 63 characters are cut, since snprintf keeps room for the terminator.
std::string format(const char* fmt, auto... args) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, fmt, args...);
  return buffer;
}

}  // namespace timerview

TimerView::TimerView() = default;

TimerView::~TimerView() {
  if (next_) plat::MainLoop::main().cancel(next_);
}

void TimerView::initwithframe(const plat::ui::Rect& frame) { setFrame(frame); }

std::shared_ptr<plat::ui::Label> TimerView::makeLabel(double top) const {
  using namespace timerview;
  auto label = plat::ui::make<plat::ui::Label>(plat::ui::Rect(0, top, frame().width(), kLabelHeight));
  label->setFont(plat::ui::Font::systemFontOfSize(kFontSize));
  label->setTextAlignment(plat::ui::TextAlignment::Center);
  label->setTextColor(ToolObject::colorWithHexString(kTextColor).value_or(plat::ui::Color::whiteColor()));
  label->setShadowColor(ToolObject::colorWithHexString(kShadowColor));
  label->setShadowOffset(plat::ui::Size{0, 1});
  return label;
}

void TimerView::resettimer() {
  using namespace timerview;
  // The tick that was pending is now running, so the destructor has nothing to cancel until
  // another is posted.
  next_ = 0;
  if (!labtime) {
    time = 0;
    report();
    stopped = false;
    labtime = makeLabel(0);
    addSubview(labtime);
    labcaption = makeLabel(kCaptionTop);
    labcaption->setText(LangUtil::langForKey(kTimerCaptionKey, kLessonTable));
    addSubview(labcaption);
  }
  labtime->setText(getCDstring(time));
  // The label shows the value before this step: when it reads 00:59, time becomes 60 and the
  // minute's report goes out.
  ++time;
  if (!isteacher) {
    --maxPoint;
    if (time % kReportEvery == 0) report();
  }
  if (stopped) return;
  // The posted call holds the view weakly, so a pending tick does not keep a closed clock alive.
  std::weak_ptr<TimerView> weak = std::static_pointer_cast<TimerView>(shared());
  next_ = plat::MainLoop::main().postDelayed(plat::seconds(1), [weak] {
    if (auto self = weak.lock()) self->resettimer();
  });
}

void TimerView::stop() { stopped = true; }

void TimerView::start() { stopped = false; }

void TimerView::report() {
  if (isteacher) return;
  if (auto owner = delegate.lock()) owner->recordReport();
}

std::string TimerView::getCDstring(int64_t n) {
  using namespace timerview;
  const int64_t d = n / kSecondsPerDay;
  const int64_t s = n % kSecondsPerDay;
  const int h = static_cast<int>(s / 3600);
  const int64_t r = s % 3600;
  const int m = static_cast<int>(r / 60);
  const int c = static_cast<int>(r % 60);
  const std::string seconds = c > 9 ? format("%d", c) : c >= 1 ? format("0%d", c) : std::string("00");
  // Here r is the seconds within the hour, so above 599 means ten minutes or more. For n = 3725, h
  // is 1, r is 125, m is 2 and c is 5, which gives "1:02:05".
  const std::string minutes = r > 599 ? format("%d", m) : r >= 60 ? format("0%d", m) : std::string("00");
  if (n < kSecondsPerDay && s < 3600) return minutes + ":" + seconds;
  if (n < kSecondsPerDay) return format("%d:", h) + minutes + ":" + seconds;
  // From a day on the parts are not padded: 90061 gives "1 1:1:1".
  return format("%lld %d:%d:%d", static_cast<long long>(d), h, m, c);
}
