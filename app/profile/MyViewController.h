// MyViewController: a user's page: the signed-in user's own page with its
// profile section (root of the fourth tab), or another user's page. The
// profile, the fans badge it puts on its tab item ("USERCENTER_BADGE_NUMBER")
// and the pages' contents come with the profile subsystem's screens; until
// then it is an empty screen with its title that keeps its flags.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"

namespace plat::ui {
class Button;
}

class MyViewController : public BaseViewController {
 public:
  // The signed-in user's own page.
  static std::shared_ptr<MyViewController> initWithProfile();

  bool needTabBar() override { return true; }

  bool isSelf() const { return isSelf_; }
  void setIsSelf(bool on) { isSelf_ = on; }
  bool isLoginUser() const { return isLoginUser_; }
  void setIsLoginUser(bool on) { isLoginUser_ = on; }
  bool isLoginUserCenter() const { return isLoginUserCenter_; }
  void setIsLoginUserCenter(bool on) { isLoginUserCenter_ = on; }
  bool isNeedChangeNav() const { return isNeedChangeNav_; }
  void setIsNeedChangeNav(bool on) { isNeedChangeNav_ = on; }
  const std::string& uid() const { return uid_; }
  void setUid(const std::string& uid) { uid_ = uid; }
  bool hasProfile() const { return hasProfile_; }
  // Another user's page: whether it marks the user's notices read, the
  // follower list it came from, its kind (3 from the home lists) and
  // whether it scrolls to its content first.
  bool isNeedRead() const { return isNeedRead_; }
  void setIsNeedRead(bool on) { isNeedRead_ = on; }
  const Json::Value& fansList() const { return fansList_; }
  void setFansList(const Json::Value& list) { fansList_ = list; }
  int64_t myViewType() const { return myViewType_; }
  void setMyViewType(int64_t type) { myViewType_ = type; }
  bool isNeedSetContentOffset() const { return isNeedSetContentOffset_; }
  void setIsNeedSetContentOffset(bool on) { isNeedSetContentOffset_ = on; }

  // The call button the profile page slides while it scrolls: its rest
  // top, and whether a segment switch or the page forbids moving it.
  bool isClickSegement() const { return isClickSegement_; }
  void setIsClickSegement(bool on) { isClickSegement_ = on; }
  bool canChangeCallView() const { return canChangeCallView_; }
  void setCanChangeCallView(bool on) { canChangeCallView_ = on; }
  double callTeacherBtnY() const { return callTeacherBtnY_; }
  void setCallTeacherBtnY(double y) { callTeacherBtnY_ = y; }
  const std::shared_ptr<plat::ui::Button>& callTeacherBtn() const { return callTeacherBtn_; }
  void setCallTeacherBtn(std::shared_ptr<plat::ui::Button> b) { callTeacherBtn_ = std::move(b); }

 private:
  bool isClickSegement_ = false;
  bool canChangeCallView_ = true;
  double callTeacherBtnY_ = 0;
  std::shared_ptr<plat::ui::Button> callTeacherBtn_;
  bool isSelf_ = false;
  bool isLoginUser_ = false;
  bool isLoginUserCenter_ = false;
  bool isNeedChangeNav_ = false;
  bool hasProfile_ = false;
  bool isNeedRead_ = false;
  bool isNeedSetContentOffset_ = false;
  int64_t myViewType_ = 0;
  Json::Value fansList_{Json::arrayValue};
  std::string uid_;
};
