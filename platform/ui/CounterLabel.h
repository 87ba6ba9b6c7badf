// CounterLabel: a label that counts milliseconds on the process clock
// (plat::Clock, so tests move it by hand): start counts on from the value
// it holds, stop keeps the value, reset returns it to 0 (a running count
// goes on from 0). While it runs, a 10 ms main-loop timer writes the value
// as "mm:ss" in the bold font followed by ".cc" (hundredths) in the
// regular font; `font` is the one of a label that shows no count. Main
// thread.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace plat::ui {

class CounterLabel : public Label {
 public:
  explicit CounterLabel(const Rect& frame = Rect());
  ~CounterLabel() override;

  void start();
  void stop();
  void reset();
  // The milliseconds counted, the running stretch included.
  int64_t currentValue() const;
  bool isRunning() const { return startedAt_.has_value(); }

  const Font& boldFont() const { return bold_; }
  void setBoldFont(const Font& f);
  const Font& regularFont() const { return regular_; }
  void setRegularFont(const Font& f);

  // "mm:ss.cc" of a count (minutes beyond 99 keep counting).
  static std::string textOf(int64_t millis);

 private:
  void refresh();

  Font bold_ = Font::boldSystemFontOfSize(17);
  Font regular_ = Font::systemFontOfSize(17);
  int64_t held_ = 0;  // counted before the running stretch
  std::optional<MonoTime> startedAt_;
  Timer timer_;
};

}  // namespace plat::ui
