// AppMain: the application's program entry. It hands control to the
// application object with a new AppDelegate as its delegate, launches it
// with the launch options, runs the loop the host gives it and, when that
// loop ends, lets the application terminate. Answers the loop's result.
#pragma once

#include <functional>

#include <json/value.h>

int AppMain(const Json::Value& launchOptions, const std::function<int()>& runLoop);
