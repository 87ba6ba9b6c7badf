// AppMain: the application's program entry. It makes a new AppDelegate the
// application object's delegate and hands control to the system's
// application loop (the host's: launch, run, terminate), answering the
// loop's result.
#pragma once

#include <functional>

int AppMain(const std::function<int()>& applicationLoop);
