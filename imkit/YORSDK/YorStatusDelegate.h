// YorStatusDelegate: the push listener registered for the status service's
// two pushes. It does nothing: the callback receiver handles both commands
// before any listener would be called.
#pragma once

#include "imkit/YORSDK/YorProtocols.h"

class YorStatusDelegate : public YorPushListenerProtocol {};
