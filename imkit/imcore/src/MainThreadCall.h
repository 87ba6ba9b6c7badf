// CallOnMainThread: delivers one call to the public layer on the main
// thread, through the core's environment, also for a user that has gone
// (its placeholder runs nothing, and the call would be lost with the
// callback, which frees itself when called). When the environment has no
// main thread and refuses the post, the call is made at once.
#pragma once

#include <functional>

namespace imcore {

void CallOnMainThread(std::function<void()> call);

}  // namespace imcore
