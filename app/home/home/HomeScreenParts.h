// HomeScreenParts: what the two home screens (the paged home tab and the
// single-table home) share: a teacher's online switch and its report, the
// red tip that slides out under the navigation bar, the floating publish
// button that slides away while a list scrolls towards its end, and the
// publishing flows (the chooser, the live-course publish screen, the
// camera and the publish screen pushed onto it). Each screen keeps its own
// views and state and calls these with them. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/CameraCaptureController.h"
#include "platform/ui/Image.h"

class BaseViewController;
class BQDynamicModel;
class BQPublishView;
namespace plat::ui {
class Button;
class ScrollView;
class TableView;
class View;
}  // namespace plat::ui

class HomeScreenParts {
 public:
  // Runs its block once: when asked, or at the latest when the last block
  // holding it is let go of (a request that ends without calling either of
  // its blocks), on the main thread.
  class ReleaseOnce {
   public:
    explicit ReleaseOnce(std::function<void()> release) : release_(std::move(release)) {}
    ~ReleaseOnce();
    ReleaseOnce(const ReleaseOnce&) = delete;
    ReleaseOnce& operator=(const ReleaseOnce&) = delete;
    void run();

   private:
    std::function<void()> release_;
  };

  // The publish button's spring animation, and how far it slides away.
  static constexpr double kSpringSeconds = 0.5;
  static constexpr double kPublishSlide = 100;
  // A tip's slide in and out, and its wait between.
  static constexpr double kTipSlideSeconds = 0.5;
  static constexpr double kTipShownSeconds = 2;
  static constexpr double kTipHeight = 35;
  // The camera's picture is reduced to this many kilobytes and this width.
  static constexpr int64_t kPictureMaxKb = 400;
  static constexpr float kPictureMaxWidth = 750;

  // The online switch ("online", "offline" when selected), hidden, set as
  // the screen's right navigation item; a tap runs `action`.
  static std::shared_ptr<plat::ui::Button> makeOnlineSwitch(BaseViewController& screen,
                                                            std::function<void()> action);
  // Flips the switch (selected: offline), disables it and reports the new
  // state; any answer enables it again and shows the "onetooneOff" or
  // "onetooneOn" text through `tip`, a failure shows its text as a toast
  // and enables it. An answer that runs no block still enables it.
  static void flipOnlineSwitch(const std::shared_ptr<plat::ui::Button>& onlineSwitch,
                               std::function<void(const std::string&)> tip);
  // Observes, for `observer`, the sign-in ("10001"), the notices that
  // make the user a teacher again or anew, and the one that ends it.
  static void observeTeacherNotices(const void* observer, std::function<void()> signedIn,
                                    std::function<void()> becameTeacher, std::function<void()> teacherCancelled);
  // The red 35-point tip: under the navigation background view, slides
  // to the screen's content top, stays 2 s, slides back and goes.
  static void showTip(BaseViewController& screen, const std::string& text);

  // The floating "release_z" button at the view's lower right; its
  // resting top goes to `restingTop`.
  static std::shared_ptr<plat::ui::Button> makePublishButton(plat::ui::View& view, double& restingTop,
                                                             std::function<void()> action);
  // The button's top, by the spring animation's end state.
  static void movePublishButton(plat::ui::Button* button, double top);
  // A list scrolled: in the middle of the list the button rests, or slides
  // 100 points down while the list moves towards its end; `lastOffset`
  // then holds the list's offset.
  static void followListScroll(plat::ui::Button* button, double restingTop, const plat::ui::ScrollView& list,
                               double& lastOffset);

  // The publish chooser for the button (teacher items shown): a post
  // runs `photo`; a live course asks for the camera and microphone, then
  // runs `live`, as does any other choice.
  static std::shared_ptr<BQPublishView> openPublishChooser(const std::shared_ptr<plat::ui::Button>& button,
                                                           std::function<void()> photo,
                                                           std::function<void()> live);
  // The live-course publish screen in a navigation screen, presented;
  // then "CHECK_NET_SPEED".
  static void presentLivePublish(BaseViewController& screen, const std::shared_ptr<plat::ui::TableView>& table,
                                 const std::shared_ptr<BQDynamicModel>& model);
  // Asks for the camera and microphone and presents the camera component.
  static void presentCamera(BaseViewController& screen,
                            const std::shared_ptr<plat::ui::CameraCaptureControllerDelegate>& delegate);
  // The publish screen for a taken picture (reduced) or a recorded video,
  // pushed onto the camera component.
  static void pushPicturePublish(plat::ui::CameraCaptureController& camera, const plat::ui::Image::Ptr& picture,
                                 const std::shared_ptr<plat::ui::TableView>& table,
                                 const std::shared_ptr<BQDynamicModel>& model);
  static void pushVideoPublish(plat::ui::CameraCaptureController& camera, const std::string& path,
                               const std::shared_ptr<plat::ui::TableView>& table,
                               const std::shared_ptr<BQDynamicModel>& model);
  // The first frame of the video file at `path`, upright; null when the
  // file yields none.
  static plat::ui::Image::Ptr videoFrame(const std::string& path);
};
