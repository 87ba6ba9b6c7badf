// avPairUIViewController: the lesson room's controls over the video: the
// blurred backdrop, the close button, the lesson clock (which makes the
// student's minute reports), the chat input with the lesson's texts above
// it, the system notices, the item list, and the flip-camera, camera and
// super-student buttons; the topic tree for the topic panel; the own camera
// on and off; chat texts (kept as a learning note and sent as a signal);
// the money outcomes of the minute report; the purchase of this teacher's
// super-student membership. `chatView` is the chat input. The lesson
// room (`ChatViewController`) fills the three operations left empty here:
// `hungup`, `itemAction` and `dofinshavpair`. Main thread.
#pragma once

#include <memory>
#include <string>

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

  // ---- Hooks of the lesson room ----
  // Re-lays the pictures for the own camera coming on or going off.
  virtual void ownCameraChanged(bool on) { (void)on; }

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

 protected:
  std::weak_ptr<avPairUIViewController> weakUI();
  // The controls' frames go home (chat input, translation list).
  void putInputHome();
};
