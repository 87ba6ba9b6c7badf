// LiveViewController: the developer's entry to the live classes: the
// signed-in uid and the login id in two fields, a passer-by switch, and
// buttons that create a course (BQCreateLiveViewController, presented in a
// navigation screen of its own) and push the developer's list of live
// titles; its other buttons (login, logout, video, look at another, enter)
// do nothing. Pushed by the developer screen; keeps the tab bar. Main
// thread.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseViewController.h"

namespace plat::ui {
class Button;
class Switch;
class TextField;
}  // namespace plat::ui

class LiveViewController : public BaseViewController {
 public:
  void viewDidLoad() override;
  bool needTabBar() override { return true; }

  void btnCreateCourse();
  void btnCourseList();

  const std::string& uid() const { return uid_; }
  const std::string& roomid() const { return roomid_; }
  std::shared_ptr<plat::ui::TextField> tfUid() const { return tfUid_.lock(); }
  std::shared_ptr<plat::ui::TextField> tfRoomId() const { return tfRoomId_.lock(); }
  std::shared_ptr<plat::ui::Switch> swPasserby() const { return swPasserby_.lock(); }

 private:
  std::string uid_;
  std::string roomid_;
  std::weak_ptr<plat::ui::TextField> tfUid_;
  std::weak_ptr<plat::ui::TextField> tfRoomId_;
  std::weak_ptr<plat::ui::Switch> swPasserby_;
};
