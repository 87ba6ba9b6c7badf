// BQChatModel: one conversation of the recent-message list: the peer or
// group, its unread count and newest message, and what its row shows.
// BQTipMsgModel: a timed toast notice (tag "999"). Plain records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Record.h"

class BQGroupInfoModel;
class GroupUserModel;
class ZELElem;

class BQChatModel : public plat::Record {
  PLAT_RECORD(BQChatModel)

  // The peer's identifier (type 1) or the group id (type 2).
  std::string user;
  int32_t type = 0;
  uint32_t unreadCount = 0;
  // Seconds since 1970.
  double latestTimestamp = 0;
  std::string nickname;
  std::string avatar;
  std::string title;
  std::string detailInfo;
  // A group's members (the record's `group_list`).
  std::vector<std::shared_ptr<GroupUserModel>> members;
  std::string sender;
  std::string groupOwner;
  bool is_admin = false;
  // The newest message's last element; kept apart from the field table
  // (the recent list stores it as a dictionary of its own).
  std::shared_ptr<ZELElem> elem;
  std::shared_ptr<BQGroupInfoModel> groupInfo;
};

class BQTipMsgModel : public plat::Record {
  PLAT_RECORD(BQTipMsgModel)

  std::string content;
  // Milliseconds since 1970, as text.
  std::string expired_time;
  // Seconds the toast stays, as text.
  std::string show_duration;
};
