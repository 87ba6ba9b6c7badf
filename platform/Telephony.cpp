/*
 * Keeps one process-wide record of the current radio technology and the registered notifiers,
 * keyed by an id that each object takes when built and clears when destroyed. Access to the record
 * holds its mutex. Notices and notifiers go out only after the mutex is released, so they may call
 * back into this class without deadlock.
 */
#include "platform/Telephony.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/NotificationCenter.h"

namespace plat {

namespace {

struct Facts {
  std::mutex mutex;
  std::optional<std::string> technology;
  uint64_t nextId = 1;
  std::map<uint64_t, std::shared_ptr<std::function<void()>>> notifiers;
};

Facts& facts() {
  static Facts* f = new Facts();  // used until the process ends
  return *f;
}

}  // namespace

TelephonyNetworkInfo::TelephonyNetworkInfo() {
  std::lock_guard<std::mutex> lock(facts().mutex);
  id_ = facts().nextId++;
}

TelephonyNetworkInfo::~TelephonyNetworkInfo() {
  std::lock_guard<std::mutex> lock(facts().mutex);
  facts().notifiers.erase(id_);
}

std::optional<std::string> TelephonyNetworkInfo::currentRadioAccessTechnology() const {
  std::lock_guard<std::mutex> lock(facts().mutex);
  return facts().technology;
}

void TelephonyNetworkInfo::setSubscriberCellularProviderDidUpdateNotifier(std::function<void()> notifier) {
  std::lock_guard<std::mutex> lock(facts().mutex);
  if (notifier) {
    facts().notifiers[id_] = std::make_shared<std::function<void()>>(std::move(notifier));
  } else {
    facts().notifiers.erase(id_);
  }
}

void TelephonyNetworkInfo::setCurrentRadioAccessTechnology(std::optional<std::string> technology) {
  {
    std::lock_guard<std::mutex> lock(facts().mutex);
    // Setting the value already held ends here, so no notice is posted for it.
    if (facts().technology == technology) return;
    facts().technology = technology;
  }
  NotificationCenter::defaultCenter().postNotificationName(
      kRadioAccessTechnologyDidChangeNotification,
      technology ? NotificationObject::make(*technology) : NotificationObject());
}

void TelephonyNetworkInfo::notifyCellularProviderDidUpdate() {
  std::vector<std::shared_ptr<std::function<void()>>> calls;
  {
    std::lock_guard<std::mutex> lock(facts().mutex);
    // Shared pointers are copied under the lock, so a notifier may replace or clear itself while
    // it runs without destroying the function being executed.
    for (const auto& entry : facts().notifiers) calls.push_back(entry.second);
  }
  for (const auto& call : calls) (*call)();
}

}  // namespace plat
