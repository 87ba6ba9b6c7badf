#include "app/live/LiveUtil.h"

#include <random>

#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toast.h"

namespace liveutil {
constexpr const char* kBusyKey = "Dormel_tip_can_not_look";
constexpr const char* kLiveTable = "demvo";
constexpr const char* kNotEnoughCoinsKey = "tesk_tip_not_money";
}  // namespace liveutil

LiveUtil& LiveUtil::sharedInstance() {
  static LiveUtil instance;
  return instance;
}

void LiveUtil::onCourseClickWithCourseID(const std::string& courseId, plat::ui::ViewController* /*vc*/,
                                         bool /*isPush*/) {
  if (DeviceMgr::sharedInstance().isLiveing()) {
    plat::ui::Toast::tip(LangUtil::langForKey(liveutil::kBusyKey, liveutil::kLiveTable));
    return;
  }
  requested_.push_back(courseId);
}

void LiveUtil::presentLivePageWithVc(plat::ui::ViewController* vc, const std::string& courseId) {
  onCourseClickWithCourseID(courseId, vc, false);
}

void LiveUtil::pushLivePageWithVc(plat::ui::ViewController* vc, const std::string& courseId) {
  onCourseClickWithCourseID(courseId, vc, true);
}

std::shared_ptr<const plat::ui::Image> LiveUtil::getGiftImage() {
  static std::minstd_rand pick(std::random_device{}());
  std::uniform_int_distribution<int> number(1, kGiftImageCount);
  return plat::ui::Image::imageNamed(kGiftImagePrefix + std::to_string(number(pick)));
}

void LiveUtil::showNotSufficientFundsAlert() {
  plat::ui::Toast::tip(LangUtil::langForKey(liveutil::kNotEnoughCoinsKey, liveutil::kLiveTable));
}
