// ZELMessageListenerImpl: the application's IM message and group-member
// listener. It re-posts the IM kit's new messages as application
// notifications once the kit reports them; until then it listens to nothing.
#pragma once

#include "imkit/Vossa/source/ZELListeners.h"

class ZELMessageListenerImpl : public ZELMessageListener, public ZELGroupMemberListener {};
