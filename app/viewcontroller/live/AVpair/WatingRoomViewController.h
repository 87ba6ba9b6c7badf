// WatingRoomViewController: the first phase of the lesson screen, the
// waiting room where the two devices of a one-to-one lesson meet. On the
// student's device it asks the server to invite the teacher, starts the AV
// context, enters the AV room, shows the own camera and rings while it waits
// up to 60 s for the answer that arrives as a server notice; on the
// teacher's device (opened by an invitation) it enters the same room, rings,
// vibrates and offers answer and refuse. An accepted call shrinks the own
// picture into a corner and hands over to the lesson room (`loadview`); a
// refused, cancelled or expired call tells the other side, leaves the room,
// stops and destroys the context and closes the screen. Only the last class
// of the chain (ChatViewController) is ever created. Main thread; the flags
// are plain fields.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"

class AVGLBaseView;
class AVGLRenderView;
class AVSingleFrameDispatcher;
class UserModel;
class ZELConversation;
class ZELElem;
struct AVGLImage;
struct BQNotifyMsgModel;
namespace plat {
class AudioPlayer;
struct Notification;
}  // namespace plat
namespace plat::ui {
class Button;
class Image;
class ImageView;
class Label;
class View;
}  // namespace plat::ui

// Button tags of the waiting room.
inline constexpr int kWaitingAnswerTag = 0;
inline constexpr int kWaitingRefuseTag = 1;
inline constexpr int kWaitingHangUpTag = 2;
// Application-server paths (named with a leading "/" as the server set
// expects them below its base).
inline constexpr const char* kInviteApi = "/singlelive/record/invite";
inline constexpr const char* kAgreeInviteApi = "/singlelive/record/agreeInvite";
inline constexpr const char* kRefuseInviteApi = "/singlelive/record/refuseInvite";
inline constexpr const char* kCancelInviteApi = "/singlelive/record/cancelInvite";
// The lesson text table and its keys used here.
inline constexpr const char* kLessonTextTable = "kesra";
inline constexpr const char* kCancelledKey = "cancel1v1";
inline constexpr const char* kTeacherRefusedKey = "The teacher refused your request for instruction.";
inline constexpr const char* kCancelTeachingKey = "Cancel one to one teaching";
// The IM message types the waiting room sends to the other party.
inline constexpr const char* kCancelCallMsgType = "5501";
inline constexpr const char* kTeacherRefusedMsgType = "TEACHERREFUSED";
// The ring among the resources.
inline constexpr const char* kRingName = "bgm";
inline constexpr const char* kRingType = "mp3";

