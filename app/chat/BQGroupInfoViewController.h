// BQGroupInfoViewController: the group information screen, opened from a
// group chat with the chat's title and the group's record. Its members,
// settings and editors are not built yet: it shows the title only.
// Main thread.
#pragma once

#include <memory>

#include "app/core/BaseViewController.h"

class BQGroupInfoModel;

class BQGroupInfoViewController : public BaseViewController {
 public:
  const std::shared_ptr<BQGroupInfoModel>& groupInfo() const { return groupInfo_; }
  void setGroupInfo(std::shared_ptr<BQGroupInfoModel> info) { groupInfo_ = std::move(info); }

 private:
  std::shared_ptr<BQGroupInfoModel> groupInfo_;
};
