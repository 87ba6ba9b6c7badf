// The follow menu's two list pages: MyFollowViewController (the users the
// signed-in user follows; its view from the interface file
// "MyFollowViewController") and FollowMeViewController (their fans, on a
// white view; opening it tells the server all fans were seen). Each holds
// one table below the bars, loads its first page when its view loads and
// opens a tapped row's user page. Main thread.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseViewController.h"
#include "app/home/follow/FollowPageTableView.h"
#include "platform/ui/InterfaceFile.h"

class MyFollowViewController : public BaseViewController, public UserDelegate, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "MyFollowViewController";

  static void registerInterfaceFile();

  void loadView() override;
  void viewDidLoad() override;
  void goUserInfoViewByUID(const std::string& uid) override;

  const std::shared_ptr<MyFollowTableView>& myFollowTableView() const { return myFollowTableView_; }

 private:
  std::shared_ptr<MyFollowTableView> myFollowTableView_;
};

class FollowMeViewController : public BaseViewController, public UserDelegate {
 public:
  void viewDidLoad() override;
  void goUserInfoViewByUID(const std::string& uid) override;

  const std::shared_ptr<FollowMeTableView>& followMeTableView() const { return followMeTableView_; }

 private:
  std::shared_ptr<FollowMeTableView> followMeTableView_;
};
