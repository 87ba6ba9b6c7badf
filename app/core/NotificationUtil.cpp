/*
 * Hands registrations, posts and removals straight to the process's default notification centre
 * and keeps no state of its own. The observer pointer given at registration is also what removal
 * goes by, so a component passes the same pointer to both.
 */
#include "app/core/NotificationUtil.h"

plat::ObserverToken NotificationUtil::registerNotification(const void* observer, Callback callback,
                                                           const std::string& name) {
  return plat::NotificationCenter::defaultCenter().addObserver(observer, name,
                                                               std::move(callback));
}

plat::ObserverToken NotificationUtil::registerNotification(const void* observer, Callback callback,
                                                           const std::string& name,
                                                           const plat::NotificationObject& object) {
  // The sender goes last, after the callback, and narrows the registration; the overload above
  // passes none.
  return plat::NotificationCenter::defaultCenter().addObserver(observer, name,
                                                               std::move(callback), object);
}

void NotificationUtil::postNotification(const std::string& name,
                                        const plat::NotificationObject& object,
                                        const Json::Value& userinfo) {
  plat::NotificationCenter::defaultCenter().postNotificationName(name, object, userinfo);
}

void NotificationUtil::removeObserver(const void* observer) {
  // Takes no name: the pointer alone selects what is removed.
  plat::NotificationCenter::defaultCenter().removeObserver(observer);
}
