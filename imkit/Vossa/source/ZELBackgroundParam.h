// ZELBackgroundParam: the unread counts the service badges pushes with
// while the application is in the background.
#pragma once

#include <cstdint>

struct ZELBackgroundParam {
  int32_t c2cUnread = 0;
  int32_t groupUnread = 0;
};
