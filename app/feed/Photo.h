// Photo: one item of a user's album, a picture or a video, as the album
// screen lists it and the photo browser pages through it: its type text
// ("2" a video), the stored name of its small picture on the resource
// server, and the small and full pictures it holds. The base holds no
// pictures; DownloadPhoto (an item of the resource server) and AssetPhoto
// (a picture of the phone's library) keep the ones they are given.
// Shared by std::shared_ptr between the album's list and its viewers; main
// thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"

class Photo {
 public:
  // The integer value of the type text that marks a video.
  static constexpr int kVideoType = 2;

  virtual ~Photo() = default;

  const std::string& get_Type() const { return type_; }
  void set_Type(const std::string& type) { type_ = type; }
  bool isVideo() const;
  // The small picture's stored name ("2026/03/14/9-1-s.jpg").
  const std::string& getURI() const { return uri_; }
  void setURI(const std::string& uri) { uri_ = uri; }

  virtual plat::ui::Image::Ptr thumbnail() const { return nullptr; }
  virtual plat::ui::Image::Ptr image() const { return nullptr; }

  // The resource base followed by "user/video/" and the stored name with
  // "-s.jpg" made ".mp4" for a video, else by "user/image/" and the name
  // with "-s.jpg" made ".jpg"; empty for an item without a stored name.
  std::string getOriginURL() const;

 private:
  std::string type_;
  std::string uri_;
};

// The album's list, shared by the album screen (which appends to it) and
// the photo browser.
using PhotoArray = std::vector<std::shared_ptr<Photo>>;

class DownloadPhoto : public Photo {
 public:
  plat::ui::Image::Ptr thumbnail() const override { return thumbnail_; }
  plat::ui::Image::Ptr image() const override { return image_; }
  void setThumbnail(plat::ui::Image::Ptr picture) { thumbnail_ = std::move(picture); }
  void setImage(plat::ui::Image::Ptr picture) { image_ = std::move(picture); }

 private:
  plat::ui::Image::Ptr thumbnail_;
  plat::ui::Image::Ptr image_;
};

class AssetPhoto : public Photo {
 public:
  AssetPhoto(plat::ui::Image::Ptr thumbnail, plat::ui::Image::Ptr image)
      : thumbnail_(std::move(thumbnail)), image_(std::move(image)) {}
  plat::ui::Image::Ptr thumbnail() const override { return thumbnail_; }
  plat::ui::Image::Ptr image() const override { return image_; }

 private:
  plat::ui::Image::Ptr thumbnail_;
  plat::ui::Image::Ptr image_;
};
