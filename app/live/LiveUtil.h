// LiveUtil: opens live courses from other screens. Loading a course's live
// information and the rooms come with the live-room screens; until then a
// request to open a course is kept (requestedCourses) and opens nothing.
// Process-wide; main thread.
#pragma once

#include <string>
#include <vector>

namespace plat::ui {
class ViewController;
}

class LiveUtil {
 public:
  static LiveUtil& sharedInstance();

  void onCourseClickWithCourseID(const std::string& courseId, plat::ui::ViewController& vc,
                                 bool isPush);

  const std::vector<std::string>& requestedCourses() const { return requested_; }
  void resetForTesting() { requested_.clear(); }

 private:
  std::vector<std::string> requested_;
};
