// UserAlertView: the user card of a live room, shown over the room for a
// user id with its private-message, follow and home-page actions. The
// card comes with the live rooms; until then `show` keeps the user id and
// whether that user is the room's teacher, shows nothing, and the actions
// run only when a caller invokes them. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

class UserAlertView : public plat::ui::View {
 public:
  using Block = std::function<void()>;

  void setPrivateClick(Block block) { privateClick_ = std::move(block); }
  void setAttentionClick(Block block) { attentionClick_ = std::move(block); }
  void setShowIndex(Block block) { showIndex_ = std::move(block); }
  void show(const std::string& uid, bool isLiveOwner);

  const std::string& uid() const { return uid_; }
  bool isLiveOwner() const { return isLiveOwner_; }
  void privateClick() const { if (privateClick_) privateClick_(); }
  void attentionClick() const { if (attentionClick_) attentionClick_(); }
  void showIndex() const { if (showIndex_) showIndex_(); }

  // The cards shown, in order.
  static const std::vector<std::shared_ptr<UserAlertView>>& shownForTesting();
  static void resetForTesting();

 private:
  Block privateClick_;
  Block attentionClick_;
  Block showIndex_;
  std::string uid_;
  bool isLiveOwner_ = false;
};
