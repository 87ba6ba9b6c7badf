// The readers of group records as the group service sends them: the public
// information of a group (a search hit or a public read), a member of a
// group-information reply and a group of one. Shared by the group manager's
// reads and the group tasks.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "imkit/imcore/src/GroupCacheInfo.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/ZELUser.h"
#include "imkit/imcore/src/group_manager_proto/GroupRecords.h"
#include "imkit/imcore/src/pbgen/commands/GroupSelection.h"

namespace imcore {

// The read sequence a public record's last message is built with, so that
// it counts as read.
inline constexpr uint32_t kPublicRecordReadAll = 4294967295u;

// The public record of one reply item; `users` names the tiny ids. The
// last message is built for a conversation of its own; an item without one
// gets the message built from the empty server message when
// `emptyLastMsgToo`, none otherwise.
GroupDetailInfo PublicRecordOf(const std::string& owner, const group_public::GroupBasePublicInfo& item,
                               const std::map<uint64_t, ZELUser>& users, bool emptyLastMsgToo);

// The first item of `items` that carries an error code, logged; null when
// there is none.
template <class Items>
const group_public::CmdErrorCode* PublicItemError(const std::string& command, const Items& items) {
  for (const auto& item : items) {
    if (item.msg_cmd_error_code().uint32_code() == 0) continue;
    IMCORE_LOGE("ApiCall(%s) resp item uint32_err_code failed: %d, msg=%s", command.c_str(),
                static_cast<int>(item.msg_cmd_error_code().uint32_code()),
                item.msg_cmd_error_code().bytes_err_msg().c_str());
    return &item.msg_cmd_error_code();
  }
  return nullptr;
}

// A member of a group-information reply, without its identifier; a
// repeated custom key keeps its first value.
MemberInfo MemberInfoOf(const group_info::GroupMemberInfo& entry);

// A group of a group-information reply (sub-command 1). `owner` stays
// empty; the two options of field 50 give `isMemberVisible` and
// `isSearchable` (0 without them); the last message is not read.
GroupDetailInfo GroupDetailInfoOf(const group_info::GroupBaseInfo& group);

}  // namespace imcore
