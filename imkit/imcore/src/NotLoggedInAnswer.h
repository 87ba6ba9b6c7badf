// The answer of a manager whose service is out of reach: the callback's
// failure with 6014 "sdk not login", delivered on the main thread like a
// real reply; without a main thread, at once, and where a post that never
// runs is dropped, so that the callback is still called exactly once (the
// public layer's callbacks free themselves when called).
#pragma once

#include <memory>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"

namespace imcore {

// Fails `cb` when the last copy of the returned share goes: after the job
// that holds it ran or was dropped.
template <typename Callback>
std::shared_ptr<Callback> FailWhenReleased(Callback* cb, int code, const char* text) {
  return std::shared_ptr<Callback>(cb, [code, text](Callback* c) {
    if (c != nullptr) c->OnError(code, text);
  });
}

template <typename Callback>
void AnswerNotLoggedIn(const char* operation, Callback* cb) {
  IMCORE_LOGW("%s: %d|%s", operation, kErrNotLoggedIn, kTextSdkNotLogin);
  if (cb == nullptr) return;
  IMCoreCtx::GetInstance().RunOnMainThread(
      [answer = FailWhenReleased(cb, kErrNotLoggedIn, kTextSdkNotLogin)] {});
}

}  // namespace imcore
