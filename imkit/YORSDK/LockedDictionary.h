// LockedDictionary: a string-keyed dictionary guarded by one mutex, shared
// by the access proxy and its callback receiver. Every operation holds the
// mutex for its whole duration; values, key lists and value lists are
// handed out as copies (shared pointers stay alive with the caller), so a
// walk over allKeys() is never broken by a concurrent change.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

template <typename V>
class LockedDictionary {
 public:
  LockedDictionary() = default;
  explicit LockedDictionary(std::map<std::string, V> content) : map_(std::move(content)) {}

  void setDictionary(std::map<std::string, V> content) {
    std::lock_guard<std::mutex> lock(mutex_);
    map_ = std::move(content);
  }
  std::optional<V> objectForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = map_.find(key);
    if (it == map_.end()) return std::nullopt;
    return it->second;
  }
  bool contains(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return map_.count(key) != 0;
  }
  void setObject(V value, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    map_[key] = std::move(value);
  }
  // Runs `fn` on the value under `key` (created default when missing)
  // while the mutex is held.
  void update(const std::string& key, const std::function<void(V&)>& fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    fn(map_[key]);
  }
  // Removes and answers the value under `key`, in one step.
  std::optional<V> takeObjectForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = map_.find(key);
    if (it == map_.end()) return std::nullopt;
    V value = std::move(it->second);
    map_.erase(it);
    return value;
  }
  void removeObjectForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    map_.erase(key);
  }
  void removeObjectsForKeys(const std::vector<std::string>& keys) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& key : keys) map_.erase(key);
  }
  std::vector<std::string> allKeys() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> keys;
    keys.reserve(map_.size());
    for (const auto& entry : map_) keys.push_back(entry.first);
    return keys;
  }
  std::vector<V> allValues() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<V> values;
    values.reserve(map_.size());
    for (const auto& entry : map_) values.push_back(entry.second);
    return values;
  }
  std::vector<std::string> allKeysForObject(const V& value) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> keys;
    for (const auto& entry : map_) {
      if (entry.second == value) keys.push_back(entry.first);
    }
    return keys;
  }
  void removeAllObjects() {
    std::lock_guard<std::mutex> lock(mutex_);
    map_.clear();
  }
  size_t count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return map_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, V> map_;
};
