#include "app/feed/Photo.h"

#include "app/core/AppServerMgr.h"
#include "platform/Text.h"

namespace photoitem {
constexpr const char* kSmallSuffix = "-s.jpg";
constexpr const char* kVideoSuffix = ".mp4";
constexpr const char* kImageSuffix = ".jpg";
constexpr const char* kVideoFolder = "user/video/";
constexpr const char* kImageFolder = "user/image/";
}  // namespace photoitem

bool Photo::isVideo() const { return plat::text::intValue(type_) == kVideoType; }

std::string Photo::getOriginURL() const {
  namespace pi = photoitem;
  if (uri_.empty()) return "";
  const bool video = isVideo();
  return AppServerMgr::sharedInstance().getResUrl() + (video ? pi::kVideoFolder : pi::kImageFolder) +
         plat::text::replaceOccurrences(uri_, pi::kSmallSuffix, video ? pi::kVideoSuffix : pi::kImageSuffix);
}
