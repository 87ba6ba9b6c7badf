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

}  // namespace plat
