// BQImageArrayModel: one picture of the paging picture viewer: the text
// that identifies it within the viewer's list (in chats the message id, or
// the local file path before there is one), the addresses or bundle names
// of its small and large picture, and the time that orders a
// conversation's list (in chats the message time). A record by property
// name ("imageId", "thumbnail", "bigIma", "time"), as the conversation
// lists store it. Set by whoever opens the viewer; shared by
// std::shared_ptr; main thread.
#pragma once

#include <string>

#include "platform/Record.h"

class BQImageArrayModel : public plat::Record {
  PLAT_RECORD(BQImageArrayModel)

  const std::string& imageId() const { return imageId_; }
  void setImageId(const std::string& v) { imageId_ = v; }
  const std::string& thumbnail() const { return thumbnail_; }
  void setThumbnail(const std::string& v) { thumbnail_ = v; }
  const std::string& bigIma() const { return bigIma_; }
  void setBigIma(const std::string& v) { bigIma_ = v; }
  double time() const { return time_; }
  void setTime(double v) { time_ = v; }

 private:
  std::string imageId_;
  std::string thumbnail_;
  std::string bigIma_;
  double time_ = 0;
};
