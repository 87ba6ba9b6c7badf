// SetPriceViewController: the teacher's price screen. Until it is built
// the screen keeps the user record and the current price (yuan) its caller
// gives it and, when done() runs, hands the price as it stands to the
// delegate. Pushed by its caller; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseViewController.h"

class UserModel;

class SetPriceViewControllerDelegate {
 public:
  virtual ~SetPriceViewControllerDelegate() = default;
  // The new price in yuan.
  virtual void priceChangeDidFinish(const std::string& price) { (void)price; }
};

class SetPriceViewController : public BaseViewController {
 public:
  std::shared_ptr<UserModel> userModel() const { return userModel_; }
  void setUserModel(std::shared_ptr<UserModel> m) { userModel_ = std::move(m); }
  const std::string& content() const { return content_; }
  void setContent(const std::string& c) { content_ = c; }
  void setDelegate(std::weak_ptr<SetPriceViewControllerDelegate> d) { delegate_ = std::move(d); }

  void done();

 private:
  std::shared_ptr<UserModel> userModel_;
  std::string content_;
  std::weak_ptr<SetPriceViewControllerDelegate> delegate_;
};
