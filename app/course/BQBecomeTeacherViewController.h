// BQBecomeTeacherViewController: the teacher application screen, pushed
// with the signed-in user's record. The application form comes with the
// course screens; until then the screen keeps the record and shows nothing.
#pragma once

#include <memory>

#include "app/core/BaseViewController.h"

class UserModel;

class BQBecomeTeacherViewController : public BaseViewController {
 public:
  const std::shared_ptr<UserModel>& userModel() const { return userModel_; }
  void setUserModel(std::shared_ptr<UserModel> model) { userModel_ = std::move(model); }

 private:
  std::shared_ptr<UserModel> userModel_;
};
