/*
 * Keeps one record, curImageUrl_, of the picture last asked for, and both loading and clearing
 * work through it. The default picture and both change notifications end in loadImageFromURL,
 * which skips a value equal to the record unless forced. A load shows the plain colour until its
 * completion runs, which then announces the picture's size. Clearing forgets the record, so the
 * same picture can be asked for again.
 */
#include "app/whiteboard/WBBgView.h"

#include <memory>

#include "app/core/AppServerMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/ui/ImageUtil.h"
#include "platform/Json.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"

namespace wbbgview {
constexpr const char* kPlainSurface = "2D3132";
}  // namespace wbbgview

WBBgView::WBBgView(const plat::ui::Rect& frame, const std::optional<std::string>& defaultBgUrl)
    : plat::ui::ImageView(frame) {
  if (defaultBgUrl) {
    setContentMode(plat::ui::ContentMode::ScaleAspectFit);
    loadImageFromURL(*defaultBgUrl);
  } else {
    setImage(ImageUtil::getImageWithColorStr(wbbgview::kPlainSurface));
  }
  auto change = [this](const plat::Notification& n) { onOperationChangeBkgImg(n); };
  NotificationUtil::registerNotification(this, change, "Wb_BackgroundImgUrl");
  NotificationUtil::registerNotification(this, change, "Wb_doBackgroundImgUrl");
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { handlerClearBackground(); }, "CLEAR_WB_BACKGROUND");
}

// The notification handlers capture the bare object, so they have to be unregistered before it
// goes.
WBBgView::~WBBgView() { removePageObserver(); }

void WBBgView::onOperationChangeBkgImg(const plat::Notification& notification) {
  if (isWillDestroy_) return;
  const Json::Value& info = notification.userInfo;
  if (!info.isObject() || !info.isMember("backgroundImgUrl") || !info["backgroundImgUrl"].isString()) return;
  int mustCh = 0;
  if (info.isMember("must_ch")) {
    const Json::Value& m = info["must_ch"];
    // Text and numbers both count, so "1" and 1 each force a reload; a value of another type
    // counts as 0.
    mustCh = m.isString() ? plat::text::intValue(m.asString()) : (m.isNumeric() ? m.asInt() : 0);
  }
  loadImageFromURL(info["backgroundImgUrl"].asString(), mustCh > 0);
}

std::string WBBgView::addressFor(const std::string& value) {
  // A value such as "a/b.png" becomes the resource address followed by "user/image/a/b.png". The
  // length is tested too, so a bare "http" is treated as a path.
  if (value.size() >= 6 && value.compare(0, 4, "http") == 0) return value;
  return AppServerMgr::sharedInstance().getResUrl() + "user/image/" + value;
}

void WBBgView::loadImageFromURL(const std::string& value, bool mustUpdate) {
  if (!mustUpdate && curImageUrl_ && *curImageUrl_ == value) return;
  // Recorded before the picture arrives, so a repeat of the same value during the load is dropped
  // as well.
  curImageUrl_ = value;
  setContentMode(plat::ui::ContentMode::ScaleAspectFit);
  // The view may still be in its constructor (a default picture), where it
  // has no handle yet: the completion finds it through its liveness token
  // and takes its handle once it runs.
  std::weak_ptr<bool> alive = alive_;
  plat::net::setImageWithURL(
      *this, addressFor(value), ImageUtil::getImageWithColorStr(wbbgview::kPlainSurface), 0, {},
      [this, alive, value](plat::ui::Image::Ptr image, const plat::net::ImageResult&) {
        // The token expires with the view, so this test has to come before any member is touched.
        // Without an image no size is posted.
        if (!alive.lock() || !image) return;
        setContentMode(plat::ui::ContentMode::ScaleAspectFit);
        Json::Value info(Json::objectValue);
        info["backgroundImgUrl"] = value;
        info["height"] = plat::text::format("%f", image->size().height);
        info["width"] = plat::text::format("%f", image->size().width);
        std::shared_ptr<plat::ui::View> self = shared();
        NotificationUtil::postNotification("Wb_BGImage_Chance",
                                           plat::NotificationObject(std::static_pointer_cast<WBBgView>(self)), info);
      });
}

void WBBgView::handlerClearBackground() {
  // Cancelled first, so that a load still under way does not put its picture over the plain
  // surface.
  plat::net::cancelCurrentImageLoad(*this);
  setContentMode(plat::ui::ContentMode::ScaleToFill);
  setImage(ImageUtil::getImageWithColorStr(wbbgview::kPlainSurface));
  curImageUrl_.reset();
}

void WBBgView::removePageObserver() {
  isWillDestroy_ = true;
  NotificationUtil::removeObserver(this);
}
