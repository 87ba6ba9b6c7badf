// The answer of a manager whose service is out of reach: the callback's
// failure with 6014 "sdk not login", delivered on the main thread like a
// real reply; without a main thread, at once (CallOnMainThread), so that
// the callback is still called exactly once. A callback held by a shared
// pointer is held by the posted call and freed with it, run or not.
#pragma once

#include <utility>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MainThreadCall.h"

namespace imcore {

// `cb` is a callback's raw or shared pointer.
template <typename CallbackPtr>
void AnswerNotLoggedIn(const char* operation, CallbackPtr cb) {
  IMCORE_LOGW("%s: %d|%s", operation, kErrNotLoggedIn, kTextSdkNotLogin);
  if (cb == nullptr) return;
  CallOnMainThread([cb = std::move(cb)] { cb->OnError(kErrNotLoggedIn, kTextSdkNotLogin); });
}

}  // namespace imcore
