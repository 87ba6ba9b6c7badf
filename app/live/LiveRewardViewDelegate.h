// LiveRewardViewDelegate: what the room that opened a reward popup
// (LiveRewardView) hears; both optional. Main thread.
#pragma once

#include <cstdint>

class LiveRewardViewDelegate {
 public:
  virtual ~LiveRewardViewDelegate() = default;
  // The reward was accepted; the amount in fen (coins x 100).
  virtual void giveSucc(int64_t amount) { (void)amount; }
  // The amount is more than the cached balance; nothing was sent.
  virtual void giveFileByNoTEnough() {}
};
