// avEnvironmentalController: what the lesson screen does with the AV kit
// once the lesson has begun: the own preview (and after a restart the video
// container), the camera after every room entry, the partner's picture,
// microphone, speaker and audio data, the teacher's 60 s silence check, the
// restart of the whole AV session after a return from the background, and
// the lesson's texts to its IM group. Its video methods and room-entry
// handler serve from the waiting phase on.
//
// Main thread, except the audio data callbacks, which come on a thread of
// the AV kit's audio engine: they read the container's display flag through
// an atomic copy (kept by the main thread) and count in atomics, and hand
// the audio hook to the main thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "app/viewcontroller/live/AVpair/WatingRoomViewController.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXAudioCtrl.h"
#include "platform/ui/Geometry.h"

class avEnvironmentalController : public WatingRoomViewController, public HVXAudioDataDelegate {
 public:
  // The type-5 frames counted before the audio hook runs once more.
  static constexpr int kAudioFramesPerHook = 150;
  // Seconds after a room entry by which the teacher's device must have
  // heard the partner.
  static constexpr double kAudioCheckSeconds = 60;

  // ---- Overrides of the waiting room ----
  void loadview() override;
  void contextstartcomplete() override;
  void contextstartfail() override;
  void startPreview() override;
  void OnLocalVideoPreview(const std::shared_ptr<HVXVideoFrame>& frame) override;
  void OnVideoPreview(const std::shared_ptr<HVXVideoFrame>& frame) override;
  void OnEnterRoomComplete(int result) override;
  void OnExitRoomComplete(int result) override;
  void OnEndpointsUpdateInfo(int eventId, const std::vector<std::shared_ptr<HVXEndpointImpl>>& endpoints) override;

  // ---- Audio data (audio engine thread) ----
  std::optional<int64_t> audioDataComes(const std::shared_ptr<HVXAudioFrame>& frame, int64_t type) override;
  std::optional<int64_t> audioDataShouInput(const std::shared_ptr<HVXAudioFrame>& frame, int64_t type) override;

  // ---- Operations for the lesson screens ----
  void lookother();
  void stopvideo();
  void restarHVXitem();
  void selectcammer(int cameraIndex);
  void sendtoIM(const std::string& text);
  void opencamer();
  void initAVGLBase();
  void openvoice();
  void updateRender();
  void startcontext();
  void createroom();
  void delayCheckAudioData();
  void btncloserelease();

  // ---- Hooks of the lesson screens ----
  virtual void exit() {}
  virtual void qaAudioframeAction() {}
  virtual void hvxframeAction() {}
  virtual void sendTextSucess(const std::string& text) { (void)text; }
  // The lesson's end (the lesson room's).
  virtual void dofinshavpair() {}

  // Keeps the audio thread's copy of the container's display flag.
  void noteDisplay();

  // ---- State ----
  std::string selfstatus;
  std::string otherstatus;
  bool contextstart = false;
  bool ispant = false;
  bool othersizeopencammer = false;
  bool frontcammer = false;
  bool restar = false;
  bool beautyOpen = false;
  plat::ui::Rect imageframe;
  size_t UIlay = 0;
  std::atomic<int> timeii{0};
  std::atomic<bool> isGetAudioData{false};
  std::atomic<bool> displayingForAudio{false};
  std::shared_ptr<plat::ui::View> bgview;
  std::shared_ptr<plat::ui::ImageView> Myimage;
  std::shared_ptr<plat::ui::View> hiddenview;
  std::shared_ptr<plat::ui::Button> btnclosecammer;
  std::shared_ptr<plat::ui::Button> btnchance;
  std::shared_ptr<plat::ui::Button> btnclose;
  std::shared_ptr<plat::ui::Button> btnaddvip;

 protected:
  std::shared_ptr<HVXAudioDataDelegate> audioDelegate();
  void tearDown();
  bool cameraDenied() const;
};
