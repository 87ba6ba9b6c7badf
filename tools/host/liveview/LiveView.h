// LiveView: the phone's screen live in a browser tab, and a person using
// it there with the mouse and the keyboard (`--live-view PORT`).
//
// Its server (LiveViewServer) serves the page (live-view.html, built into
// the program) and one WebSocket per viewer on 127.0.0.1, behind a token
// made at each start. The screen: what the window draws is pictured when
// the view tree says something drawn changed in sight (DrawnChanges: a
// view in the screen's window or the keyboard's, under views that all
// draw; a change elsewhere, a hidden tab's carousel, is passed over), at most at a
// display's rate (60 a second) and leaving the main thread at least as
// long again as the last picture took; a picture equal to the last is not
// sent, so a screen at rest costs nothing. While pictures keep changing,
// or something draws by the clock (a layer animation, an animated picture,
// a movie, a sliding page), it looks again each frame. Pictures go to
// JPEG on the encoder's thread (LiveViewEncoder) and to each viewer
// through its outbox, the newest only. Input from any viewer acts on the
// application as a finger and keys do (LiveViewInput), on the main thread,
// in order (a run of moves only by its last). The speaker's sound goes to
// every page as it plays (16-bit PCM, kept a bounded while); a page whose
// person allowed its microphone and camera stands in for the host's
// microphone file and synthetic camera (LiveViewMedia), one page at a
// time. Owned by the Host; main thread, but for what its threads do.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Clock.h"
#include "platform/TimerSchedule.h"
#include "tools/host/liveview/LiveViewInput.h"

namespace plat {
class AudioInputSource;
}
namespace plat::ui {
class Image;
class View;
class Window;
}  // namespace plat::ui

namespace host {

class LiveViewCamera;
class LiveViewEncoder;
class LiveViewMicrophone;
class LiveViewServer;

// The page, as built into the program.
extern const char* const kLiveViewPage;

class LiveView {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60;
  // How long a picture that shows no change keeps the looks at every frame
  // while something draws by the clock, before they slow to kRestingLook.
  static constexpr int kStillFramesBeforeSlowing = 10;
  static constexpr double kRestingLookSeconds = 0.25;
  // Input events waiting for the main thread at most.
  static constexpr size_t kInputWaiting = 512;
  // For this long after an input acted, what changes is looked at at once
  // rather than at the pace of kFrameSeconds.
  static constexpr double kInputAnswerSeconds = 2 * kFrameSeconds;

  // The window pictured and acted on: the key window unless a test gives
  // another.
  using WindowSource = std::function<plat::ui::Window*()>;
  // The picture of what the screen shows of that window: the window as it
  // draws itself unless the host gives its own (the keyboard's window and
  // the system's banner over it).
  using PictureSource = std::function<std::shared_ptr<plat::ui::Image>(plat::ui::Window&)>;
  explicit LiveView(WindowSource window = {}, PictureSource picture = {});
  ~LiveView();
  LiveView(const LiveView&) = delete;
  LiveView& operator=(const LiveView&) = delete;

  // Listens (127.0.0.1:`port`, 0: a free one); false with `error` set.
  bool start(uint16_t port, std::string* error);
  // The page's address, token and all.
  std::string address() const;
  uint16_t port() const;
  // From the application's first window on: pictures the screen for the
  // viewers and takes their input, sound, microphone and camera.
  // `beforeAction` runs before an input touches or types.
  void attach(std::function<void()> beforeAction = {});
  // Closes the viewers and gives the microphone, the speaker and the camera
  // back. Also on destruction.
  void stop();
  // Something the picture source draws over the window changed, which the
  // window's views do not tell of: the screen is looked at again (main
  // thread).
  void redraw();

  // Whether a page's camera is the application's now (the synthetic
  // camera takes no pictures meanwhile).
  bool cameraIsLive() const { return cameraOwner_.load() != 0; }
  size_t viewers() const;

