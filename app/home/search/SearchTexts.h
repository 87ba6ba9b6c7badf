// The search screens' texts are in the table of the follow lists and the
// related users ("dravin"), beside theirs.
#pragma once

#include "app/home/follow/FollowCell.h"

inline constexpr const char* kSearchTextsTable = kFollowTextsTable;
