// NotificationUtil: the one road by which application components observe
// and post named notifications on the process's default notification
// centre. Observers remove themselves (removeObserver) when they end.
#pragma once

#include <string>

#include <json/value.h>

#include "platform/NotificationCenter.h"

class NotificationUtil {
 public:
  using Callback = plat::NotificationCenter::Callback;

  // `observer` tags the registration; `callback` receives the notification.
  static plat::ObserverToken registerNotification(const void* observer, Callback callback,
                                                  const std::string& name);
  // Only notifications sent by `object`.
  static plat::ObserverToken registerNotification(const void* observer, Callback callback,
                                                  const std::string& name,
                                                  const plat::NotificationObject& object);
  // Posts at once on the calling thread; every observer runs before return.
  static void postNotification(const std::string& name,
                               const plat::NotificationObject& object = {},
                               const Json::Value& userinfo = Json::Value());
  static void removeObserver(const void* observer);
};
