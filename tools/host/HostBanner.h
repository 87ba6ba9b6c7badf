// HostBanner: the phone's own banner at the top of its screen, as the
// system shows an incoming text ("SMS: your code is 123456") for
// kSeconds, over whatever the application shows; a newer text takes its
// place. It is the system's, not the application's: no view of its
// windows, touches pass it by, the host draws it over the windows in
// every picture of the screen (hostsnapshots::screenPicture, the live
// view's pictures too), and `look` tells its text apart from the
// screen's. Process-wide; main thread; its time on plat::Clock.
#pragma once

#include <functional>
#include <string>

#include "platform/TimerSchedule.h"
#include "platform/ui/Geometry.h"

namespace plat::ui {
class GraphicsContext;
}

namespace host {

class HostBanner {
 public:
  static constexpr double kSeconds = 5;
  // Where it lies, in window points: below the status bar, across the
  // screen but for a margin, one line high.
  static constexpr double kMargin = 8;
  static constexpr double kTop = 24;
  static constexpr double kHeight = 50;

  static HostBanner& shared();

  // Shows `text` from now for kSeconds.
  void show(const std::string& text);
  // What it shows; "" when nothing.
  const std::string& text() const { return text_; }
  // Its rectangle on a screen of `width` points.
  static plat::ui::Rect frameOn(double width);
  // Draws it, when it shows, over a picture of a screen of `size` points.
  void drawOver(plat::ui::GraphicsContext& context, plat::ui::Size size) const;
  // Told whenever it comes or goes.
  void setChanged(std::function<void()> changed) { changed_ = std::move(changed); }

  void resetForTesting();

 private:
  HostBanner() = default;
  std::string text_;
  plat::TimerId timer_ = 0;
  std::function<void()> changed_;
};

}  // namespace host
