// avPairUIViewController: the lesson room's controls over the video: the
// blurred backdrop, the close button, the lesson clock (which makes the
// student's minute reports), the chat input with the lesson's texts above
// it, the system notices, the item list, and the flip-camera, camera and
// super-student buttons; the topic tree for the topic panel; the own camera
// on and off; chat texts (kept as a learning note and sent as a signal);
// the money outcomes of the minute report; the purchase of this teacher's
// super-student membership. `chatView` is the chat input. Also the
// receive side of the lesson's signals: every batch of new messages, after
// the waiting room has seen it, is walked in order; the partner's texts are
// read as lesson records and act on presence (before room entry too), AV
// readiness, the partner's camera, whiteboard mode, chat texts and a
// super-student purchase; the first text from anyone else ends the batch.
// The lesson room (`ChatViewController`) fills the operations left empty
// here: `hungup`, `itemAction`, `dofinshavpair`, `plant` and
// `layoutPictures`. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/ui/freestyleTextfiled.h"
#include "app/viewcontroller/live/AVpair/AVSystemMsgView.h"
#include "app/viewcontroller/live/AVpair/TimerView.h"
#include "app/viewcontroller/live/AVpair/avEnvironmentalController.h"
#include "app/whiteboard/WBToolView.h"
#include "platform/ui/AttributedString.h"

class AVpairtheme;
class BQCustomAlertView;
class LiveTipsView;
class WBViewController;
class avpairmessage;
class translationListView;
class ZELMessage;

// The no-money notice's key, and the notices without one.
inline constexpr const char* kNoMoneyMsgKey = "kNoMoney";
inline constexpr const char* kPlainMsgKey = "-1";
// Minute report answers.
inline constexpr int kReportNoMoneyCode = 306;
inline constexpr int kReportStopCode = 607;
inline constexpr int kReportUnpaidLimitCode = 608;
// The item list's tags.
inline constexpr int kItemFoldTag = 0;
inline constexpr int kItemSketchpadTag = 1;
inline constexpr int kItemThemeTag = 2;
// The partner's purchase notice in the lesson text table.
inline constexpr const char* kBecomeVipKey = "becomevip";
// Seconds after the partner's "closeplant" before the controls go home.
inline constexpr double kClosePlantHomeDelay = 1;
// Seconds before the close button is asked for at entry, and before a
// made close button joins the video holder.
inline constexpr double kCloseButtonDelay = 5;
inline constexpr double kCloseButtonShowDelay = 1;

class chatdelegate {
 public:
  virtual ~chatdelegate() = default;
  virtual void sendtext(const std::string& text) = 0;
};

// The chat input: a dark rounded line at the bottom left with a send key.
class chatView : public plat::ui::View, public textfileddelegate {
 public:
  chatView();
  // Builds the input over the width of `screen`.
  void setchatview(const plat::ui::Rect& screen);
  // The field's return key: nothing for an empty text, the "no_send_null"
  // toast for blanks and line breaks only, else the text as typed to the
  // delegate.
  void sendtext(const std::string& text) override;
  void removenotific();

  std::shared_ptr<freestyleTextfiled> textfiled;
  std::weak_ptr<chatdelegate> delegate;
};

class avPairUIViewController : public avEnvironmentalController,
                               public timerviewdelegate,
                               public AVSystemMsgViewDelegate,
                               public itemlistdelegate,
                               public chatdelegate {
 public:
  // ---- Room entry ----
  void loadview() override;
  void initdata();
  void initAllui();
  void loadthem();
  void initclosebtn();
  void initItemUI();

  // ---- Controls ----
  void closecammer(plat::ui::Button& button);
  void opencammer(bool enable);
  void chancecammer(plat::ui::Button& button);
  void addvip();
  virtual void hungup() {}
  void itemAction(plat::ui::Button& button) override { (void)button; }

  // ---- Chat ----
  void sendtext(const std::string& text) override;
  void sendTextSucess(const std::string& text) override;

  // ---- Minute report and notices ----
  void recordReport() override;
  void itemClick(const std::shared_ptr<AVSystemMsg>& msg) override;
  void addSystemMsgWithAttrStr(const plat::ui::AttributedString& text, const std::string& key = kPlainMsgKey);
  static plat::ui::AttributedString getMutableStrWithUserName(const std::string& name, const std::string& content);
  plat::ui::AttributedString getStudentSuperSysMsgAttrStr() const;
  static plat::ui::AttributedString getAttrStyle2StrWithFirstStr(const std::string& first, const std::string& content);
  virtual void reftip();
  void readyShare();

  // ---- Signals ----
  // The waiting room's handler first, then the signal dispatch.
  void requtmessage(const plat::Notification& notification) override;
  // The dispatch of one batch (the messages of "BQNotificationNewMessage").
  void dispatchSignals(const std::vector<std::shared_ptr<ZELMessage>>& msgs);
  // Asks for the partner's picture once both AV contexts are started and
  // this side is online.
  virtual void startavpair();
  // The item list hides while the partner's whiteboard is on.
  virtual void hideItemList();
  // The item list's first button is selected (the controls are folded).
  virtual bool itemListFolded() const;
  // Puts the chat input and the translation list back to their home
  // frames, ends editing and closes the topic panel if shown.
  virtual void putControlsHome();
  // Adds a system message in the name-and-content style.
  virtual void addSystemMsgWithUserName(const std::string& name, const std::string& content);
  // Adds a partner's chat text to the translation list and re-places the
  // system-message view.
  virtual void addChatText(const std::shared_ptr<avpairmessage>& msg);

  // ---- Hooks of the lesson room ----
  // Re-lays the pictures for the own camera coming on or going off.
  virtual void ownCameraChanged(bool on) { (void)on; }
  // Toggles whiteboard mode (`ispant`); a change while `beinvplant` is set
  // sends no signal back.
  virtual void plant(plat::ui::Button* button) { (void)button; }
  // Re-lays the pictures after the partner's camera opened or closed.
  virtual void layoutPictures(bool partnerCameraOpen) { (void)partnerCameraOpen; }

  // Sends one signal (type "system") to the partner.
  void sendSignal(const std::string& name);

  // ---- State ----
  std::string maxtime;
  Json::Value themarray = Json::Value(Json::arrayValue);
  bool isShowNoMoeny = false;
  std::shared_ptr<plat::ui::ImageView> blogimageview;
  std::shared_ptr<chatView> chatview;
  std::shared_ptr<TimerView> timer;
  std::shared_ptr<translationListView> tralistview;
  std::shared_ptr<AVSystemMsgView> sysMsgView;
  std::shared_ptr<itemlistview> itemlist;
  std::shared_ptr<WBViewController> wbview;
  std::shared_ptr<AVpairtheme> avpair;
  std::shared_ptr<LiveTipsView> tipview;
  std::shared_ptr<BQCustomAlertView> alert;
  plat::ui::Rect firstrect1;
  plat::ui::Rect firstrect2;
  // The next whiteboard change comes from the partner and sends no signal.
  bool beinvplant = false;

 protected:
  // What one record of the partner does.
  void handleSignal(const avpairmessage& msg);
  std::weak_ptr<avPairUIViewController> weakUI();
  // The controls' frames go home (chat input, translation list).
  void putInputHome();
};
