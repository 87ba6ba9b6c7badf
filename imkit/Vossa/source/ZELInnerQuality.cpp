#include "imkit/Vossa/source/ZELInnerQuality.h"

#include <mutex>

namespace {

std::mutex& observerMutex() {
  static std::mutex mutex;
  return mutex;
}

ZELInnerQuality::Observer& observer() {
  static ZELInnerQuality::Observer instance;
  return instance;
}

}  // namespace

bool ZELInnerQuality::onUserAction(const std::string& action, bool isSucceed, int64_t elapse,
                                   int64_t size, const Json::Value& params) {
  Observer watching;
  {
    std::lock_guard<std::mutex> lock(observerMutex());
    watching = observer();
  }
  if (watching) watching(action, isSucceed, elapse, size, params);
  return true;
}

void ZELInnerQuality::initAnalytics(const std::string&, const std::string&, const std::string&,
                                    int32_t) {}

void ZELInnerQuality::setObserverForTesting(Observer watcher) {
  std::lock_guard<std::mutex> lock(observerMutex());
  observer() = std::move(watcher);
}
