/*
 * Builds the resource addresses of album items and downloads their pictures. A factory makes the
 * record and stores its address, downloadImageWithCompletion starts the request, and its end fills
 * one picture slot, sets the status, calls the block and asks for a content notification. Those
 * notifications pass through a set of pending names, so a burst of finished downloads leads to few
 * redraws.
 */
#include "app/feed/Photo.h"

#include <set>
#include <string>

#include "app/core/AppServerMgr.h"
#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/net/HttpRequest.h"

namespace photoitem {
constexpr const char* kSmallSuffix = "-s.jpg";
constexpr const char* kVideoSuffix = ".mp4";
constexpr const char* kImageSuffix = ".jpg";
constexpr const char* kVideoFolder = "user/video/";
constexpr const char* kImageFolder = "user/image/";
constexpr double kDownloadSeconds = 30;

// Names whose notification is on its way; main thread.
std::set<std::string>& pendingNames() {
  // Allocated once and not freed, so a task that runs late during shutdown still finds a valid
  // set.
  static auto* names = new std::set<std::string>();
  return *names;
}
}  // namespace photoitem

void postCoalescedNotification(const char* name) {
  // Copied, because the tasks run after the caller's pointer may have gone.
  const std::string key = name;
  plat::postToMain([key] {
    // The set is touched on the main thread alone and so needs no lock. If three requests run
    // before the posted task does, the first inserts the name and the other two return here.
    if (!photoitem::pendingNames().insert(key).second) return;
    plat::MainLoop::main().post([key] {
      // Erased before posting, so an observer that asks for the same name again gets a new
      // notification.
      photoitem::pendingNames().erase(key);
      plat::NotificationCenter::defaultCenter().postNotificationName(key);
    });
  });
}

bool Photo::isVideo() const { return plat::text::intValue(type_) == kVideoType; }

std::string Photo::getThumbnailURL() const {
  // A video's thumbnail is a picture too, so it also comes from the image folder.
  return AppServerMgr::sharedInstance().getResUrl() + photoitem::kImageFolder + uri_;
}

std::string Photo::getOriginURL() const {
  namespace pi = photoitem;
  if (uri_.empty()) return "";
  const bool video = isVideo();
  // The stored name "2026/03/14/9-1-s.jpg" gives "user/video/2026/03/14/9-1.mp4" for type "2" and
  // "user/image/2026/03/14/9-1.jpg" for type "1", each after the resource base.
  return AppServerMgr::sharedInstance().getResUrl() + (video ? pi::kVideoFolder : pi::kImageFolder) +
         plat::text::replaceOccurrences(uri_, pi::kSmallSuffix, video ? pi::kVideoSuffix : pi::kImageSuffix);
}

std::shared_ptr<DownloadPhoto> Photo::initwithURL(bool thumbnail, const std::string& url, CompletionBlock block) {
  auto photo = std::make_shared<DownloadPhoto>(kStatusDownloading);
  (thumbnail ? photo->thumbnailUrl_ : photo->url_) = url;
  // The address must be stored before this call, which reads it back from the record. The record
  // must also be held by a shared pointer already, as the download calls shared_from_this.
  photo->downloadImageWithCompletion(thumbnail, std::move(block));
  return photo;
}

std::shared_ptr<DownloadPhoto> Photo::initPresudo() { return std::make_shared<DownloadPhoto>(kStatusPresudo); }

std::shared_ptr<DownloadPhoto> Photo::initAddSign() { return std::make_shared<DownloadPhoto>(kStatusAddSign); }

void DownloadPhoto::downloadImageWithCompletion(bool thumbnail, CompletionBlock block) {
  auto request = plat::net::HttpRequest::requestWithURL(thumbnail ? thumbnailUrl_ : url_);
  request->setTimeOutSeconds(photoitem::kDownloadSeconds);
  auto self = shared_from_this();
  // The record stays alive until its download ends, as the grid may drop
  // it meanwhile (a refresh).
  auto finish = [self, thumbnail, block](plat::ui::Image::Ptr picture, const std::string& error) {
    (thumbnail ? self->thumbnail_ : self->image_) = picture;
    // Set after the picture is stored, so the status does not turn ready ahead of it.
    self->status_ = (!error.empty() || !picture) ? kStatusFailed : kStatusReady;
    if (block) block(self->image_, error);
    postCoalescedNotification(kContentUpdateNotification);
  };
  // An answer of any status ends the task without an error; a body that
  // is no picture (a refusal's page) leaves the record failed.
  request->setCompletionBlock([finish](plat::net::HttpRequest& r) {
    finish(plat::ui::Image::imageWithData(r.responseData()), "");
  });
  request->setFailedBlock([finish](plat::net::HttpRequest& r) {
    // The fallback text keeps the error non-empty, which is how the block can tell a failed
    // request.
    finish(nullptr, r.error() ? r.error()->description : std::string("failed"));
  });
  request->startAsynchronous();
}
