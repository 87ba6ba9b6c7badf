/*
 * Ties WeiboKit to its local implementation, LocalWeiboKit, through the PLAT_KIT_SLOT macro.
 */
#include "platform/WeiboKit.h"

#include "platform/KitSlot.h"

namespace plat {

PLAT_KIT_SLOT(WeiboKit, LocalWeiboKit)

}  // namespace plat
