// avPairUIViewController: the lesson room's layer over the AV layer. Here:
// the receive side of the lesson's signals. Every batch of new messages,
// after the waiting room has seen it, is walked in order; the partner's
// texts are read as lesson records and act on presence (before room entry
// too), AV readiness, the partner's camera, whiteboard mode, chat texts and
// a super-student purchase; the first text from anyone else ends the batch.
// What the signals change on the screen's controls belongs to the layers
// above and reaches them through the virtual hooks below (empty here).
// `ChatViewController`, the one class that is ever created, is still the
// plain top of the chain. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/viewcontroller/live/AVpair/avEnvironmentalController.h"
#include "platform/ui/AttributedString.h"

class ZELMessage;
class avpairmessage;

// The partner's purchase notice in the lesson text table.
inline constexpr const char* kBecomeVipKey = "becomevip";
// Seconds after the partner's "closeplant" before the controls go home.
inline constexpr double kClosePlantHomeDelay = 1;

class avPairUIViewController : public avEnvironmentalController {
 public:
  // The waiting room's handler first, then the signal dispatch.
  void requtmessage(const plat::Notification& notification) override;
  // The dispatch of one batch (the messages of "BQNotificationNewMessage").
  void dispatchSignals(const std::vector<std::shared_ptr<ZELMessage>>& msgs);
  // Asks for the partner's picture once both AV contexts are started and
  // this side is online.
  virtual void startavpair();

  // ---- Hooks of the lesson room (empty here) ----
  // Toggles whiteboard mode (`ispant`); a change while `beinvplant` is set
  // sends no signal back.
  virtual void plant(plat::ui::Button* button) { (void)button; }
  // The item list hides while the partner's whiteboard is on.
  virtual void hideItemList() {}
  // The item list's first button is selected (the controls are folded).
  virtual bool itemListFolded() const { return false; }
  // Puts the chat input and the translation list back to their home
  // frames, ends editing and closes the topic panel if shown.
  virtual void putControlsHome() {}
  // Re-lays the pictures after the partner's camera opened or closed.
  virtual void layoutPictures(bool partnerCameraOpen) { (void)partnerCameraOpen; }
  // Re-places the system-message view.
  virtual void reftip() {}
  // Adds a system message in the name-and-content style.
  virtual void addSystemMsgWithUserName(const std::string& name, const std::string& content) {
    (void)name;
    (void)content;
  }
  // Adds a partner's chat text to the translation list and re-places the
  // system-message view.
  virtual void addChatText(const std::shared_ptr<avpairmessage>& msg) { (void)msg; }

  // The next whiteboard change comes from the partner and sends no signal.
  bool beinvplant = false;

 protected:
  // What one record of the partner does.
  void handleSignal(const avpairmessage& msg);
};

class ChatViewController : public avPairUIViewController {};
