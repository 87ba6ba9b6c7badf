/*
 * Runs delayed and repeating work by timing it on the global work queue and then handing the block
 * to the main loop. The repeating timer is a chain: scheduleInterval queues one firing,
 * fireInterval posts the block and queues the next, and both share a TimerSource whose atomic flag
 * ends the chain. The text operations turn millisecond timestamps into seconds first, and the
 * relative texts measure them against the server time from LoginMgr.
 */
#include "app/core/TimeUtil.h"

#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/core/LangUtil.h"
#include "platform/DateFormat.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/WorkQueue.h"

namespace {

constexpr const char* kTableRelativeTime = "varsk";
constexpr const char* kKeyJust = "just";
constexpr const char* kKeyMinutesAgo = "%.0f minutes ago";
constexpr const char* kKeyHoursAgo = "%.0f hours ago";
constexpr const char* kFormatDay = "yyyyMMdd";
constexpr const char* kFormatTime = "HH:mm";
constexpr const char* kFormatDayTime = "MM-dd HH:mm";

plat::WallTime dateFromSeconds(double seconds) {
  return plat::WallTime(std::chrono::duration_cast<plat::WallTime::duration>(
      std::chrono::duration<double>(seconds)));
}

double secondsOfTimestamp(const std::string& milliseconds) {
  return plat::text::doubleValue(milliseconds) / 1000;
}

void fireInterval(const std::shared_ptr<TimeUtil::TimerSource>& timer,
                  const std::function<void()>& block, plat::MonoTime start, int64_t firing);

// With `firing` 0 the due time is `start` itself, so the first run comes at once. Firing 3 is due
// 3 seconds after `start` even if firing 2 ran late, so delays do not add up.
void scheduleInterval(std::shared_ptr<TimeUtil::TimerSource> timer, std::function<void()> block,
                      plat::MonoTime start, int64_t firing) {
  // The due time is absolute: reading the clock again to turn it into a
  // delay would push every firing late by however long this call waited.
  const plat::MonoTime due = start + std::chrono::seconds(firing);
  plat::WorkQueue::global().at(due, [timer, block, start, firing] {
    fireInterval(timer, block, start, firing);
  });
}

void fireInterval(const std::shared_ptr<TimeUtil::TimerSource>& timer,
                  const std::function<void()>& block, plat::MonoTime start, int64_t firing) {
  // Returning here queues no further firing, which ends the chain and drops its hold on the timer
  // and the block.
  if (timer->isCancelled()) return;
  plat::postToMain([timer, block] {
    // The flag is read again because the timer may be cancelled between the post and the moment
    // the main loop gets to it.
    if (!timer->isCancelled()) block();
  });
  // The next firing does not wait for the posted block, so a busy main loop can collect several
  // runs.
  scheduleInterval(timer, block, start, firing + 1);
}

}  // namespace

TimeUtil& TimeUtil::sharedInstance() {
  static TimeUtil* instance = new TimeUtil();
  return *instance;
}

void TimeUtil::delayCall(float seconds, std::function<void()> block) {
  if (!block) return;
  const float nanos = seconds * 1000000000.0f;
  // Zero, negative and NaN delays all fail the comparison and become 0.
  const plat::Duration delay(nanos > 0 ? static_cast<int64_t>(nanos) : 0);
  plat::WorkQueue::global().after(delay, [block = std::move(block)] { plat::postToMain(block); });
}

std::shared_ptr<TimeUtil::TimerSource> TimeUtil::interval(double /*seconds*/,
                                                          std::function<void()> block) {
  auto timer = std::make_shared<TimerSource>();
  // An empty block still yields a non-null handle, but nothing is scheduled. Otherwise the queued
  // work holds the timer too, so dropping the handle does not stop it; only cancleTimer does.
  if (!block) return timer;
  scheduleInterval(timer, std::move(block), plat::Clock::current().monotonicNow(), 0);
  return timer;
}

void TimeUtil::cancleTimer(const std::shared_ptr<TimerSource>& timer) {
  if (timer) timer->cancelled_.store(true);
}

plat::DateComponents TimeUtil::getDateInfoByTimestamp(double milliseconds) {
  return plat::Calendar::current().components(plat::Calendar::kYearToSecond,
                                              dateFromSeconds(milliseconds / 1000));
}

std::string TimeUtil::getTimestrWithDate(plat::WallTime date, const std::string& format) {
  return plat::DateFormatter(format).stringFromDate(date);
}

std::string TimeUtil::getTimestrWithTimestamp(const std::string& milliseconds,
                                              const std::string& format) {
  return getTimestrWithDate(dateFromSeconds(secondsOfTimestamp(milliseconds)), format);
}

std::string TimeUtil::getTimestamptrWithTimes(const std::string& text, const std::string& format) {
  auto date = plat::DateFormatter(format).dateFromString(text);
  const double seconds =
      date ? std::chrono::duration<double>(date->time_since_epoch()).count() : 0;
  // The literal "000" stands in for the milliseconds: 1500000000 seconds gives "1500000000000".
  return plat::text::format("%0.f000", seconds);
}

std::string TimeUtil::getMyDateTimestamp(const std::string& milliseconds) {
  const plat::WallTime now = dateFromSeconds(LoginMgr::sharedInstance().getServerTime());
  const plat::WallTime then = dateFromSeconds(secondsOfTimestamp(milliseconds));
  // Calendar days are compared, not a 24-hour span: at 00:10, a timestamp from 23:50 the evening
  // before already shows its date.
  const bool sameDay = getTimestrWithDate(now, kFormatDay) == getTimestrWithDate(then, kFormatDay);
  return getTimestrWithDate(then, sameDay ? kFormatTime : kFormatDayTime);
}

std::string TimeUtil::getDateStr1ByTimestamp(const std::string& milliseconds) {
  const double ago = LoginMgr::sharedInstance().getServerTime() - secondsOfTimestamp(milliseconds);
  const double minutes = std::floor(ago / 60);
  // 239 seconds floors to 3 minutes and still reads as "just"; 240 gives 4 minutes. A timestamp
  // ahead of the server clock is negative here and lands in this case too.
  if (minutes <= 3) return LangUtil::langForKey(kKeyJust, kTableRelativeTime);
  if (minutes < 60) {
    return LangUtil::fillNumber(LangUtil::langForKey(kKeyMinutesAgo, kTableRelativeTime), minutes);
  }
  const double hours = std::floor(ago / 3600);
  // Hours are floored, so 21599 seconds counts as 5 hours, while 21600 gives 6 and falls through
  // to the clock or date text.
  if (hours <= 5) return LangUtil::fillNumber(LangUtil::langForKey(kKeyHoursAgo, kTableRelativeTime), hours);
  return getMyDateTimestamp(milliseconds);
}
