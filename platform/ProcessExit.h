// ProcessExit: ends the process with an exit code, as the application asks
// when it must not go on (a forced update). The host keeps the default
// (the process ends); tests install a handler that records the code
// instead. Main thread; owned by the platform layer.
#pragma once

#include <functional>

namespace plat {

void exitProcess(int code);
// Null restores the default.
void setProcessExitHandlerForTesting(std::function<void(int code)> handler);

// Grows by one in the child at each fork. A cache of the process's ids or
// of random bytes filled under one value must be filled again under
// another, or a child would repeat what its parent has.
unsigned forkGeneration();

}  // namespace plat
