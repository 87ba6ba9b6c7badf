#include "imkit/imcore/src/session/SessionCache.h"

#include <algorithm>
#include <utility>

#include "imkit/imcore/src/session/SessionNode.h"

namespace imcore {

SessionCache::SessionCache(std::string owner) : owner_(std::move(owner)) {
  sessions_.max_load_factor(1.0f);
}

SessionCache::~SessionCache() = default;

size_t SessionCache::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return timeLine_.size();
}

SessionCache::NodePtr SessionCache::GetByIndex(size_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return index < timeLine_.size() ? timeLine_[index] : nullptr;
}

SessionCache::NodePtr SessionCache::Find(int type, const std::string& sid) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sessions_.find(Key{type, sid});
  return it == sessions_.end() ? nullptr : it->second;
}

SessionCache::NodePtr SessionCache::GetOrCreate(int type, const std::string& sid) {
  std::lock_guard<std::mutex> lock(mutex_);
  NodePtr& node = sessions_[Key{type, sid}];
  if (!node) node = std::make_shared<SessionNode>(owner_, type, sid);
  return node;
}

bool SessionCache::Add(const NodePtr& node) {
  if (!node) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return sessions_.emplace(Key{node->type(), node->sid()}, node).second;
}

void SessionCache::Remove(int type, const std::string& sid) {
  NodePtr removed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sessions_.find(Key{type, sid});
    if (it != sessions_.end()) {
      removed = std::move(it->second);
      sessions_.erase(it);
    }
  }
  UpdateTimeLine();
}

void SessionCache::UpdateTimeLine() {
  std::lock_guard<std::mutex> lock(mutex_);
  RebuildLocked();
}

void SessionCache::RebuildLocked() {
  std::vector<NodePtr> line;
  line.reserve(sessions_.size());
  for (const auto& entry : sessions_) line.push_back(entry.second);
  std::vector<std::pair<int64_t, NodePtr>> keyed;
  keyed.reserve(line.size());
  // Each node's time is read once, so a time changing during the sort
  // cannot break the ordering.
  for (NodePtr& node : line) keyed.emplace_back(node->last_active_time(), std::move(node));
  std::sort(keyed.begin(), keyed.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  timeLine_.clear();
  for (auto& entry : keyed) timeLine_.push_back(std::move(entry.second));
}

}  // namespace imcore
