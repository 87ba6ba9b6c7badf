// GetGroupListTask: asks the group service for the groups the signed-in
// user belongs to ("group_open_tcp_svc.get_group_list"), starts long
// polling for every listed group whose entry carries a key, deletes the
// local conversations of groups no longer listed and reports the list.
// The login sync runs it as a child beside the offline message sync (basic
// only, no callback) and merges the groups' message sequences from
// `groups`; the group manager runs it for the application's list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "imkit/imcore/src/SSOTask.h"
#include "imkit/imcore/src/Task.h"
#include "imkit/imcore/src/group_manager_proto/GroupCallbacks.h"
#include "imkit/imcore/src/group_manager_task/GroupListItem.h"

namespace imcore {

inline constexpr const char* kCmdGetGroupList = "group_open_tcp_svc.get_group_list";
inline constexpr uint16_t kGroupListStepReply = 270;

class GetGroupListTask : public IMCoreTask {
 public:
  explicit GetGroupListTask(std::string owner);
  ~GetGroupListTask() override;
  int run() override;

  // True asks only for the fields every caller needs (id, information
  // version, next message sequence, own read sequence and message flag);
  // false adds those of the group cache's settings.
  bool basic_only = true;
  // Told once on the main thread; may be null. The task keeps its share
  // until it has reported.
  std::shared_ptr<IGroupListCallback> callback;
  // The joined groups, in reply order.
  std::vector<GroupListItem> groups;
  SSOTask sso_task;

 private:
  int Report(int code, const std::string& text);
};

// The entry of one listed group: the reply's next message sequence minus 1
// as the latest (0 when the reply has none).
template <class GroupBaseInfo>
GroupListItem GroupListItemOf(const GroupBaseInfo& info) {
  GroupListItem item;
  item.group = info.bytes_group_id();
  item.groupName = info.bytes_group_name();
  item.infoSeq = info.uint32_info_seq();
  item.latestMsgSeq = info.has_uint32_next_msg_seq() ? info.uint32_next_msg_seq() - 1u : 0u;
  const auto& self = info.msg_self_info();
  item.readSeq = self.uint32_read_msg_seq();
  item.recvOpt = self.uint32_msg_flag();
  item.groupType = info.bytes_group_type();
  item.faceURL = info.bytes_face_url();
  item.self_info.join_time = self.uint32_join_time();
  item.self_info.role = self.uint32_role();
  item.self_info.unread_msg_num = self.uint32_unread_msg_num();
  item.self_info.recv_opt = self.uint32_msg_flag();
  return item;
}

}  // namespace imcore
