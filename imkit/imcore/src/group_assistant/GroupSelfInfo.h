// GroupSelfInfo: the signed-in user's membership in one group.
#pragma once

#include <cstdint>

namespace imcore {

struct GroupSelfInfo {
  uint32_t join_time = 0;
  uint32_t role = 0;
  uint32_t unread_msg_num = 0;
  uint32_t recv_opt = 0;
};

}  // namespace imcore
