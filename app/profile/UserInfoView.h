// UserInfoView: the signed-in user's header on the settings page (name,
// gender, nation, nationality, balance, avatar, edit button).
// OnlineStatusView: the status button of the settings page, titled after
// the user's show flag. Both keep the user record they are given; the
// pages that draw them are not built yet, so neither shows anything.
// Header-only: the settings kit of the shared interface recognises them.
// Owned by their cells; main thread.
#pragma once

#include <memory>

#include "app/account/UserModel.h"
#include "platform/ui/View.h"

class UserInfoView : public plat::ui::View {
 public:
  using plat::ui::View::View;
  const std::shared_ptr<UserModel>& userModel() const { return userModel_; }
  void setUserModel(std::shared_ptr<UserModel> model) { userModel_ = std::move(model); }

 private:
  std::shared_ptr<UserModel> userModel_;
};

class OnlineStatusView : public plat::ui::View {
 public:
  using plat::ui::View::View;
  // Not retained.
  std::shared_ptr<UserModel> userModel() const { return userModel_.lock(); }
  void setUserModel(const std::shared_ptr<UserModel>& model) { userModel_ = model; }

 private:
  std::weak_ptr<UserModel> userModel_;
};
