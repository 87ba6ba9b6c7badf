// PhotoViewController: the album screen of one user, pushed by its caller.
// The album grid and its loads come with the feed's screens; until then the
// screen keeps the user id and shows nothing.
#pragma once

#include <string>

#include "app/core/BaseViewController.h"

class PhotoViewController : public BaseViewController {
 public:
  const std::string& userId() const { return userId_; }
  void setUserId(const std::string& userId) { userId_ = userId; }

 private:
  std::string userId_;
};
