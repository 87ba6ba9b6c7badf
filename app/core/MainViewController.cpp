/*
 * Builds a fixed set of buttons, each tied to an action that pushes a screen or sends a request.
 * addButton wires every button the same way, and btnClick serves several of them by looking at the
 * tag. The requests go out through LoginMgr and UserMgr, and their callbacks answer with a toast,
 * a console line or nothing. The state kept between calls is the text field and the token of the
 * sign-out observer, which logout sets and each of its outcomes clears.
 */
#include "app/core/MainViewController.h"

#include <vector>

#include "app/account/LoginMgr.h"
#include "app/account/RegisterViewController.h"
#include "app/account/UserMgr.h"
#include "app/account/UserUtil.h"
#include "app/core/TestViewController.h"
#include "app/course/BQBecomeTeacherViewController.h"
#include "app/feed/PhotoViewController.h"
#include "app/live/LiveViewController.h"
#include "app/profile/MyViewController.h"
#include "platform/ConsoleLog.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"

namespace {

constexpr const char* kUploadTitle = "UPloadTest";
constexpr const char* kTopUpTitle = "10026";
constexpr const char* kProfileTitle = "10018";
constexpr const char* kPaypalTitle = "paypal";
constexpr const char* kLiveTitle = "Live";
constexpr const char* kRegisterTitle = "Register";
constexpr const char* kLogoutTitle = "logout";
constexpr const char* kFollowTitle = "关注";
constexpr const char* kAlbumTitle = "相册测试";
constexpr const char* kTagEditTitle = "标签测试";

constexpr const char* kTopUpApi = "/bank/account/addBalance";
constexpr const char* kTopUpAmount = "1000000";
constexpr const char* kTopUpDoneText = "充值成功";
constexpr const char* kFollowedListApi = "vezar/list/load/followed";
constexpr const char* kFollowedListUid = "11047";
constexpr int64_t kFollowedListCacheSeconds = 60;
constexpr const char* kUploadApi = "base/upload/multi";
constexpr const char* kUploadPicture = "tabbar_home_selected";
constexpr double kUploadQuality = 0.9;
constexpr const char* kUploadKind = "images";
constexpr const char* kAlbumUserId = "10050";
constexpr const char* kLogoutFailedText = "退出失败！";
constexpr const char* kLogoutNetworkText = "网络问题，退出失败！";
constexpr const char* kRequestOkLog = "ok..";
constexpr const char* kRequestErrorLog = "error...";

}  // namespace

// The screen may go away before a sign-out is answered; this removes the observer that would
// otherwise stay registered.
MainViewController::~MainViewController() { stopWatchingSignOut(); }

// Needs a screen already owned by a shared_ptr, because shared_from_this fails without one. An
// action may be a lambda or a pointer to a member taking the sender, as std::function accepts
// both.
std::shared_ptr<plat::ui::Button> MainViewController::addButton(const std::string& title, int tag,
                                                                double x, double y, double width,
                                                                double height, Action action) {
  auto button = TestViewController::greyButton({x, y, width, height}, title, tag);
  std::weak_ptr<MainViewController> weak =
      std::static_pointer_cast<MainViewController>(shared_from_this());
  // The handler holds the screen weakly: a strong pointer would let the screen's own button keep
  // it alive. The lock also keeps the screen alive while the action runs.
  button->addTarget(
      this,
      [weak, action](plat::ui::Control& sender) {
        if (auto self = weak.lock()) action(*self, sender);
      },
      plat::ui::kControlEventTouchUpInside);
  view()->addSubview(button);
  return button;
}

void MainViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  using Self = MainViewController;
  using Control = plat::ui::Control;
  // The plain field shares the upload button's frame and the follow button
  // the registration button's: both lie below, so that the buttons that act
  // take their taps.
  textField_ = plat::ui::make<plat::ui::TextField>(plat::ui::Rect{90, 120, 100, 60});
  view()->addSubview(textField_);
  addButton(kFollowTitle, 0, 90, 380, 100, 60, &Self::followClick);

  // btnClick has no case for this tag, so the tap reaches its default branch, the upload test.
  addButton(kUploadTitle, kUploadTag, 90, 120, 100, 60, &Self::btnClick);
  addButton(kTopUpTitle, kTopUpTag, 200, 120, 80, 60,
            [](Self& self, Control&) { self.loadHttpData(); });
  addButton(kProfileTitle, kProfileTag, 90, 220, 80, 60, &Self::viewProfile);
  addButton(kPaypalTitle, kPaypalTag, 90, 200, 100, 60, &Self::btnClick);
  addButton(kLiveTitle, kLiveTag, 90, 300, 100, 60, &Self::btnClick);
  // This button and the logout button carry the live button's tag, but their actions do not read
  // it. Sent to btnClick instead, either would open the live screen.
  addButton(kRegisterTitle, kLiveTag, 90, 380, 100, 60, &Self::registerClick2);
  addButton(kLogoutTitle, kLiveTag, 200, 380, 100, 60, [](Self& self, Control&) { self.logout(); });
  addButton(kAlbumTitle, kAlbumTag, 20, 510, 120, 60, &Self::albumTest);
  addButton(kTagEditTitle, kTagEditTag, 150, 510, 120, 60, &Self::tagEditTest);
}

void MainViewController::viewDidAppear(bool /*animated*/) {}

// Chooses by the sender's tag: 1002 opens the live screen, 2000 the teacher application, and any
// other tag starts the upload test. A new button routed here therefore needs its own case, or it
// uploads.
void MainViewController::btnClick(plat::ui::Control& sender) {
  switch (sender.tag()) {
    case kLiveTag:
      pushViewController(std::make_shared<LiveViewController>(), true);
      break;
    case kPaypalTag: {
      auto screen = std::make_shared<BQBecomeTeacherViewController>();
      // Set before the push, so that the screen has its user by the time it is shown.
      screen->setUserModel(UserMgr::sharedInstance().userModel());
      pushViewController(screen, true);
      break;
    }
    default:
      testUpload();
      break;
  }
}

void MainViewController::viewProfile(plat::ui::Control& sender) {
  auto screen = std::make_shared<MyViewController>();
  // The button's tag doubles as the user id: kProfileTag 10018 opens the page of user "10018".
  // Changing the tag changes whose page is shown.
  screen->setUid(std::to_string(sender.tag()));
  pushViewController(screen, true);
}

void MainViewController::albumTest(plat::ui::Control& /*sender*/) {
  auto screen = std::make_shared<PhotoViewController>();
  screen->setUserId(kAlbumUserId);
  pushViewController(screen, true);
}

void MainViewController::registerClick2(plat::ui::Control& /*sender*/) {
  pushViewController(std::make_shared<RegisterViewController>(), true);
}

void MainViewController::followClick(plat::ui::Control& /*sender*/) {}

void MainViewController::tagEditTest(plat::ui::Control& /*sender*/) {}

// Resetting the token lets this be called repeatedly: a later call has no old registration to
// remove. The destructor and all outcomes of logout rely on that.
void MainViewController::stopWatchingSignOut() {
  if (signOutRefusedToken_.isValid()) {
    plat::NotificationCenter::defaultCenter().removeObserver(signOutRefusedToken_);
  }
  signOutRefusedToken_ = plat::ObserverToken();
}

