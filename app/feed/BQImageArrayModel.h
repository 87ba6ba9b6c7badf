// BQImageArrayModel: one picture of the feed's paging picture viewer: the
// addresses of its small and full picture and the text that identifies it
// within the viewer's list, and when it was sent (seconds since 1970,
// which orders a conversation's list). Set by whoever opens the viewer.
#pragma once

#include <string>

class BQImageArrayModel {
 public:
  const std::string& thumbnail() const { return thumbnail_; }
  void setThumbnail(const std::string& v) { thumbnail_ = v; }
  const std::string& bigIma() const { return bigIma_; }
  void setBigIma(const std::string& v) { bigIma_ = v; }
  const std::string& imageId() const { return imageId_; }
  void setImageId(const std::string& v) { imageId_ = v; }
  double time() const { return time_; }
  void setTime(double v) { time_ = v; }

 private:
  std::string thumbnail_;
  std::string bigIma_;
  std::string imageId_;
  double time_ = 0;
};
