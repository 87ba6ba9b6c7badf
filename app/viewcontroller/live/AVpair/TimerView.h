// TimerView: the lesson clock under the caption "call time". It counts the
// lesson's seconds one tick a second on the main loop and, on a student's
// device, asks its delegate to report the lesson when it starts and then
// every 60 counted seconds (the owner sends that report to the server).
// The owner creates it, sets the delegate and the lesson's length, starts
// it with one `resettimer` and stops it when the lesson closes. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/MainLoop.h"
#include "platform/ui/View.h"

namespace plat::ui {
class Label;
}

// The caption's key in the lesson text table.
inline constexpr const char* kTimerCaptionKey = "call time";

class timerviewdelegate {
 public:
  virtual ~timerviewdelegate() = default;
  // Optional: a delegate without it lets the clock count silently.
  virtual void recordReport() {}
};

class TimerView : public plat::ui::View {
 public:
  TimerView();
  ~TimerView() override;

  void initwithframe(const plat::ui::Rect& frame);
  // One tick: shows the count, counts, reports on a student's minute and
  // schedules the next tick a second later unless stopped. The first call
  // starts the clock at 0 and reports.
  void resettimer();
  // No tick is scheduled after the one already due.
  void stop();
  // Clears the stop flag; schedules nothing.
  void start();
  // Asks the delegate to report; never on a teacher's clock.
  void report();
  // The clock text of `seconds`: "mm:ss", "h:mm:ss", or "d h:m:s" from a
  // day on.
  static std::string getCDstring(int64_t seconds);

  std::weak_ptr<timerviewdelegate> delegate;
  int64_t time = 0;
  int64_t maxPoint = 0;
  bool isteacher = false;
  std::string strrecord_id;
  bool stopped = false;
  std::shared_ptr<plat::ui::Label> labtime;
  std::shared_ptr<plat::ui::Label> labcaption;

 private:
  std::shared_ptr<plat::ui::Label> makeLabel(double top) const;
  plat::TimerId next_ = 0;
};
