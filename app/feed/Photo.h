// Photo: one item of a user's album, a picture or a video, as the album
// grid lists it and the photo browser pages through it: its type text
// ("1" photo, "2" video), the stored name of its thumbnail on the resource
// server, its status and the thumbnail and full picture it holds. The base
// answers status 2 (failed) and no pictures; the album's records are
// DownloadPhoto, made by the factories below, which fetch their pictures
// from the resource server with the platform's HTTP client; AssetPhoto
// holds pictures of the phone's library.
// Statuses: 0 downloading, 1 ready, 2 failed, 3 the placeholder tile at the
// grid's end while a further page is requested, 4 the own album's add tile.
// A finished download posts "photoContentUpdate", coalesced by name on the
// main loop. Shared by std::shared_ptr between the album store and its
// viewers; main thread (the status may be read from any thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"

class DownloadPhoto;

// Posts the notification on the main loop soon, once for any number of
// requests made before it went out.
void postCoalescedNotification(const char* name);

class Photo {
 public:
  static constexpr int kVideoType = 2;
  static constexpr int64_t kStatusDownloading = 0;
  static constexpr int64_t kStatusReady = 1;
  static constexpr int64_t kStatusFailed = 2;
  static constexpr int64_t kStatusPresudo = 3;
  static constexpr int64_t kStatusAddSign = 4;
  static constexpr const char* kContentUpdateNotification = "photoContentUpdate";

  // The picture (nil after a thumbnail download) and the error text (empty
  // when the download gave a picture).
  using CompletionBlock = std::function<void(const plat::ui::Image::Ptr& image, const std::string& error)>;

  virtual ~Photo() = default;

  // A download record with status 0, fetching at once: the thumbnail when
  // `thumbnail` is set (the URL is kept as its thumbnail URL), else the
  // full-size file.
  static std::shared_ptr<DownloadPhoto> initwithURL(bool thumbnail, const std::string& url,
                                                     CompletionBlock block = {});
  static std::shared_ptr<DownloadPhoto> initPresudo();
  static std::shared_ptr<DownloadPhoto> initAddSign();

  virtual int64_t getStatus() const { return kStatusFailed; }
  bool isPresudo() const { return getStatus() == kStatusPresudo; }
  bool isAddSign() const { return getStatus() == kStatusAddSign; }

  const std::string& get_Type() const { return type_; }
  void set_Type(const std::string& type) { type_ = type; }
  bool isVideo() const;
  // The thumbnail's stored name ("2026/03/14/9-1-s.jpg").
  const std::string& getURI() const { return uri_; }
  void setURI(const std::string& uri) { uri_ = uri; }

  virtual plat::ui::Image::Ptr thumbnail() const { return nullptr; }
  virtual plat::ui::Image::Ptr image() const { return nullptr; }

  // The resource base, "user/image/" and the stored name.
  std::string getThumbnailURL() const;
  // The resource base followed by "user/video/" and the stored name with
  // "-s.jpg" made ".mp4" for a video, else by "user/image/" and the name
  // with "-s.jpg" made ".jpg"; empty for an item without a stored name.
  std::string getOriginURL() const;

 private:
  std::string type_;
  std::string uri_;
};

// The album's list, shared by the album store and the photo browser.
using PhotoArray = std::vector<std::shared_ptr<Photo>>;

class DownloadPhoto : public Photo, public std::enable_shared_from_this<DownloadPhoto> {
 public:
  explicit DownloadPhoto(int64_t status = kStatusDownloading) : status_(status) {}

  int64_t getStatus() const override { return status_.load(); }
  plat::ui::Image::Ptr thumbnail() const override { return thumbnail_; }
  plat::ui::Image::Ptr image() const override { return image_; }
  void setThumbnail(plat::ui::Image::Ptr picture) { thumbnail_ = std::move(picture); }
  void setImage(plat::ui::Image::Ptr picture) { image_ = std::move(picture); }
  const std::string& url() const { return url_; }
  const std::string& thumbnail_url() const { return thumbnailUrl_; }

  // Fetches the thumbnail (`thumbnail` set) or the full-size file; the
  // status becomes 1 with a picture, 2 on a failure or data that is no
  // picture; then the block and "photoContentUpdate".
  void downloadImageWithCompletion(bool thumbnail, CompletionBlock block);

 private:
  friend class Photo;
  std::atomic<int64_t> status_;
  plat::ui::Image::Ptr thumbnail_;
  plat::ui::Image::Ptr image_;
  std::string url_;
  std::string thumbnailUrl_;
};

class AssetPhoto : public Photo {
 public:
  AssetPhoto(plat::ui::Image::Ptr thumbnail, plat::ui::Image::Ptr image)
      : thumbnail_(std::move(thumbnail)), image_(std::move(image)) {}
  int64_t getStatus() const override { return kStatusReady; }
  plat::ui::Image::Ptr thumbnail() const override { return thumbnail_; }
  plat::ui::Image::Ptr image() const override { return image_; }

 private:
  plat::ui::Image::Ptr thumbnail_;
  plat::ui::Image::Ptr image_;
};
