#include "imkit/imcore/src/session/SessionCache.h"

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <utility>

#include "imkit/imcore/src/session/SessionNode.h"

namespace imcore {

// Newest first; among equal times, the earlier taking first.
struct SessionCache::TimeLine {
  struct Before {
    bool operator()(const Place& a, const Place& b) const {
      return a.time != b.time ? a.time > b.time : a.stamp < b.stamp;
    }
  };
  // An ordered tree that also answers "the n-th place" in a logarithm.
  __gnu_pbds::tree<Place, NodePtr, Before, __gnu_pbds::rb_tree_tag, __gnu_pbds::tree_order_statistics_node_update>
      places;
};

SessionCache::SessionCache(std::string owner)
    : timeLine_(std::make_unique<TimeLine>()), moves_(std::make_shared<SessionMoves>()), owner_(std::move(owner)) {
  sessions_.max_load_factor(1.0f);
}

SessionCache::~SessionCache() = default;

size_t SessionCache::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return timeLine_->places.size();
}

SessionCache::NodePtr SessionCache::GetByIndex(size_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index >= timeLine_->places.size()) return nullptr;
  return timeLine_->places.find_by_order(index)->second;
}

SessionCache::NodePtr SessionCache::Find(int type, const std::string& sid) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sessions_.find(Key{type, sid});
  return it == sessions_.end() ? nullptr : it->second.node;
}

SessionCache::NodePtr SessionCache::GetOrCreate(int type, const std::string& sid) {
  std::lock_guard<std::mutex> lock(mutex_);
  Entry& entry = sessions_[Key{type, sid}];
  if (!entry.node) {
    entry.node = std::make_shared<SessionNode>(owner_, type, sid);
    entry.node->WatchMoves(moves_);
  }
  return entry.node;
}

bool SessionCache::Add(const NodePtr& node) {
  if (!node) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  auto [it, inserted] = sessions_.try_emplace(Key{node->type(), node->sid()});
  if (!inserted) return false;
  it->second.node = node;
  node->WatchMoves(moves_);
  return true;
}

void SessionCache::Remove(int type, const std::string& sid) {
  NodePtr removed;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sessions_.find(Key{type, sid});
  if (it != sessions_.end()) {
    UnplaceLocked(it->second);
    removed = std::move(it->second.node);
    sessions_.erase(it);
  }
  MoveToldLocked();
}

void SessionCache::UpdateTimeLine() {
  std::lock_guard<std::mutex> lock(mutex_);
  MoveToldLocked();
}

void SessionCache::UnplaceLocked(Entry& entry) {
  if (!entry.placed) return;
  timeLine_->places.erase(entry.place);
  entry.placed = false;
}

void SessionCache::MoveToldLocked() {
  for (const std::weak_ptr<SessionNode>& told : moves_->Take()) {
    NodePtr node = told.lock();
    if (!node) continue;
    auto it = sessions_.find(Key{node->type(), node->sid()});
    // A session removed since it told, or another node of its key.
    if (it == sessions_.end() || it->second.node != node) continue;
    Entry& entry = it->second;
    const int64_t time = node->TakeMoved();
    if (entry.placed && entry.place.time == time) continue;
    UnplaceLocked(entry);
    entry.place = Place{time, nextStamp_++};
    timeLine_->places.insert({entry.place, node});
    entry.placed = true;
  }
}

}  // namespace imcore
