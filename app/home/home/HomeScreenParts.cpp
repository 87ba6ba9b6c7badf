/*
 * Builds and drives the controls a home screen lays over its list: the online switch in the bar,
 * the sliding tip, the floating publish button and the forms and camera used for publishing. No
 * state is kept here between calls. The caller holds the returned button, its resting top and the
 * last scroll offset, and hands them back as the list scrolls. A live publish form gets a
 * navigation controller of its own, while a picture or video taken with the camera continues to
 * its form on the camera's own stack.
 */
#include "app/home/home/HomeScreenParts.h"

#include <vector>

#include "app/chat/BQRecentMsgViewController.h"
#include "app/core/AppNotifications.h"
#include "app/core/BaseViewController.h"
#include "app/core/DeviceMgr.h"
#include "app/core/NetMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/BQPublishView.h"
#include "app/feed/BQPublishViewController.h"
#include "app/feed/KCVViewController.h"
#include "app/home/home/HomeCardCell.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/FileManager.h"
#include "platform/MainLoop.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MovieAsset.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"

namespace homescreenparts {
// The two tip values are keys that go through HomeCardCell::text, not wording to show directly.
constexpr const char* kOfflineTipKey = "onetooneOff";
constexpr const char* kOnlineTipKey = "onetooneOn";
constexpr const char* kOnlineImage = "online";
constexpr const char* kOfflineImage = "offline";
constexpr const char* kPublishImage = "release_z";
constexpr double kPublishBottomGap = 60;
constexpr double kPublishRightGap = 10;
// How close to the end of the list, in the scroll view's own units, still counts as being at the
// bottom.
constexpr double kBottomEdgeSlack = 2;
constexpr double kTipFont = 12;

plat::ui::Color tipColor() { return plat::ui::Color::fromBytes(235, 45, 57); }
}  // namespace homescreenparts

// If the last owner goes away without run(), the release is posted to the main loop. It therefore
// runs later, not in the middle of whatever is destroying the closures.
HomeScreenParts::ReleaseOnce::~ReleaseOnce() {
  if (release_) plat::runOnMain(std::move(release_));
}

void HomeScreenParts::ReleaseOnce::run() {
  // The member is emptied before the call, so a second run(), a nested one or the destructor finds
  // nothing left to do. The explicit null is needed because a moved-from std::function has an
  // unspecified state.
  auto release = std::move(release_);
  release_ = nullptr;
  if (release) release();
}

std::shared_ptr<plat::ui::Button> HomeScreenParts::makeOnlineSwitch(BaseViewController& screen,
                                                                    std::function<void()> action) {
  using namespace homescreenparts;
  const auto onlineImage = plat::ui::Image::imageNamed(kOnlineImage);
  auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
  // The online picture alone sets the size for both states; without it the button has zero size.
  button->setFrame(plat::ui::Rect({0, 0}, onlineImage ? onlineImage->size() : plat::ui::Size{}));
  button->setImage(onlineImage, plat::ui::kControlStateNormal);
  button->setImage(plat::ui::Image::imageNamed(kOfflineImage), plat::ui::kControlStateSelected);
  button->addTarget(&screen, [action = std::move(action)](plat::ui::Control&) { action(); },
                    plat::ui::kControlEventTouchUpInside);
  screen.navigationItem()->setRightBarButtonItem(plat::ui::BarButtonItem::itemWithCustomView(button));
  // The switch starts hidden, so the holder of the returned button must unhide it.
  button->setHidden(true);
  return button;
}

// Selected means offline. Tapping an unselected switch selects it, stores online as false, reports
// that, and on success tips with the "onetooneOff" text. The switch stays disabled until the
// report ends, so a second tap can't start an overlapping report.
void HomeScreenParts::flipOnlineSwitch(const std::shared_ptr<plat::ui::Button>& onlineSwitch,
                                       std::function<void(const std::string&)> tip) {
  using namespace homescreenparts;
  if (!onlineSwitch) return;
  onlineSwitch->setSelected(!onlineSwitch->isSelected());
  onlineSwitch->setEnabled(false);
  auto& device = DeviceMgr::sharedInstance();
  device.setIsOnline(!onlineSwitch->isSelected());
  std::weak_ptr<plat::ui::Button> weakButton = onlineSwitch;
  // Both callbacks share this object, which covers the case where neither is called: once they are
  // dropped, its destructor still enables the switch. The weak pointer keeps a pending report from
  // holding the button alive.
  auto enable = std::make_shared<ReleaseOnce>([weakButton] {
    if (auto button = weakButton.lock()) button->setEnabled(true);
  });
  device.reportActiveSucc(
      [weakButton, enable, tip = std::move(tip)](const Json::Value&) {
        // Enabling comes before the early return, so an empty tip block doesn't leave the switch
        // disabled.
        enable->run();
        auto button = weakButton.lock();
        if (!button || !tip) return;
        tip(HomeCardCell::text(button->isSelected() ? kOfflineTipKey : kOnlineTipKey));
      },
      [enable](const std::string& error) {
        plat::ui::Toast::tip(error);
        enable->run();
      });
}

