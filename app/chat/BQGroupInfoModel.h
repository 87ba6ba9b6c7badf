// BQGroupInfoModel: the application's record of one super-student group,
// filled from the application server's group dictionaries by key. The
// group id also names the IM group of the group's chat. A plain record;
// GroupMgr makes them, the chat screens keep them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/chat/GroupUserModel.h"
#include "platform/Record.h"

class BQGroupInfoModel : public plat::Record {
  PLAT_RECORD(BQGroupInfoModel)

  // A record filled from `dic` by key (null as the empty text, unknown keys
  // skipped); `group_list` is made from `group_number_list`, empty when
  // there is none.
  static std::shared_ptr<BQGroupInfoModel> initWithDic(const Json::Value& dic);

  // Owner's uid and expiry keep the "%@" text of any value they are given.
  void setUid(const Json::Value& value);
  void setExpire_time(const Json::Value& value);
  // The signed-in user owns the group.
  bool isOwnedBySignedInUser() const;

  std::string uid;
  std::string group_id;
  std::string name;
  std::string group_type;
  std::string group_avatar;
  std::string introduction;
  std::string notification;
  std::string create_time;
  std::string nickname;
  std::string avatar;
  int32_t group_number_count = 0;
  // The member dictionaries as the server sent them.
  Json::Value group_number_list{Json::arrayValue};
  std::vector<std::shared_ptr<GroupUserModel>> group_list;
  // Milliseconds since 1970, as text.
  std::string expire_time;
  bool is_expired = false;
};
