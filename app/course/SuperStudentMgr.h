// SuperStudentMgr: shows a teacher's super-student offer (its products and
// the purchase) from a screen and runs a completion block once the user has
// finished with it. The offer screens come with the course subsystem; until
// then there is no offer to show, so the user is finished at once: the block
// runs immediately and nothing is presented. The last teacher asked for is
// kept. Process-wide; main thread.
#pragma once

#include <functional>
#include <string>

namespace plat::ui {
class ViewController;
}

class SuperStudentMgr {
 public:
  static SuperStudentMgr& sharedInstance();
  void showSuperStudentWithTid(const std::string& tid, plat::ui::ViewController* vc,
                               const std::function<void()>& completionBlock);
  const std::string& lastTid() const { return lastTid_; }
  void resetForTesting() { lastTid_.clear(); }

 private:
  SuperStudentMgr() = default;
  std::string lastTid_;
};
