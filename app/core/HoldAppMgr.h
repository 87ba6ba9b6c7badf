// HoldAppMgr: keeps the application alive in the background with a quiet
// looping sound. The sound and its observers come with the keep-alive
// manager; until then it only holds the lesson-call flag.
#pragma once

class HoldAppMgr {
 public:
  static HoldAppMgr& sharedInstance();

  // YES while a lesson call is being set up.
  void stopHoldplayer(bool flag) { holdplayer_ = flag; }
  bool holdplayer() const { return holdplayer_; }

 private:
  HoldAppMgr() = default;
  bool holdplayer_ = false;
};
