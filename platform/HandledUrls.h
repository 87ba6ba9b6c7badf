// HandledUrls: what a local client kit keeps of the URLs the application
// handed it: each URL with the delegate it came with, in order, also
// recorded as a "handleOpenURL" call. Thread-safe.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/KitRecorder.h"

namespace plat {

template <class Delegate>
class HandledUrls {
 public:
  using Entry = std::pair<std::string, std::weak_ptr<Delegate>>;

  void add(KitRecorder& recorder, const std::string& url,
           const std::shared_ptr<Delegate>& delegate) {
    Json::Value args;
    args["url"] = url;
    args["hasDelegate"] = static_cast<bool>(delegate);
    recorder.record("handleOpenURL", args);
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.emplace_back(url, delegate);
  }
  std::vector<Entry> entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace plat