// Ends by a refusal notification, an answer envelope or a network failure. Each handler first
// checks that the screen still exists, then stops watching, so that a later refusal from elsewhere
// shows no toast here.
void MainViewController::logout() {
  std::weak_ptr<MainViewController> weak =
      std::static_pointer_cast<MainViewController>(shared_from_this());
  // A refused sign-out reaches no block of the request: the sign-in
  // manager signs out locally and tells of the refusal ("10006").
  stopWatchingSignOut();
  // Registered before the request is sent, so a refusal posted during the call is caught too. With
  // the earlier observer dropped first, two taps still leave one observer and one toast.
  signOutRefusedToken_ = plat::NotificationCenter::defaultCenter().addObserverForName(
      kNotificationSignOutRefused, {}, [weak](const plat::Notification&) {
        auto self = weak.lock();
        if (!self) return;
        self->stopWatchingSignOut();
        plat::ui::Toast::tip(std::string(kLogoutFailedText));
      });
  LoginMgr::sharedInstance().logoutWithcompletionBlock(
      [weak](const Json::Value& envelope) {
        auto self = weak.lock();
        if (!self) return;
        self->stopWatchingSignOut();
        // An answer can arrive and still decline the sign-out, so the envelope is checked before
        // the screen is handed on.
        if (BaseMgr::isAccepted(envelope)) {
          UserUtil::sharedInstance().shodErodi(self);
        } else {
          plat::ui::Toast::tip(std::string(kLogoutFailedText));
        }
      },
      [weak](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        self->stopWatchingSignOut();
        plat::ui::Toast::tip(std::string(kLogoutNetworkText));
      });
}

// Sends the signed-in user's id and token with the amount as text. The 0 stands where
// registerClick passes its 60 cache seconds. The callbacks capture nothing of the screen, so they
// may run after it is gone.
void MainViewController::loadHttpData() {
  const LoginUserModel login = LoginMgr::sharedInstance().getLoginUserInfo();
  Json::Value params(Json::objectValue);
  params["login_uid"] = login.login_uid;
  params["login_token"] = login.login_token;
  params["amount"] = kTopUpAmount;
  UserMgr::sharedInstance().queryApiName(
      kTopUpApi, &params, 0, kRequestTag,
      [](const Json::Value& envelope) {
        // Logged for every answer that arrives, accepted or not; the toast needs an accepted one.
        plat::ConsoleLog::log(kRequestOkLog);
        if (BaseMgr::isAccepted(envelope)) plat::ui::Toast::tip(std::string(kTopUpDoneText));
      },
      [](const std::string&) { plat::ConsoleLog::log(kRequestErrorLog); });
}

// Asks for the list with one fixed id as both uid and owner_id, and sends the numbers as text. The
// answer's content is dropped; the console line just tells whether the request came through.
void MainViewController::registerClick(plat::ui::Control& /*sender*/) {
  Json::Value params(Json::objectValue);
  params["uid"] = kFollowedListUid;
  params["praise_size"] = "5";
  params["owner_id"] = kFollowedListUid;
  params["new_id"] = "-1";
  UserMgr::sharedInstance().queryApiName(
      kFollowedListApi, &params, kFollowedListCacheSeconds, kRequestTag,
      [](const Json::Value&) { plat::ConsoleLog::log(kRequestOkLog); },
      [](const std::string&) { plat::ConsoleLog::log(kRequestErrorLog); });
}

void MainViewController::testUpload() {
  auto picture = plat::ui::Image::imageNamed(kUploadPicture);
  // A missing picture gives empty bytes, and the posts still go out with empty parts.
  const std::vector<uint8_t> jpeg =
      picture ? picture->jpegData(kUploadQuality) : std::vector<uint8_t>();
  const std::string uid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  std::vector<std::string> types;
  std::vector<std::string> names;
  std::vector<std::vector<uint8_t>> files;
  // The three lists run in parallel: entry i of each describes the same part, so they must grow
  // together. Four rounds give "img1" to "img4", all with the same bytes.
  for (int i = 1; i <= kUploadParts; ++i) {
    types.push_back(kUploadKind);
    names.push_back("img" + std::to_string(i));
    files.push_back(jpeg);
  }
  for (int post = 0; post < kUploadPosts; ++post) {
    // Each post signs its own fields.
    Json::Value params(Json::objectValue);
    params["mod"] = "upload";
    params["act"] = "avatar";
    params["uid"] = uid;
    // The loop does not wait for an answer before the next post: 4 posts of 4 parts send 16 copies
    // of the picture. Both callbacks are empty, so the outcome is not shown here.
    LoginMgr::sharedInstance().postDataUrl(kUploadApi, &params, types, names, files, "types",
                                           "filenames", "files", [](const Json::Value&) {},
                                           [](const std::string&) {});
  }
}