void HomeScreenParts::observeTeacherNotices(const void* observer, std::function<void()> signedIn,
                                            std::function<void()> becameTeacher,
                                            std::function<void()> teacherCancelled) {
  // Wraps an action so that an empty one is accepted and its notification then does nothing.
  const auto run = [](std::function<void()> action) {
    return [action = std::move(action)](const plat::Notification&) {
      if (action) action();
    };
  };
  NotificationUtil::registerNotification(observer, run(std::move(signedIn)), kNotificationUserInfoLoaded);
  // Passed by copy because the next registration needs the same action; moving it here would leave
  // that one without it.
  NotificationUtil::registerNotification(observer, run(becameTeacher), kNotificationBecomeTeacher);
  NotificationUtil::registerNotification(observer, run(becameTeacher), kNotificationBecomeTeacherReBecome);
  NotificationUtil::registerNotification(observer, run(std::move(teacherCancelled)), kNotificationBecomeTeacherCancel);
}

// The tip starts at the top of the view, slides down to the screen's viewTop, waits, slides back
// to 0 and removes itself. The closures own the tip through all these steps but don't hold the
// screen.
void HomeScreenParts::showTip(BaseViewController& screen, const std::string& text) {
  using namespace homescreenparts;
  auto view = screen.view();
  auto tip = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
  tip->setFrame(plat::ui::Rect(0, 0, view->frame().width(), kTipHeight));
  tip->setUserInteractionEnabled(false);
  tip->setBackgroundColor(tipColor());
  tip->setTitle(text, plat::ui::kControlStateNormal);
  tip->setTitleColor(plat::ui::Color::whiteColor(), plat::ui::kControlStateNormal);
  tip->titleLabel()->setFont(plat::ui::Font::systemFontOfSize(kTipFont));
  const auto navBackground = screen.getNavBackgroudView();
  // Being placed below the bar background makes the tip come out from behind it. That only works
  // between siblings, so a background with another parent, or none, leads to a plain add on top.
  if (navBackground && navBackground->superview() == view.get()) {
    view->insertSubviewBelowSubview(tip, navBackground.get());
  } else {
    view->addSubview(tip);
  }
  const double top = screen.viewTop();
  plat::ui::View::animateWithDuration(
      kTipSlideSeconds, [tip, top] { UIViewMorlin::setTop(*tip, top); },
      [tip](bool) {
        TimeUtil::delayCall(static_cast<float>(kTipShownSeconds), [tip] {
          plat::ui::View::animateWithDuration(
              kTipSlideSeconds, [tip] { UIViewMorlin::setTop(*tip, 0); },
              [tip](bool) { tip->removeFromSuperview(); });
        });
      });
}

std::shared_ptr<plat::ui::Button> HomeScreenParts::makePublishButton(plat::ui::View& view, double& restingTop,
                                                                     std::function<void()> action) {
  using namespace homescreenparts;
  const auto publishImage = plat::ui::Image::imageNamed(kPublishImage);
  const double w = publishImage ? publishImage->size().width : 0;
  const plat::ui::Rect frame = view.frame();
  auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
  button->setImage(publishImage, plat::ui::kControlStateNormal);
  // The image width serves as both sides of a square. In a 375 by 667 view, a 50 wide image gives
  // a top of 667 - 50 - 60 = 557 and a left of 375 - 50 - 10 = 315. The top is also written to the
  // caller's variable, as followListScroll needs it later.
  restingTop = frame.height() - w - kPublishBottomGap;
  button->setFrame(plat::ui::Rect(frame.width() - w - kPublishRightGap, restingTop, w, w));
  view.addSubview(button);
  button->addTarget(&view, [action = std::move(action)](plat::ui::Control&) { action(); },
                    plat::ui::kControlEventTouchUpInside);
  return button;
}

void HomeScreenParts::movePublishButton(plat::ui::Button* button, double top) {
  if (!button) return;
  // The spring's end state: the headless views apply it at once.
  plat::ui::View::animateWithDuration(kSpringSeconds, 0, 0, [button, top] { UIViewMorlin::setTop(*button, top); });
}

