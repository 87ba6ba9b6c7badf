// ChatNoticeModel: a notice row of the recent list: the admire-and-discuss
// row (tag 1) or the star-class assessment row (tag 2), showing the newest
// entry of its server list. Filled from that entry by key; `type` is the
// entry's own type and stands over the conversation's. A plain record.
#pragma once

#include <cstdint>
#include <string>

#include "app/chat/BQChatModel.h"

inline constexpr int32_t kNoticeTagAdmire = 1;
inline constexpr int32_t kNoticeTagEvaluate = 2;

class ChatNoticeModel : public BQChatModel {
  PLAT_RECORD(ChatNoticeModel)

  int32_t noticeTag = 0;
  bool showTips = false;
  uint64_t listIndex = 0;
  uint64_t star = 0;
  std::string tag;
  std::string from_uid;
  // Milliseconds since 1970, as text.
  std::string create_time;
  std::string noticeType;
  int32_t content_type = 0;
  int32_t type = 0;
};
