// LocalQQKit: the QQ client kit's local implementation: records each URL
// with its delegate and answers true for any URL with a scheme (the
// application only hands it URLs of the QQ callback scheme).
// No QQ application answers here, so no response is delivered.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/HandledUrls.h"
#include "platform/KitRecorder.h"
#include "platform/QQKit.h"

namespace plat {

class LocalQQKit final : public QQKit {
 public:
  bool handleOpenURL(const std::string& url,
                     const std::shared_ptr<QQKitDelegate>& delegate) override;

  std::vector<std::pair<std::string, std::weak_ptr<QQKitDelegate>>> handled() const;
  const KitRecorder& recorder() const { return recorder_; }

 private:
  KitRecorder recorder_;
  HandledUrls<QQKitDelegate> handled_;
};

}  // namespace plat