// Scrolling further down the list shifts the button by kPublishSlide from its resting top;
// scrolling back, or an unchanged offset, returns it. Going from offset 100 to 120 shifts it, and
// from 120 to 110 brings it back.
void HomeScreenParts::followListScroll(plat::ui::Button* button, double restingTop, const plat::ui::ScrollView& list,
                                       double& lastOffset) {
  const double offset = list.contentOffset().y;
  // The content still below the visible part. With content 2000 high, bounds 600 and offset 1399,
  // rest is 1, within the slack, so the button stays put. Without these limits, the bounce at
  // either end would read as a change of direction.
  const double rest = list.contentSize().height - list.bounds().height() - offset;
  if (offset > 0 && rest > homescreenparts::kBottomEdgeSlack) {
    movePublishButton(button, restingTop + (offset > lastOffset ? kPublishSlide : 0));
  }
  // Stored even when the button wasn't moved, so the next comparison starts from the latest
  // position.
  lastOffset = offset;
}

std::shared_ptr<BQPublishView> HomeScreenParts::openPublishChooser(const std::shared_ptr<plat::ui::Button>& button,
                                                                   std::function<void()> photo,
                                                                   std::function<void()> live) {
  auto chooser = std::make_shared<BQPublishView>();
  chooser->setBtn(button);
  chooser->setIsTeacher(true);
  // The moments choice runs photo and stops. Any other index ends in live, and the live choice
  // first goes through the camera and microphone checks, whose outcome isn't read here.
  chooser->setBack([photo = std::move(photo), live = std::move(live)](int index) {
    if (index == kPublishChoiceMoments) {
      if (photo) photo();
      return;
    }
    if (index == kPublishChoiceLive) {
      DeviceMgr::sharedInstance().checkCamera();
      DeviceMgr::sharedInstance().checkMic();
    }
    if (live) live();
  });
  chooser->show();
  return chooser;
}

void HomeScreenParts::presentLivePublish(BaseViewController& screen, const std::shared_ptr<plat::ui::TableView>& table,
                                         const std::shared_ptr<BQDynamicModel>& model) {
  auto publish = std::make_shared<BQPublishViewController>();
  publish->setPublishType(kPublishLiveClass);
  // The form gets its type, table and model before it is presented, so they are already set when
  // it appears.
  publish->setHome_tableView(table);
  publish->setModel(model);
  screen.presentViewController(plat::ui::NavigationController::withRootViewController(publish), true);
  NotificationUtil::postNotification(kNotificationCheckNetSpeed);
}

void HomeScreenParts::presentCamera(BaseViewController& screen,
                                    const std::shared_ptr<plat::ui::CameraCaptureControllerDelegate>& delegate) {
  DeviceMgr::sharedInstance().checkCamera();
  DeviceMgr::sharedInstance().checkMic();
  // The capture controller is also a navigation stack, which lets pushPublish later put the form
  // on top of it.
  auto camera = plat::ui::CameraCaptureController::make(std::make_shared<KCVViewController>());
  camera->setDelegate(delegate);
  screen.presentViewController(camera, true);
}

namespace homescreenparts {
// The shared last step for pictures and videos. The caller must have set the media on the form
// already, since this pushes it at once.
void pushPublish(plat::ui::CameraCaptureController& camera, const std::shared_ptr<BQPublishViewController>& publish,
                 const std::shared_ptr<plat::ui::TableView>& table, const std::shared_ptr<BQDynamicModel>& model) {
  publish->setPublishType(kPublishTakenMedia);
  publish->setHome_tableView(table);
  publish->setModel(model);
  camera.pushViewController(publish, true);
}
}  // namespace homescreenparts

void HomeScreenParts::pushPicturePublish(plat::ui::CameraCaptureController& camera,
                                         const plat::ui::Image::Ptr& picture,
                                         const std::shared_ptr<plat::ui::TableView>& table,
                                         const std::shared_ptr<BQDynamicModel>& model) {
  auto publish = std::make_shared<BQPublishViewController>();
  // The picture is passed through the size and width limits first, so the form holds the result
  // and not the original capture.
  publish->setImage(ImageUtil::fixImageWithMaxSize(kPictureMaxKb, kPictureMaxWidth, picture));
  homescreenparts::pushPublish(camera, publish, table, model);
}

void HomeScreenParts::pushVideoPublish(plat::ui::CameraCaptureController& camera, const std::string& path,
                                       const std::shared_ptr<plat::ui::TableView>& table,
                                       const std::shared_ptr<BQDynamicModel>& model) {
  auto publish = std::make_shared<BQPublishViewController>();
  const auto bytes = plat::FileManager::contentsOfFile(path);
  publish->setImage(videoFrame(path));
  publish->setVideoPath(path);
  // The whole file is held in memory. If it can't be read, the form gets empty data but still has
  // the path.
  publish->setVideoData(bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>());
  homescreenparts::pushPublish(camera, publish, table, model);
}

// Returns null when no asset can be made from the path or it isn't readable, so a caller must
// accept a video without a picture.
plat::ui::Image::Ptr HomeScreenParts::videoFrame(const std::string& path) {
  const auto asset = plat::ui::MovieAsset::assetWithPath(path);
  return asset && asset->isReadable() ? asset->copyFirstFrame() : nullptr;
}
