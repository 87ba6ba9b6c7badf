// The answer of a manager whose service is out of reach: the callback's
// failure with 6014 "sdk not login", delivered on the main thread like a
// real reply; without a main thread, at once (CallOnMainThread), so that
// the callback is still called exactly once.
#pragma once

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MainThreadCall.h"

namespace imcore {

template <typename Callback>
void AnswerNotLoggedIn(const char* operation, Callback* cb) {
  IMCORE_LOGW("%s: %d|%s", operation, kErrNotLoggedIn, kTextSdkNotLogin);
  if (cb == nullptr) return;
  CallOnMainThread([cb] { cb->OnError(kErrNotLoggedIn, kTextSdkNotLogin); });
}

}  // namespace imcore
