/*
 * Keeps registrations as shared entries in one list guarded by a mutex. A post copies the matching
 * entries out under the lock, then calls them without it, so a callback may itself post, add or
 * remove. Every removal goes through removeWhere, which flags an entry before dropping it from the
 * list, so a post that has already copied the entry skips it.
 */
#include "platform/NotificationCenter.h"

namespace plat {

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
  // Never destroyed: objects that remove themselves during exit still find it.
  static NotificationCenter* center = new NotificationCenter();
  return *center;
}

ObserverToken NotificationCenter::addObserver(const void* observer, const std::string& name,
                                              Callback callback,
                                              const NotificationObject& object) {
  // An empty callback registers nothing; the token then has id 0, which removal ignores.
  if (!callback) return {};
  auto entry = std::make_shared<Entry>();
  entry->observer = observer;
  entry->name = name;
  // Kept apart from the weak pointer so that a filter whose sender has died matches nothing, not
  // every sender.
  entry->filtersObject = !object.isNull();
  entry->object = object.object_;
  entry->callback = std::move(callback);
  std::lock_guard<std::mutex> lock(mutex_);
  // Taken in the same hold of the lock as the append, so list order is id order; ids start at 1,
  // leaving 0 for the invalid token.
  entry->id = nextId_++;
  entries_.push_back(entry);
  return ObserverToken{entry->id};
}

ObserverToken NotificationCenter::addObserverForName(const std::string& name,
                                                     const NotificationObject& object,
                                                     Callback callback) {
  return addObserver(nullptr, name, std::move(callback), object);
}

bool NotificationCenter::objectMatches(const Entry& entry, const NotificationObject& object) {
  if (!entry.filtersObject) return true;
  // A post without a sender reaches only registrations without a filter.
  if (object.isNull()) return false;
  // Same control block: the very object registered (an expired filter
  // never matches a new object that happens to reuse its address).
  return !entry.object.owner_before(object.object_) && !object.object_.owner_before(entry.object) &&
         !entry.object.expired();
}

void NotificationCenter::postNotification(const Notification& notification) {
  std::vector<std::shared_ptr<Entry>> matching;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& entry : entries_) {
      if ((entry->name.empty() || entry->name == notification.name) &&
          objectMatches(*entry, notification.object)) {
        // The shared copy keeps a callback alive while it runs, even if it removes itself. An
        // observer added during this post is not in the copy and first hears a later one.
        matching.push_back(entry);
      }
    }
  }
  for (const auto& entry : matching) {
    if (entry->removed.load()) continue;
    entry->callback(notification);
  }
}

void NotificationCenter::postNotificationName(const std::string& name,
                                              const NotificationObject& object,
                                              const Json::Value& userInfo) {
  postNotification(Notification{name, object, userInfo});
}

void NotificationCenter::removeWhere(const std::function<bool(const Entry&)>& match) {
  std::vector<std::shared_ptr<Entry>> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::shared_ptr<Entry>> kept;
    kept.reserve(entries_.size());
    for (auto& entry : entries_) {
      // Runs under the lock, which is not recursive, so a predicate must not call back into the
      // centre.
      if (match(*entry)) {
        entry->removed.store(true);
        dropped.push_back(std::move(entry));
      } else {
        kept.push_back(std::move(entry));
      }
    }
    entries_.swap(kept);
  }
  // `dropped` releases the callbacks (and what they captured) here, outside
  // the lock, unless a post still holds them.
}

void NotificationCenter::removeObserver(const void* observer) {
  // Registrations made by name alone carry a null observer; without this check a null argument
  // would drop them all.
  if (!observer) return;
  removeWhere([observer](const Entry& e) { return e.observer == observer; });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name,
                                        const NotificationObject& object) {
  if (!observer) return;
  removeWhere([&](const Entry& e) {
    if (e.observer != observer) return false;
    if (!name.empty() && e.name != name) return false;
    // objectMatches accepts any sender for an entry without a filter, so the flag is tested first:
    // naming a sender leaves the observer's unfiltered registrations in place.
    if (!object.isNull()) return e.filtersObject && objectMatches(e, object);
    return true;
  });
}

void NotificationCenter::removeObserver(ObserverToken token) {
  if (!token.isValid()) return;
  removeWhere([&](const Entry& e) { return e.id == token.id; });
}

size_t NotificationCenter::observerCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

void NotificationCenter::removeAllObserversForTesting() {
  removeWhere([](const Entry&) { return true; });
}

}  // namespace plat
