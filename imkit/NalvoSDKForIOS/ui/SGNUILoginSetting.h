// SGNUILoginSetting: what a host prepares for the kit's sign-in screen:
// the QQ authorisation object and permissions, the WeChat scope, and
// whether guest sign-in and a back button are offered. Its properties are
// atomic; the sign-in screen has properties of the same names, set from
// it before the screen loads.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/QQKit.h"

class SGNUILoginSetting {
 public:
  std::shared_ptr<plat::QQAuthorization> openQQ() const { return get(openQQ_); }
  void setOpenQQ(std::shared_ptr<plat::QQAuthorization> v) { set(openQQ_, std::move(v)); }
  std::vector<std::string> qqScope() const { return get(qqScope_); }
  void setQqScope(std::vector<std::string> v) { set(qqScope_, std::move(v)); }
  std::string wxScope() const { return get(wxScope_); }
  void setWxScope(std::string v) { set(wxScope_, std::move(v)); }
  bool enableGuest() const { return get(enableGuest_); }
  void setEnableGuest(bool v) { set(enableGuest_, v); }
  bool needBack() const { return get(needBack_); }
  void setNeedBack(bool v) { set(needBack_, v); }

 private:
  template <class T>
  T get(const T& field) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return field;
  }
  template <class T>
  void set(T& field, T value) {
    std::lock_guard<std::mutex> lock(mutex_);
    field = std::move(value);
  }
  mutable std::mutex mutex_;
  std::shared_ptr<plat::QQAuthorization> openQQ_;
  std::vector<std::string> qqScope_;
  std::string wxScope_;
  bool enableGuest_ = false;
  bool needBack_ = false;
};
