// LiveUtil: opens a live course from other screens: refused with a toast
// while the device is busy with a lesson or a broadcast. The live-class
// screens are not built yet, so a course that may be opened opens nothing;
// the last course asked for is kept. Process-wide; main thread.
#pragma once

#include <string>

namespace plat::ui {
class ViewController;
}

class LiveUtil {
 public:
  static LiveUtil& sharedInstance();
  void onCourseClickWithCourseID(const std::string& courseId, plat::ui::ViewController* vc, bool isPush);
  const std::string& lastCourseId() const { return lastCourseId_; }
  void resetForTesting() { lastCourseId_.clear(); }

 private:
  std::string lastCourseId_;
};
