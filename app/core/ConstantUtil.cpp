/*
 * Only the number 1 means on; 0, 2 and -1 all read as off.
 */
#include "app/core/ConstantUtil.h"

#include "platform/Text.h"

bool ConstantUtil::getCommonStausByString(std::string_view text) {
  return plat::text::intValue(text) == 1;
}

std::string ConstantUtil::getCommonStatusString(bool on) { return plat::text::format("%d", on ? 1 : 0); }

bool ConstantUtil::getCommonStausByInt(int64_t value) { return value == 1; }
