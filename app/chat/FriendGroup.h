// FriendGroup: a section of the friend list: its title, its members, whether
// it is unfolded and how many of its members are online. A plain record.
#pragma once

#include <memory>
#include <string>
#include <vector>

class UserModel;

class FriendGroup {
 public:
  std::string name;
  std::vector<std::shared_ptr<UserModel>> friends;
  int64_t online = 0;

  bool isOpened() const { return opened_; }
  void setOpened(bool on) { opened_ = on; }

 private:
  bool opened_ = false;
};
