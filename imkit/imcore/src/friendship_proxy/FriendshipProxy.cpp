#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"

#include "imkit/imcore/src/Logger.h"

namespace imcore {

void FriendshipProxy::OnFriendshipMsg(const Msg& /*msg*/) {
  IMCORE_LOGD("friend cache not set up, friendship msg ignored");
}

}  // namespace imcore
