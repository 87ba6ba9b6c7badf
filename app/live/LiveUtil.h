// LiveUtil: the one entry through which every screen opens a live course by
// its id. It fetches the course and, by who the user is (its teacher or a
// viewer), its state and the viewer's money and super-student standing,
// opens the teacher's broadcast room, the viewer's room, the end page or
// the playback, or shows the unpaid-bill and super-student alerts (and
// enters again once the user became a super student). It also carries the
// small operations of the live screens: the screen on top, the rooms' chat
// shortcuts, the not-enough-coins toast, the preview size, a recording's
// video address and the praise animations. Process-wide; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/BQCustomAlertView.h"
#include "platform/ui/Geometry.h"

class LiveModel;
namespace plat::ui {
class Image;
class View;
class ViewController;
}  // namespace plat::ui

// The alerts' tags.
inline constexpr int64_t kLiveAlertUnpaid = 100001;
inline constexpr int64_t kLiveAlertSuperStudentLive = 100003;
inline constexpr int64_t kLiveAlertSuperStudentPlayback = 100004;

class LiveUtil : public BQCustomAlertViewDelegate, public std::enable_shared_from_this<LiveUtil> {
 public:
  static LiveUtil& sharedInstance();

  // ---- The entry ----
  void presentLivePageWithVc(plat::ui::ViewController* vc, const std::string& courseId);
  void pushLivePageWithVc(plat::ui::ViewController* vc, const std::string& courseId);
  void goLivePageWithVc(plat::ui::ViewController* vc, const std::string& courseId, bool isPush);
  // Refused with a toast while a lesson, a live room or a playback is
  // open; else the course is fetched and the page chosen. The screen is
  // held weakly while the course comes.
  void onCourseClickWithCourseID(const std::string& courseId, plat::ui::ViewController* vc, bool isPush);

  using Course = std::shared_ptr<LiveModel>;
  void liveOwnerEnterLiveModel(const Course& model, plat::ui::ViewController* vc, bool isPush);
  void checkWatchLiveAlert(const Course& model, plat::ui::ViewController* vc, bool isPush);
  void watchLive(const Course& model, plat::ui::ViewController* vc, bool isPush);
  void goLivePlayback(const Course& model, plat::ui::ViewController* vc, bool isPush);
  void presentLivePlayBackWithVc(plat::ui::ViewController* vc, const Course& model);
  void goLiveEndView(const Course& model, plat::ui::ViewController* vc, bool isPush);
  void checkWatchBackPlayAlert(const Course& model, plat::ui::ViewController* vc, bool isPush);
  void payToWatchPlayBack(const Course& model, plat::ui::ViewController* vc, bool isPush);
  void goWatchPlayBack(const Course& model, plat::ui::ViewController* vc, bool isPush);
  // Only the done button of the three alerts acts.
  void clickedButtonAtIndexView(BQCustomAlertView& alert, int64_t buttonIndex) override;
  void reGoLive(const std::string& courseId);

  // ---- Small operations ----
  void showNotSufficientFundsAlert();
  // The first address of the text on the video service ("<base>/<item>
  // .f0.mp4", the base a build setting); none for none.
  static std::optional<std::string> getLivePlayBackUrl(const std::optional<std::string>& playbackUrl);
  void goChatWithVc(plat::ui::ViewController* vc, const std::string& uid, int32_t fromType);
  void goChatSessionList(plat::ui::ViewController* vc);
  std::shared_ptr<plat::ui::ViewController> getPresentedViewController() const;
  std::shared_ptr<plat::ui::ViewController> getCurrentVC() const;
  plat::ui::Size getPreviewSize() const;

  // One of the praise pictures "praise_1" to "praise_26", at random.
  static std::shared_ptr<const plat::ui::Image> getGiftImage();
  static constexpr int kGiftImageCount = 26;
  static constexpr const char* kGiftImagePrefix = "praise_";
  // A praise falling through the container, and one rising from a point.
  static void showPraiseWithViewBox(plat::ui::View& viewBox);
  static void showPraiseWithViewBox(plat::ui::View& viewBox, plat::ui::Point startPoint);
  // The integer with a random sign.
  static int64_t getJJ(int64_t value);

  bool tmpIsPush() const { return tmpIsPush_; }
  // The courses that passed the busy check, in order.
  const std::vector<std::string>& requestedCourses() const { return requested_; }
  std::string lastCourseId() const { return requested_.empty() ? std::string() : requested_.back(); }
  void resetForTesting() {
    requested_.clear();
    tmpIsPush_ = false;
  }

 private:
  void showAlert(int64_t tag, const std::string& message, const std::string& done, const Course& model);

  bool tmpIsPush_ = false;
  std::vector<std::string> requested_;
};
