// WeiboKit: the Weibo client kit: whether the Weibo application is on the
// device. The local implementation (LocalWeiboKit) answers as set, not
// installed until then. Process-wide through shared().
#pragma once

#include <atomic>
#include <memory>

namespace plat {

class WeiboKit {
 public:
  virtual ~WeiboKit() = default;
  static WeiboKit& shared();
  static void setShared(std::shared_ptr<WeiboKit> kit);

  virtual bool isWeiboAppInstalled() const = 0;
};

class LocalWeiboKit final : public WeiboKit {
 public:
  bool isWeiboAppInstalled() const override { return installed_; }
  void setInstalled(bool installed) { installed_ = installed; }

 private:
  std::atomic<bool> installed_{false};
};

}  // namespace plat