  // What the bench and the tests watch: a picture ready to send (its
  // number, when the change that made it was first told, when its picture
  // was handed to the encoder, when its bytes were ready; the encoder's
  // thread), and an input event acted on (when its message was read; the
  // main thread).
  struct PictureTiming {
    plat::MonoTime changed{};
    plat::MonoTime handed{};
    plat::MonoTime ready{};
    size_t bytes = 0;
  };
  void setPictureReady(std::function<void(uint32_t number, const PictureTiming&)> hook);
  void setInputActed(std::function<void(const LiveViewEvent&, plat::MonoTime received, bool acted)> hook);
  // Pictures made (different from the one before) and looks taken.
  uint32_t picturesMade() const { return pictureNumber_; }
  uint64_t looksTaken() const { return looks_; }
  // Whether a look is due: a change was heard, or a new picture was made
  // and the next frame is looked at too (main thread). None due and the
  // drawn changes armed: the live view is at rest.
  bool lookDue() const { return lookTimer_ != 0; }

 private:
  struct Queued {
    uint64_t viewer = 0;
    LiveViewEvent event;
    plat::MonoTime received{};
  };

  // Viewer threads.
  void joined(uint64_t viewer);
  void message(uint64_t viewer, std::string&& payload, bool text);
  void left(uint64_t viewer);
  void claimMedia(uint64_t viewer, bool microphone, bool on);
  void tellMedia(uint64_t viewer);
  // Main thread: a change told (true when heard), whether it can show.
  bool changed(const plat::ui::View* view);
  bool inSight(const plat::ui::View* view) const;
  void schedule(double delaySeconds);
  void look();
  void drainInput();
  bool movesByTheClock(plat::ui::Window& window) const;
  std::string statusNotice() const;
  std::string helloNotice(uint64_t viewer) const;

  WindowSource window_;
  PictureSource picture_;
  // Shared with the audio and camera threads' hooks, which may still be
  // running one call as the live view stops.
  std::shared_ptr<LiveViewServer> server_;
  std::unique_ptr<LiveViewEncoder> encoder_;
  std::unique_ptr<LiveViewInput> input_;
  std::shared_ptr<LiveViewMicrophone> microphone_;
  std::shared_ptr<LiveViewCamera> camera_;
  std::shared_ptr<plat::AudioInputSource> recorderInput_;  // the recorders' own, given back at the end
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool attached_ = false;

  // The looks (main thread).
  plat::TimerId lookTimer_ = 0;
  plat::MonoTime lookDue_{};
  // When an input last acted (main thread).
  plat::MonoTime inputActedAt_{std::chrono::hours(-1)};
  std::shared_ptr<const plat::ui::Image> last_;
  std::atomic<uint32_t> pictureNumber_{0};
  uint64_t looks_ = 0;
  int stillFrames_ = 0;
  double lastLookSeconds_ = 0;
  plat::MonoTime lastLookEnd_{};
  plat::MonoTime changedAt_{};
  bool changeWaiting_ = false;
  std::string status_;
  std::atomic<bool> lookAgain_{false};  // a viewer came: a look even without a change

  // What went to the encoder, and the newest picture message for viewers
  // who come later (any thread).
  mutable std::mutex framesMutex_;
  std::shared_ptr<const std::string> newest_;
  uint32_t newestNumber_ = 0;
  std::function<void(uint32_t, const PictureTiming&)> pictureReady_;
  // When the change behind each picture on its way was first told (the
  // last few).
  std::deque<std::pair<uint32_t, plat::MonoTime>> changedTimes_;
  std::function<void(const LiveViewEvent&, plat::MonoTime, bool)> inputActed_;

  // Input waiting for the main thread.
  std::mutex inputMutex_;
  std::deque<Queued> inputQueue_;
  bool drainPosted_ = false;
  bool draining_ = false;

  // The media a page holds, and what the running cameras take.
  std::atomic<uint64_t> microphoneOwner_{0};
  std::atomic<uint64_t> cameraOwner_{0};
  std::atomic<int> cameraWidth_{0};
  std::atomic<int> cameraHeight_{0};
  std::atomic<bool> shootPosted_{false};
};

}  // namespace host
