#include "app/chat/BQChatViewController.h"

#include <utility>

#include "app/chat/BQGroupInfoModel.h"
#include "platform/Text.h"

void BQChatViewController::setUid(const std::string& uid) {
  uid_ = uid;
  updateTitle();
}

void BQChatViewController::setGid(const std::string& gid) {
  gid_ = gid;
  updateTitle();
}

void BQChatViewController::setGroupInfo(std::shared_ptr<BQGroupInfoModel> info) {
  groupInfo_ = std::move(info);
  updateTitle();
}

void BQChatViewController::updateTitle() {
  if (groupInfo_) {
    // A group's title: its name and member count, "%@(%d)".
    setTitle(plat::text::format("%s(%d)", groupInfo_->name.c_str(),
                                static_cast<int>(groupInfo_->group_number_count)));
  } else {
    setTitle(gid_.empty() ? uid_ : gid_);
  }
}
