// CallOnMainThread: delivers one call to the public layer on the main
// thread, through the core's environment (also for a user that has gone:
// its placeholder runs nothing). The public layer's callbacks free
// themselves when called, so each must be called exactly once: when the
// environment refuses the post (no main thread) or drops it before it runs,
// the call is made where that happens instead of being lost with what it
// holds.
#pragma once

#include <functional>

namespace imcore {

void CallOnMainThread(std::function<void()> call);

}  // namespace imcore
