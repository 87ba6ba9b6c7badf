/*
 * Takes the pictures picked in the base photo grid, encodes them and sends them with the
 * complaint's parameters through UserMgr, which answers through a reply block or a failure block.
 * submit() checks the count, fills three parallel lists and puts an overlay on the key window;
 * setProgress() then feeds the overlay until a reply, a failure or a logout leads to its removal.
 * The blocks hold the screen weakly, so an answer that comes after the screen is gone does
 * nothing. A shared_ptr must own the screen before viewDidLoad() or submit() runs, since both call
 * shared_from_this().
 */
#include "app/ui/BQComplaintViewController.h"

#include <set>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/core/AppNotifications.h"
#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "app/core/ToolObject.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/ReportUtil.h"
#include "app/ui/ShowProgressView.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace complaintscreen {
constexpr const char* kTable = "quilm";
constexpr const char* kTitleKey = "complaint";
constexpr const char* kCancelKey = "cancel";
constexpr const char* kSubmitKey = "submit";
constexpr const char* kMinimumKey = "minimum_photo";
constexpr const char* kTooManyKey = "can_not_exceed_10_photos";
constexpr const char* kSuccessKey = "report_success";
constexpr const char* kRepeatedKey = "recomplaint";
constexpr const char* kUnknownErrorKey = "unknown_error";
constexpr const char* kImageKind = "image";
constexpr const char* kImageField = "image";
constexpr int32_t kModeSubmit = 1;
// Upload names carry a random part; a repeat within one complaint would
// make one picture replace another on the server, so a name is drawn again.
constexpr int kNameDraws = 8;

void tip(const char* key) { plat::ui::Toast::tip(LangUtil::langForKey(key, kTable)); }
}  // namespace complaintscreen

BQComplaintViewController::BQComplaintViewController() {
  setType(complaintscreen::kModeSubmit);
  setBaseSourceType(kPhotoSourceAlbum);
}

BQComplaintViewController::~BQComplaintViewController() {
  // The token is valid only if submit() got as far as registering the logout observer.
  if (signedOutToken_.isValid()) plat::NotificationCenter::defaultCenter().removeObserver(signedOutToken_);
}

std::shared_ptr<BQComplaintViewController> BQComplaintViewController::initWithDic(
    std::shared_ptr<Json::Value> dic) {
  auto screen = std::make_shared<BQComplaintViewController>();
  // A null dictionary leaves the member's empty object in place, so submit() can dereference
  // paramsDic_ without a check.
  if (dic) screen->paramsDic_ = std::move(dic);
  return screen;
}

void BQComplaintViewController::viewDidLoad() {
  BQTempPhotoViewController::viewDidLoad();
  setTitle(LangUtil::langForKey(complaintscreen::kTitleKey, complaintscreen::kTable));
  // The screen holds this block through its own navigation item, so a strong capture would form a
  // cycle and keep the screen alive.
  std::weak_ptr<BQComplaintViewController> weak =
      std::static_pointer_cast<BQComplaintViewController>(shared_from_this());
  navigationItem()->setLeftBarButtonItem(plat::ui::BarButtonItem::itemWithTitle(
      LangUtil::langForKey(complaintscreen::kCancelKey, complaintscreen::kTable),
      plat::ui::BarButtonItemStyle::Plain, [weak](plat::ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->cancel();
      }));
  if (auto right = navigationItem()->rightBarButtonItem()) {
    right->setTitle(LangUtil::langForKey(complaintscreen::kSubmitKey, complaintscreen::kTable));
  }
}

