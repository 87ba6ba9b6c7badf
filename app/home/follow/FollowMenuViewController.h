// FollowMenuViewController: a small menu page (its view from the interface
// file "FollowMenuViewController"): a user-id field that starts at "1000"
// and three buttons: follow the typed user (without blocks, so nothing is
// reported or announced), and open the signed-in user's follow page or
// fans page. The settings-style user page opens it. Main thread.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseViewController.h"
#include "platform/ui/InterfaceFile.h"

namespace plat::ui {
class Control;
class TextField;
}  // namespace plat::ui

class FollowMenuViewController : public BaseViewController, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "FollowMenuViewController";
  static constexpr const char* kDefaultUid = "1000";

  static void registerInterfaceFile();

  void loadView() override;
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void viewDidLoad() override;

  void addFollowBtnClick(plat::ui::Control& sender);
  void myFollowListBtnClick(plat::ui::Control& sender);
  void followMeListBtnClick(plat::ui::Control& sender);

  std::shared_ptr<plat::ui::TextField> uidTF() const { return uidTF_.lock(); }

 private:
  std::weak_ptr<plat::ui::TextField> uidTF_;
};
