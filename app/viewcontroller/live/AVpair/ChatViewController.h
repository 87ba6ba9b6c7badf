// ChatViewController: the screen of a one-to-one lesson on both devices,
// from the call to the finish (the waiting room first, then the lesson
// room). Here: room entry; the watchdogs on the partner's sound (6 s of
// silence shows the away tip and starts a 60 s countdown to a forced end)
// and picture; the application's background, foreground and phone calls;
// every way a lesson ends, the one stop request and its figures, closing
// the AV room, and the hand-over to the student's finish page or the
// teacher's finish card. Also the room's views: whiteboard mode (the video
// shrinks into the small window and the whiteboard fills the room), the
// pictures when either camera opens or closes, dragging the small window,
// the item list, folding the controls, the keyboard and the share card.
// The student is the side that called (`isTeacher` NO). Main thread.
#pragma once

#include <memory>
#include <string>

#include "app/viewcontroller/live/AVpair/avPairUIViewController.h"
#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"

// The seconds of the watchdogs and countdowns.
inline constexpr double kPartnerSilenceSeconds = 6;
inline constexpr double kPictureWatchSeconds = 6;
inline constexpr int kEntryCountdown = 15;
inline constexpr int kAwayCountdown = 60;
inline constexpr double kAwayTipSeconds = 60;
inline constexpr double kForcedEndDelay = 2;
inline constexpr const char* kStopApi = "/singlelive/record/stop";
inline constexpr const char* kLearnTimeMsgType = "5502";
// Notifications of the whiteboard screen.
inline constexpr const char* kNotificationDoHangUp = "DOHANGUP";
inline constexpr const char* kNotificationDoVideo = "DOVIDEO";
inline constexpr const char* kNotificationDoBrush = "DOBRUSH";
inline constexpr const char* kNotificationWbBegin = "WBBEGIN";
inline constexpr const char* kNotificationShareTc = "SHARETC";
inline constexpr const char* kNotificationShowToolbar = "SHOWTOOLBAR";
inline constexpr const char* kNotificationCloseToolbar = "CLOSETOOLBAR";

class ChatViewController : public avPairUIViewController {
 public:
  ChatViewController();
  ~ChatViewController() override;

  bool needStatusBar() override { return false; }
  void viewDidLoad() override;

  // ---- Room entry ----
  void loadview() override;
  void IntoRoom() override;
  void contextstartcomplete() override;
  void contextstartfail() override;
  void openbehindcam();

  // ---- Presence ----
  void qaAudioframeAction() override;
  void hvxframeAction() override;
  void hostDiscoonect();
  void leaveandcd();
  void leave();
  void content();

  // ---- Application state ----
  void didEnterBackground();
  void WillEnterForeground();
  void becomeActive();
  void systemCallStatus();

  // ---- Ending ----
  void hungup() override;
  void finshAVPair();
  void dofinshavpair() override;
  void recieveMessage(const plat::Notification& notification) override;
  void gofinshView();
  void closeallswitch();
  void exit() override;
  void remonotification();

  // ---- Views ----
  void itemAction(plat::ui::Button& button) override;
  void chanceplant(plat::ui::Button* button);
  void plant(plat::ui::Button* button) override;
  void StartTimer(bool into);
  void didStopAnimation();
  void showWB();
  void hiddenitem(bool hide);
  void hidden(bool hide);
  void dovideo();
  void dobrush();
  void wbbeagn();
  void showtoolbar();
  void closetoolbar();
  void share();
  void keyboardWasChange(const plat::Notification& notification);
  void layoutPictures(bool partnerCameraOpen) override;
  void ownCameraChanged(bool on) override;
  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  void touchesMoved(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  void touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  // Moves the small window (and what shares it) by a drag step, each axis
  // only while the window stays on the screen along it.
  void dragSmallWindow(double dx, double dy);

  // ---- State ----
  bool befinsh = false;
  bool finsh = false;
  bool aleadfinsh = false;
  bool exitroom = false;
  int cdtimer = kEntryCountdown;
  int64_t finshtime = 0;
  std::string original_price;
  std::string unpay;
  std::string total_price;
  plat::Timer hostDiscoonectTimer;
  plat::Timer lookotherTimer;
  bool toolbaron = false;
  bool cameraCanMove = false;
  bool teacherCanMove = false;
  plat::ui::Point lastPoint;
  // How many stop requests this screen sent (one at most).
  int stopRequests = 0;

 private:
  std::weak_ptr<ChatViewController> weakRoom();
  void lisen();
  void observe(const std::string& name, void (ChatViewController::*handler)());
  // The small window's view and the one that shares it.
  plat::ui::View* smallPicture() const;
  void takeResult(int64_t duration, const std::string& original, const std::string& unpaid,
                  const std::string& charged);
  void handOver();
  plat::ui::Rect smallRect() const;
  plat::ObserverToken hangupToken_;
  bool listening_ = false;
};
