// WBViewController: the whiteboard screen. A lesson, a live class or a
// playback lays its view over its own; a chat room's board pushes it. It
// stacks the background view under the drawing view and starts the
// board's class room; in a one-to-one lesson (show type 1) it shows the
// item buttons, the hang-up button and the tool and colour strips that
// slide in while the brush is on. In live classes (type 2) it shows no
// controls; the teacher's menu drives it by notification. It tells its
// room what the user does only by notifications, and closing the board
// sends a type-4 live message to the group. A user who may draw puts a
// picture from the photo library behind the board: shrunk, uploaded under
// a dated name, kept as courseware, sent to the room and, in a live class,
// written into the course's extension. Each background loaded becomes a
// note the long-press menu adds to the favourites; viewers double-tap it
// to see it enlarged; the board saves to the photo album with the mark.
// Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/core/BaseViewController.h"
#include "app/whiteboard/WBToolView.h"
#include "platform/MainLoop.h"
#include "platform/ui/ImagePickerController.h"

class LiveModel;
struct NoteModel;
class WBBgView;
class WBColorView;
class WBDrawView;
namespace plat::ui {
class Button;
class GestureRecognizer;
}  // namespace plat::ui

// The show types.
inline constexpr int kWBShowTypeLesson = 1;
inline constexpr int kWBShowTypeLive = 2;