class WatingRoomViewController : public BaseViewController,
                                 public HVXRoomDelegate,
                                 public HVXRemoteVideoDelegate,
                                 public HVXScreenVideoDelegate,
                                 public HVXLocalVideoDelegate {
 public:
  WatingRoomViewController();
  ~WatingRoomViewController() override;

  // ---- What the opener sets before firstload ----
  bool isTeacher = false;
  std::string strOtherId;
  std::shared_ptr<UserModel> otherusermode;
  std::string strusername;
  std::string struserimg;
  std::string strroomid;
  std::string strroomcode;
  std::shared_ptr<const plat::ui::Image> userimage;

  // Opens the waiting room (after the setters, before presentation).
  void firstload();
  bool needTitleBar() override { return false; }
  void viewDidLoad() override;

  // The buttons' action, by tag.
  void btnAction(plat::ui::Button& button);
  // Time-out and hang-up.
  void cutdownAction();
  // Leaving.
  void OutCall();
  // The clean-up when the screen closes.
  void removeall();
  // The lesson start (after the call was accepted).
  void startLiving();
  void playmusic();

  // ---- Notification handlers ----
  virtual void recieveMessage(const plat::Notification& notification);
  virtual void requtmessage(const plat::Notification& notification);
  // The lesson group's id from one element of a new message, while none is
  // known: a group system element's group, or a "gid" notice's "msg".
  void takeGroupId(const std::shared_ptr<ZELElem>& elem);

  // ---- AV room delegate ----
  void OnEnterRoomComplete(int result) override;
  void OnExitRoomComplete(int result) override;
  void OnEndpointsUpdateInfo(int eventId, const std::vector<std::shared_ptr<HVXEndpointImpl>>& endpoints) override;
  // Remote and screen video, and the own camera.
  void OnVideoPreview(const std::shared_ptr<HVXVideoFrame>& frame) override;
  void OnLocalVideoPreview(const std::shared_ptr<HVXVideoFrame>& frame) override;

  // ---- Hooks for the subclasses ----
  virtual void loadview() {}
  virtual void contextstartcomplete() {}
  virtual void contextstartfail() {}
  virtual void IntoRoom() {}
  virtual void showWaitStudentData() {}

  // ---- The screen and the video views ----
  void initui();
  void loaduserdata();
  void resetdata();
  void setsatat(const std::string& evaluateStar);
  void initAVGLBase1();
  virtual void startPreview();
  void updateRender1();
  void releaseRender(const std::string& identifier);
  void closePreview();
  void startDisplay();
  void initOpengl();
  void drawPrePreview(const AVGLImage& image);
  void previewframeAction();

  // ---- State, for the layers above and tests ----
  int turntimer = 60;
  bool timerstop = false;
  bool inroom = false;
  bool aledyoutroom = false;
  bool teacherisbusy = false;
  bool zhendong = false;
  bool othersisecontextstart = false;
  bool openglinitfinsh = false;
  bool stoplive = false;
  double smallimagewidth = 90.0;
  std::string strgid;
  std::shared_ptr<ZELConversation> conversation;
  std::shared_ptr<plat::AudioPlayer> theplayer;

  std::shared_ptr<plat::ui::View> hvxImageview;
  std::shared_ptr<plat::ui::View> waitingView;
  std::shared_ptr<plat::ui::View> startview;
  std::vector<std::shared_ptr<plat::ui::ImageView>> startarray;
  std::shared_ptr<plat::ui::ImageView> userhead;
  std::shared_ptr<plat::ui::ImageView> crownimage;
  std::shared_ptr<plat::ui::Label> labtitle;
  std::shared_ptr<plat::ui::Label> labage;
  std::shared_ptr<plat::ui::ImageView> seximg;
  std::shared_ptr<plat::ui::Label> labaddress;
  std::vector<std::shared_ptr<plat::ui::Button>> tagButtons;
  std::shared_ptr<plat::ui::Label> labwating;
  std::shared_ptr<plat::ui::Button> btnacc;
  std::shared_ptr<plat::ui::Button> btnigno;
  std::shared_ptr<plat::ui::Button> btnhungup;

  std::shared_ptr<AVGLBaseView> _imageView;
  std::shared_ptr<AVSingleFrameDispatcher> _frameDispatcher;
  std::shared_ptr<AVGLRenderView> _previewView;
  std::shared_ptr<plat::ui::ImageView> thedefaultprv;
  std::shared_ptr<plat::ui::ImageView> defaultPreviewImageView;
  std::vector<std::string> _viewList;
  std::vector<int> _typeList;

  // The year the card's age counts from ("YYYY" of now unless set).
  std::optional<int> currentYearForTesting;

  // The render key of an identifier and a source type ("%@%d").
  static std::string renderKey(const std::string& identifier, int type);
  // The rotation of a screen-stream frame for a device orientation.
  static int screenRotation(int deviceOrientation);
  // The star images of an evaluation, stars 1 to 5.
  static std::vector<std::string> starImages(const std::string& evaluateStar);
  // The signed-in user's id.
  static std::string loginUid();
  // The student's and the teacher's ids of this call.
  std::string studentId() const;
  std::string teacherId() const;

 protected:
  std::weak_ptr<WatingRoomViewController> weakSelf();
  std::shared_ptr<HVXRoomDelegate> roomDelegate();
  // Whether the other party cancelled this room already.
  bool roomCancelled() const;
  void closeCancelled();
  void countdown();
  void startAV();
  void invite();
  void answer(bool agree, plat::ui::Button& button);
  void addgroup();
  void vibrate();
  void dismissAndClean();
  void openGroupConversation(const std::string& gid);
  void showToast(const std::string& key, const std::string& table);
  // Camera 0 on; on success the views, delegates and `after`.
  void openFrontCamera(bool ring);

  bool observing_ = false;
  bool countdownRunning_ = false;
};
