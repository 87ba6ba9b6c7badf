// Test support: running code on "drxthread" and waiting there for a state.
#pragma once

#include <chrono>
#include <functional>

#include "imkit/DrxSDK/source/DrxRunloop.h"

inline void OnDrxThread(const std::function<void()>& fn) {
  DrxRunloop::instance().thread()->perform(fn, true);
}

// Asks `done` on "drxthread" until it holds or ten seconds of real time
// passed (socket traffic runs on real time even under a manual clock).
inline bool WaitOnDrxThread(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool ok = false;
  while (!ok && std::chrono::steady_clock::now() < limit) OnDrxThread([&] { ok = done(); });
  return ok;
}