void BQComplaintViewController::submit() {
  // This is a local vector, so dropping its last entry leaves the grid as it is. One entry gives
  // no picture; twelve give eleven, which is over the limit.
  std::vector<ImagePtr> pictures = getPhotos();
  if (!pictures.empty()) pictures.pop_back();  // the add-picture tile
  if (pictures.empty()) {
    complaintscreen::tip(complaintscreen::kMinimumKey);
    return;
  }
  if (pictures.size() > kMaxPictures) {
    complaintscreen::tip(complaintscreen::kTooManyKey);
    return;
  }

  const std::string uid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  std::vector<std::vector<uint8_t>> files;
  std::vector<std::string> types;
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const auto& picture : pictures) {
    // A null picture still adds an empty file, which keeps files, types and names the same length
    // and matched by index.
    files.push_back(picture ? picture->jpegData(1.0) : std::vector<uint8_t>());
    types.push_back(complaintscreen::kImageKind);
    std::string name = NSStringUtils::getFileNamesWithLoginID(uid)[0];
    // The first name counts as draw one, so at most seven more follow and the loop ends even if
    // the names keep repeating.
    for (int draw = 1; taken.count(name) && draw < complaintscreen::kNameDraws; ++draw) {
      name = NSStringUtils::getFileNamesWithLoginID(uid)[0];
    }
    taken.insert(name);
    names.push_back(name);
  }
  // Comes out as "a,b,c" in upload order. The dictionary is shared with whoever passed it in, and
  // a second submit overwrites the field.
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
  (*paramsDic_)[complaintscreen::kImageField] = joined;

  // An earlier submit may have left its overlay up; replacing the pointer alone would leave that
  // one in the window.
  removeProgressView();
  showProgressView_ = ShowProgressView::create();
  if (plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow()) {
    if (showProgressView_) {
      showProgressView_->setFrame(window->frame());
      window->addSubview(showProgressView_);
    }
  }

  std::weak_ptr<BQComplaintViewController> weak =
      std::static_pointer_cast<BQComplaintViewController>(shared_from_this());
  // A sign-in that ended elsewhere answers neither block: the prompt that
  // follows must not stay under the overlay.
  if (!signedOutToken_.isValid()) {
    // Registered once and kept until the destructor, so repeated submits do not stack up
    // observers.
    signedOutToken_ = plat::NotificationCenter::defaultCenter().addObserverForName(
        kNotificationLoggedOut, {}, [weak](const plat::Notification&) {
          if (auto self = weak.lock()) self->removeProgressView();
        });
  }
  std::weak_ptr<plat::net::HttpUploadProgressDelegate> progress =
      std::static_pointer_cast<BQComplaintViewController>(shared_from_this());
  UserMgr::sharedInstance().report(
      *paramsDic_, progress, types, names, files,
      [weak](const Json::Value& reply) {
        if (auto self = weak.lock()) self->answered(reply);
      },
      [weak](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        // Nothing closes the screen on this path, so the user can submit again.
        self->removeProgressView();
        complaintscreen::tip(complaintscreen::kUnknownErrorKey);
      });
}

void BQComplaintViewController::answered(const Json::Value& reply) {
  const int64_t code =
      plat::json::intValue(Json::Value(ToolObject::getStringValueInDic(reply, "code")));
  if (code == kReportRepeatedCode) {
    complaintscreen::tip(complaintscreen::kRepeatedKey);
  } else if (code == 0) {
    complaintscreen::tip(complaintscreen::kSuccessKey);
  }
  std::weak_ptr<BQComplaintViewController> weak =
      std::static_pointer_cast<BQComplaintViewController>(shared_from_this());
  // Runs for whatever code came back, including those that show no toast. The overlay stays up
  // during the delay and goes just before the screen closes.
  TimeUtil::delayCall(kCloseDelaySeconds, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->removeProgressView();
    self->cancel();
  });
}

// May be called while no overlay exists, and then does nothing. A progress of 0.42 sets the ring
// to 0.42 and the label to 42%.
void BQComplaintViewController::setProgress(double progress) {
  if (!showProgressView_) return;
  if (auto ring = showProgressView_->shapeLayerProgress()) ring->setStrokeEnd(progress);
  if (auto label = showProgressView_->percentLabel()) {
    label->setText(plat::text::format("%.0f%%", progress * 100));
  }
}

void BQComplaintViewController::cancel() {
  // The screen is presented inside its navigation screen.
  plat::ui::ViewController* presented = navigationController();
  (presented ? presented : this)->dismissViewControllerAnimated(true);
}

// A new submit, a failure, a logout and the delayed close may each call this; with no overlay left
// it does nothing.
void BQComplaintViewController::removeProgressView() {
  if (showProgressView_) showProgressView_->removeFromSuperview();
  showProgressView_.reset();
}
