// ZELConnListenerImpl: the application's IM connection and user-status
// listener. It turns the IM kit's connection events into application
// notifications once the kit reports them; until then it listens to nothing.
#pragma once

#include "imkit/Vossa/source/ZELListeners.h"

class ZELConnListenerImpl : public ZELConnListener, public ZELUserStatusListener {};
