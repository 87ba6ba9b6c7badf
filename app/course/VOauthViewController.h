// VOauthViewController: the verification application screen; oauth type 1
// is the verified-student application. The form comes with the course
// screens; until then the screen keeps the type and shows nothing.
#pragma once

#include <cstdint>

#include "app/core/BaseViewController.h"

inline constexpr int64_t kOauthTypeVerifiedStudent = 1;

class VOauthViewController : public BaseViewController {
 public:
  int64_t oauth_type() const { return oauthType_; }
  void setOauth_type(int64_t type) { oauthType_ = type; }

 private:
  int64_t oauthType_ = 0;
};
