// Elem: the flat element value that the public message object exchanges
// with the core. It has room for every element kind at once; only the
// members of its own `type` mean anything. Msg::AddElem turns one into a
// stored element, Msg::GetElem turns a stored element back into one.
//
// Also here: the thumbnail and large-picture sizes derived from an original
// picture's height and width.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "imkit/imcore/src/friendship_manager/FriendProfile.h"
#include "imkit/imcore/src/group_manager_proto/NewGroupMemberInfo.h"

namespace imcore {

// Element kinds.
inline constexpr int32_t kElemNone = 0;
inline constexpr int32_t kElemText = 1;
inline constexpr int32_t kElemImage = 4;
inline constexpr int32_t kElemSound = 5;
inline constexpr int32_t kElemCustom = 6;
inline constexpr int32_t kElemFile = 7;
inline constexpr int32_t kElemGroupTips = 9;
inline constexpr int32_t kElemFace = 10;
inline constexpr int32_t kElemLocation = 11;
inline constexpr int32_t kElemGroupReport = 12;
inline constexpr int32_t kElemFriendChange = 13;
inline constexpr int32_t kElemProfileChange = 14;
inline constexpr int32_t kElemVideo = 15;

// Changed group data of a group event: 1 group name, 2 introduction,
// 3 notification, 4 face URL, 5 owner.
struct GroupTipsElem_GroupInfo {
  int32_t type = 0;
  std::string value;

  bool operator==(const GroupTipsElem_GroupInfo&) const = default;
};

struct GroupTipsElem_MemberInfo {
  std::string identifier;
  uint32_t shutup_time = 0;

  bool operator==(const GroupTipsElem_MemberInfo&) const = default;
};

// One user concerned by a friendship change.
struct SNSChangeInfo {
  std::string identifier;
  std::string nickname;
  std::string wording;
  std::string source;
  std::string remark;
  std::string friend_group;

  bool operator==(const SNSChangeInfo&) const = default;
};

struct Elem {
  int32_t type = kElemNone;

  std::string text;

  std::string image_uuid;
  uint32_t image_orig_height = 0;
  uint32_t image_orig_width = 0;
  uint32_t image_orig_size = 0;
  uint32_t image_thumb_height = 0;
  uint32_t image_thumb_width = 0;
  uint32_t image_thumb_size = 0;
  uint32_t image_large_height = 0;
  uint32_t image_large_width = 0;
  uint32_t image_large_size = 0;
  std::string image_orig_url;
  std::string image_thumb_url;
  std::string image_large_url;
  uint32_t image_task_id = 0;
  int32_t image_level = 0;
  int32_t image_format = 0;

  std::string sound_uuid;
  uint32_t sound_data_size = 0;
  uint32_t sound_second = 0;
  uint32_t sound_task_id = 0;
  std::string sound_path;

  std::string custom_data;
  std::string custom_desc;
  std::string custom_ext;
  std::string custom_sound;

  std::string file_uuid;
  std::string file_name;
  uint64_t file_size = 0;
  uint32_t file_task_id = 0;
  std::string file_path;

  int32_t tips_type = 0;
  std::string tips_op_user;
  std::string tips_group_name;
  std::string tips_group_id;
  uint32_t tips_time = 0;
  std::vector<std::string> tips_user_list;
  std::vector<GroupTipsElem_GroupInfo> tips_group_change_list;
  std::vector<GroupTipsElem_MemberInfo> tips_member_change_list;
  FriendProfile tips_op_user_info;
  NewGroupMemberInfo tips_op_member_info;
  std::map<std::string, FriendProfile> tips_changed_user_info;
  std::map<std::string, NewGroupMemberInfo> tips_changed_member_info;
  std::string tips_platform;

  int32_t face_index = 0;
  std::string face_data;

  std::string location_desc;
  double location_longitude = 0;
  double location_latitude = 0;

  int32_t group_report_type = 0;
  std::string group_report_group_id;
  std::string group_report_group_name;
  std::string group_report_op_user;
  uint64_t group_report_msg_key = 0;
  std::string group_report_auth_key;
  std::string group_report_msg;
  std::string group_report_user_data;
  FriendProfile group_report_op_user_info;
  NewGroupMemberInfo group_report_op_member_info;
  std::string group_report_platform;

  int32_t profile_change_type = 0;
  std::string profile_change_from_user;
  std::string profile_change_nickname;

  int32_t sns_type = 0;
  std::vector<SNSChangeInfo> sns_users;
  uint64_t sns_pendency_report_timestamp = 0;
  uint64_t sns_recommend_report_timestamp = 0;
  uint64_t sns_decide_report_timestamp = 0;

  std::string video_uuid;
  std::string snapshot_uuid;
  uint32_t video_task_id = 0;
  std::string video_type;
  uint32_t video_size = 0;
  uint32_t video_duration = 0;
  std::string video_path;
  std::string snapshot_type;
  uint32_t snapshot_size = 0;
  uint32_t snapshot_width = 0;
  uint32_t snapshot_height = 0;
  std::string snapshot_path;

  // Picture: its local path. Voice, file: the raw bytes when the
  // application gave bytes instead of a path. Video: its data field.
  std::string data;

  bool operator==(const Elem&) const = default;
};

// Thumbnail (limit 198) and large-picture (limit 720) sides of an original
// picture of height h and width w: the shorter side is capped at the limit
// and the longer one scaled by the same factor, rounded up. 0 when h or w
// is 0.
uint32_t ImageThumbHeight(uint32_t h, uint32_t w);
uint32_t ImageThumbWidth(uint32_t h, uint32_t w);
uint32_t ImageLargeHeight(uint32_t h, uint32_t w);
uint32_t ImageLargeWidth(uint32_t h, uint32_t w);

}  // namespace imcore