class WBViewController : public BaseViewController,
                         public itemlistdelegate,
                         public plat::ui::ImagePickerControllerDelegate {
 public:
  // Strip slide: a step every 0.03 s of 8 points; the item list moves 90
  // points over 0.3 s.
  static constexpr double kSlideTickSeconds = 0.03;
  static constexpr double kSlideStep = 8;
  static constexpr double kItemListShift = 90;
  static constexpr float kItemListMoveSeconds = 0.3f;
  static constexpr double kStripHeight = 44;

  // Show type 1.
  WBViewController();
  explicit WBViewController(int showType);
  static std::shared_ptr<WBViewController> initWithShowType(int showType) {
    return std::make_shared<WBViewController>(showType);
  }
  ~WBViewController() override;

  // ---- Settings of the callers, before the view loads ----
  void setIds(const std::string& gid, const std::optional<std::string>& peerid,
              const std::optional<std::string>& master);
  int showType() const { return showType_; }
  const std::string& gid() const { return gid_; }
  const std::optional<std::string>& peerid() const { return peerid_; }
  const std::optional<std::string>& master() const { return master_; }
  bool isAvPair() const { return isAvPair_; }
  void setIsAvPair(bool on) { isAvPair_ = on; }
  bool isTeacher() const { return isTeacher_; }
  void setIsTeacher(bool on) { isTeacher_ = on; }
  bool hiddenitem() const { return hiddenitem_; }
  void setHiddenitem(bool on) { hiddenitem_ = on; }
  bool disEnabledLongPress() const { return disEnabledLongPress_; }
  void setDisEnabledLongPress(bool on) { disEnabledLongPress_ = on; }
  std::shared_ptr<plat::ui::ViewController> liveVC() const { return liveVC_.lock(); }
  void setLiveVC(const std::shared_ptr<plat::ui::ViewController>& vc) { liveVC_ = vc; }
  std::shared_ptr<LiveModel> liveinfo() const { return liveinfo_.lock(); }
  void setLiveinfo(const std::shared_ptr<LiveModel>& info) { liveinfo_ = info; }
  const std::string& recode_id() const { return recode_id_; }
  void setRecode_id(const std::string& v) { recode_id_ = v; }
  const std::string& tager_id() const { return tager_id_; }
  void setTager_id(const std::string& v) { tager_id_ = v; }

  // ---- Base screen ----
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool needStatusBar() override { return false; }
  bool needTitleBar() override { return false; }
  bool needTitleBarOpacity() override { return false; }

  // ---- Called by the rooms ----
  // Brush off when it is on.
  void closetoolbar();
  // The fold flip, without posting (the flag is not read: both lists
  // started folded alike and flip together).
  void hiddenitem(bool flag);
  void doSave();
  void modifyWbBg(const std::string& url);
  void deleteNoteImageUrl();
  // Board closed, timer dropped, no notification reaches the screen again.
  void clearPage();

  // ---- Controls ----
  void itemAction(plat::ui::Button& button) override;
  void share();
  void doCamera();
  void doBrush();
  void doVideo();
  void doHangup();
  void handlerBrush();
  void handlerPicture();
  void handlerMenuHid();
  void bgchance(const Json::Value& info);
  void longPress(plat::ui::GestureRecognizer& recognizer);
  void handlerTapGesture(plat::ui::GestureRecognizer& recognizer);
  void saveScreen();
  void classBegin();
  // Sends the type-4 message to the group; on success the screen is
  // dismissed and "CLOSE_SKETCHPAD" posted; a failed send does nothing.
  void close();

  // ---- Background picture and keepsakes ----
  static constexpr const char* kPickedFileName = "/temp.jpg";
  static constexpr const char* kUploadApi = "base/upload/multi";
  static constexpr int64_t kLargeMaxKb = 500;
  static constexpr float kLargeMaxWidth = 800;
  static constexpr int64_t kSmallMaxKb = 100;
  static constexpr float kSmallMaxWidth = 200;
  static constexpr double kUploadQuality = 0.8;
  static constexpr uint32_t kNameRandomRange = 1000000;
  static constexpr float kNoteDelaySeconds = 0.2f;
  // A background value shorter than this offers no menu.
  static constexpr size_t kNoteMinLength = 10;
  static constexpr double kViewerInset = 30;
  static constexpr const char* kMarkPicture = "mark@3x.png";
  static constexpr double kMarkMargin = 20;
  static constexpr const char* kResendAction = "resendItemClicked:";

  // The picture's name and its thumbnail's: "<yyyyMMdd>/<uid>-<seconds>-
  // <random>.jpg" and the same with "-s" before ".jpg".
  static std::pair<std::string, std::string> backgroundImageNames(const std::string& day, const std::string& uid,
                                                                  const std::string& seconds, uint32_t random);
  // The random part of the next name comes from here (tests).
  static void setNameRandomForTesting(std::function<uint32_t()> source);

  void pickPicture();
  void imagePickerControllerDidFinishPickingMediaWithInfo(plat::ui::ImagePickerController& picker,
                                                          const plat::ui::PickedMediaInfo& info) override;
  void imagePickerControllerDidCancel(plat::ui::ImagePickerController& picker) override;
  void uploadBackgroundImg(const std::string& path);
  void updateLiveCourseInfo(const std::string& name);
  void handlerBgChangeWithWidth(const std::string& width, const std::string& height, const std::string& imgUrl);
  void resendItemClicked();
  bool canBecomeFirstResponder() const override { return true; }
  bool canPerformAction(const std::string& action, const plat::ui::Responder* sender) const override;
  bool performAction(const std::string& action, plat::ui::Responder* sender) override;
  const std::optional<std::string>& strimgurl() const { return strimgurl_; }
  const std::shared_ptr<NoteModel>& note() const { return note_; }

  // ---- Strip slide ----
  void slideShowToolColorView(bool show);
  void slideAnimate();

  // ---- What the screen holds ----
  WBDrawView* drawView() const { return drawView_.get(); }
  WBBgView* bgView() const { return bgView_.get(); }
  WBToolView* toolView() const { return toolView_.get(); }
  WBColorView* colorView() const { return colorView_.get(); }
  itemlistview* itemlist() const { return itemlist_.get(); }
  plat::ui::Button* buttonBrush() const { return buttonBrush_.get(); }
  plat::ui::Button* buttonCamera() const { return buttonCamera_.get(); }
  plat::ui::Button* buttonSave() const { return buttonSave_.get(); }
  plat::ui::Button* buttonVideo() const { return buttonVideo_.get(); }
  plat::ui::Button* buttonHangup() const { return buttonHangup_.get(); }
  bool bViewSliding() const { return bViewSliding_; }
  bool bShowToolColorView() const { return bShowToolColorView_; }
  bool isSlideTimerRunning() const { return mAniTimer_.isValid(); }
  const std::string& cur_course_title() const { return cur_course_title_; }
  const std::string& cur_course_id() const { return cur_course_id_; }
  int64_t cur_teacher_uid() const { return cur_teacher_uid_; }

 private:
  void hideNavBackground();
  void setupButtons();
  void setupColorView();
  void setupToolView();
  void setShowTypeStatus(int type);
  void observe(const std::string& name, void (WBViewController::*handler)());
  void flipFold(bool post);
  // The note of a background in this room: the favourite form, or the
  // courseware form of a live class.
  NoteModel noteFor(const std::string& value, double height, double width, bool courseware) const;

  int showType_ = kWBShowTypeLesson;
  std::string gid_;
  std::optional<std::string> peerid_;
  std::optional<std::string> master_;
  bool isAvPair_ = false;
  bool isTeacher_ = false;
  bool hiddenitem_ = false;
  bool disEnabledLongPress_ = false;
  std::weak_ptr<plat::ui::ViewController> liveVC_;
  std::weak_ptr<LiveModel> liveinfo_;
  std::string recode_id_;
  std::string tager_id_;
  std::string cur_course_title_;
  std::string cur_course_id_;
  int64_t cur_teacher_uid_ = 0;

  std::shared_ptr<WBDrawView> drawView_;
  std::shared_ptr<WBBgView> bgView_;
  std::shared_ptr<WBToolView> toolView_;
  std::shared_ptr<WBColorView> colorView_;
  std::shared_ptr<itemlistview> itemlist_;
  std::shared_ptr<plat::ui::Button> buttonBrush_;
  std::shared_ptr<plat::ui::Button> buttonCamera_;
  std::shared_ptr<plat::ui::Button> buttonSave_;
  std::shared_ptr<plat::ui::Button> buttonVideo_;
  std::shared_ptr<plat::ui::Button> buttonHangup_;
  bool bViewSliding_ = false;
  bool bShowToolColorView_ = false;
  // The state the running slide goes to.
  bool slidingToShown_ = false;
  plat::Timer mAniTimer_;
  std::optional<std::string> strimgurl_;
  std::shared_ptr<NoteModel> note_;
};
