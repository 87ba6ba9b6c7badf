/*
 * Computes the count as held_ plus the time since startedAt_ on the monotonic clock. start opens a
 * stretch and a repeating timer; stop folds the stretch into held_. Ticks only redraw through
 * refresh, so a late one never falsifies the count.
 */
#include "platform/ui/CounterLabel.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/ui/AttributedString.h"

namespace plat::ui {

namespace counterlabel {
constexpr int64_t kRefreshMillis = 10;
}  // namespace counterlabel

CounterLabel::CounterLabel(const Rect& frame) : Label(frame) { refresh(); }

// The timer's callback holds a bare this, so it must not outlive the label.
CounterLabel::~CounterLabel() { timer_.invalidate(); }

std::string CounterLabel::textOf(int64_t millis) {
  if (millis < 0) millis = 0;
  // 83456 ms gives 1 minute, 83 % 60 = 23 seconds and 8345 % 100 = 45 hundredths: "01:23.45".
  // Hundredths are cut off, not rounded.
  const int64_t minutes = millis / 60000;
  const int64_t seconds = (millis / 1000) % 60;
  const int64_t hundredths = (millis / 10) % 100;
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld.%02lld", static_cast<long long>(minutes),
                static_cast<long long>(seconds), static_cast<long long>(hundredths));
  return text;
}

int64_t CounterLabel::currentValue() const {
  if (!startedAt_) return held_;
  const auto running = Clock::current().monotonicNow() - *startedAt_;
  return held_ + std::chrono::duration_cast<std::chrono::milliseconds>(running).count();
}

void CounterLabel::start() {
  if (startedAt_) return;
  startedAt_ = Clock::current().monotonicNow();
  timer_ = Timer(millis(counterlabel::kRefreshMillis), true, [this] { refresh(); });
  refresh();
}

void CounterLabel::stop() {
  if (!startedAt_) return;
  // Must come before startedAt_ is cleared, or currentValue() would leave out the running stretch.
  held_ = currentValue();
  startedAt_.reset();
  timer_.invalidate();
  refresh();
}

void CounterLabel::reset() {
  held_ = 0;
  // Moves the start to now; otherwise the time already run would count again.
  if (startedAt_) startedAt_ = Clock::current().monotonicNow();
  refresh();
}

void CounterLabel::setBoldFont(const Font& f) {
  bold_ = f;
  refresh();
}

void CounterLabel::setRegularFont(const Font& f) {
  regular_ = f;
  refresh();
}

void CounterLabel::refresh() {
  const std::string text = textOf(currentValue());
  // textOf always writes one dot, which goes with the hundredths.
  const size_t dot = text.rfind('.');
  TextAttributes whole;
  whole.font = bold_;
  whole.foregroundColor = textColor();
  TextAttributes part;
  part.font = regular_;
  part.foregroundColor = textColor();
  AttributedString shown(text.substr(0, dot), whole);
  shown.append(AttributedString(text.substr(dot), part));
  setAttributedText(shown);
}

}  // namespace plat::ui
