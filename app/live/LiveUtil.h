// LiveUtil: opens a live course from other screens: refused with a toast
// while the device is busy with a lesson or a broadcast. The live-class
// screens are not built yet, so a course that may be opened opens nothing;
// the courses asked for are kept, in order. A course's live page opens the
// course presented from the screen, or pushed on it. It also picks the
// praise pictures that float over a praised post. Process-wide; main
// thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace plat::ui {
class Image;
class ViewController;
}

class LiveUtil {
 public:
  static LiveUtil& sharedInstance();
  void onCourseClickWithCourseID(const std::string& courseId, plat::ui::ViewController* vc, bool isPush);
  // The course opened presented (not pushed) from `vc`.
  void presentLivePageWithVc(plat::ui::ViewController* vc, const std::string& courseId);
  // The course's live room pushed on `vc`.
  void pushLivePageWithVc(plat::ui::ViewController* vc, const std::string& courseId);
  // The not-enough-coins toast.
  void showNotSufficientFundsAlert();

  // One of the praise pictures "praise_1" to "praise_26", at random.
  static std::shared_ptr<const plat::ui::Image> getGiftImage();
  // The pictures' names, "praise_" followed by 1 to kGiftImageCount.
  static constexpr int kGiftImageCount = 26;
  static constexpr const char* kGiftImagePrefix = "praise_";
  const std::vector<std::string>& requestedCourses() const { return requested_; }
  // The last course asked for; empty when none was.
  std::string lastCourseId() const { return requested_.empty() ? std::string() : requested_.back(); }
  void resetForTesting() { requested_.clear(); }

 private:
  std::vector<std::string> requested_;
};
