// BQChatViewController: the chat screen of one person (`uid`) or one group
// (`gid`, optionally with its `groupInfo`). `from_type` says where it was
// opened from: 1 ordinarily, 2 from a live-class room. `back` runs when the
// user leaves it. Only the opening properties and the title exist so far:
// the title is the group's name with its member count, else the receiver's
// id. The message list, input bar and rows come with the chat screen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/core/BaseViewController.h"

class BQGroupInfoModel;

inline constexpr int32_t kChatFromOrdinary = 1;
inline constexpr int32_t kChatFromLiveRoom = 2;

class BQChatViewController : public BaseViewController {
 public:
  const std::string& uid() const { return uid_; }
  void setUid(const std::string& uid);
  const std::string& gid() const { return gid_; }
  void setGid(const std::string& gid);
  const std::shared_ptr<BQGroupInfoModel>& groupInfo() const { return groupInfo_; }
  void setGroupInfo(std::shared_ptr<BQGroupInfoModel> info);
  int32_t from_type() const { return from_type_; }
  void setFrom_type(int32_t type) { from_type_ = type; }
  const std::function<void()>& back() const { return back_; }
  void setBack(std::function<void()> back) { back_ = std::move(back); }

 private:
  void updateTitle();

  std::string uid_;
  std::string gid_;
  std::shared_ptr<BQGroupInfoModel> groupInfo_;
  int32_t from_type_ = kChatFromOrdinary;
  std::function<void()> back_;
};
