// NotificationCenter: named notifications inside the process, as the phone's
// notification centre delivers them. A notification has a name, an optional
// sender object and a user-information dictionary. Observers are called
// synchronously on the posting thread, in the order they registered; every
// registration is called, duplicates included.
//
// Thread-safe: any thread may post, add and remove. Removing observers from
// inside a callback is safe: an observer removed before its turn in a post
// running on the same thread is not called. A callback already running on
// another thread is not waited for, so callbacks that reach an object whose
// life may end hold it through a weak_ptr. The process-wide centre is
// defaultCenter(); owned by the platform layer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <json/value.h>

namespace plat {

// The sender of a notification: a shared object of any type, or none. Two
// handles are the same sender when they share one object; as() answers the
// object when it has the asked type.
class NotificationObject {
 public:
  NotificationObject() = default;
  template <class T>
  NotificationObject(std::shared_ptr<T> object)  // NOLINT: a handle converts implicitly
      : object_(std::const_pointer_cast<std::remove_cv_t<T>>(std::move(object))),
        type_(object_ ? &typeid(T) : nullptr) {}

  // A new object holding `value` (a number, a text, a record).
  template <class T>
  static NotificationObject make(T value) {
    return NotificationObject(std::make_shared<T>(std::move(value)));
  }

  template <class T>
  std::shared_ptr<T> as() const {
    if (!object_ || *type_ != typeid(T)) return nullptr;
    return std::static_pointer_cast<T>(object_);
  }

  bool isNull() const { return !object_; }
  explicit operator bool() const { return static_cast<bool>(object_); }
  bool sameObject(const NotificationObject& other) const { return object_ == other.object_; }
  const void* get() const { return object_.get(); }

 private:
  friend class NotificationCenter;
  std::shared_ptr<void> object_;
  const std::type_info* type_ = nullptr;
};

struct Notification {
  std::string name;
  NotificationObject object;
  Json::Value userInfo;  // null when the poster gave none
};

// Names one registration; answered by addObserver().
struct ObserverToken {
  uint64_t id = 0;
  bool isValid() const { return id != 0; }
};

class NotificationCenter {
 public:
  using Callback = std::function<void(const Notification&)>;

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  static NotificationCenter& defaultCenter();

  // Calls `callback` for every notification named `name` (every name when
  // empty) and, when `object` is given, only for those that this object
  // sends; the centre does not keep the sender alive. `observer` tags the
  // registration for removeObserver(observer); it may be null.
  ObserverToken addObserver(const void* observer, const std::string& name, Callback callback,
                            const NotificationObject& object = {});
  // The same without an owner; removed through its token.
  ObserverToken addObserverForName(const std::string& name, const NotificationObject& object,
                                   Callback callback);

  void postNotification(const Notification& notification);
  void postNotificationName(const std::string& name, const NotificationObject& object = {},
                            const Json::Value& userInfo = Json::Value());

  // Every registration of `observer`.
  void removeObserver(const void* observer);
  // The registrations of `observer` for `name` (every name when empty) and,
  // when given, the sender `object`.
  void removeObserver(const void* observer, const std::string& name,
                      const NotificationObject& object = {});
  void removeObserver(ObserverToken token);

  size_t observerCount() const;
  // Drops every registration (tests).
  void removeAllObserversForTesting();

 private:
  struct Entry {
    uint64_t id = 0;
    const void* observer = nullptr;
    std::string name;
    bool filtersObject = false;
    std::weak_ptr<void> object;
    Callback callback;
    std::atomic<bool> removed{false};
  };
  static bool objectMatches(const Entry& entry, const NotificationObject& object);
  void removeWhere(const std::function<bool(const Entry&)>& match);

  mutable std::mutex mutex_;
  uint64_t nextId_ = 1;
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace plat
