#include "imkit/imcore/src/session/SessionCache.h"

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <utility>

#include "imkit/imcore/src/session/SessionNode.h"

namespace imcore {

namespace {
// A session's place on the time line: its activity time when it took it,
// and the number of the taking among equal times.
struct Place {
  int64_t time = 0;
  uint64_t stamp = 0;
};
// Newest first; among equal times, the earlier taking first.
struct PlaceBefore {
  bool operator()(const Place& a, const Place& b) const {
    return a.time != b.time ? a.time > b.time : a.stamp < b.stamp;
  }
};
}  // namespace

struct SessionCache::TimeLine {
  // An ordered tree that also answers "the n-th place" in a logarithm.
  __gnu_pbds::tree<Place, NodePtr, PlaceBefore, __gnu_pbds::rb_tree_tag, __gnu_pbds::tree_order_statistics_node_update>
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
  return it == sessions_.end() ? nullptr : it->second;
}

SessionCache::NodePtr SessionCache::GetOrCreate(int type, const std::string& sid) {
  std::lock_guard<std::mutex> lock(mutex_);
  NodePtr& node = sessions_[Key{type, sid}];
  if (!node) {
    node = std::make_shared<SessionNode>(owner_, type, sid);
    AdoptLocked(node);
  }
  return node;
}

bool SessionCache::Add(const NodePtr& node) {
  if (!node) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!sessions_.emplace(Key{node->type(), node->sid()}, node).second) return false;
  AdoptLocked(node);
  return true;
}

void SessionCache::AdoptLocked(const NodePtr& node) {
  node->slot_ = SessionNode::TimeLineSlot{this, false, 0, 0};
  node->WatchMoves(moves_);
}

void SessionCache::Remove(int type, const std::string& sid) {
  NodePtr removed;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sessions_.find(Key{type, sid});
  if (it != sessions_.end()) {
    removed = std::move(it->second);
    sessions_.erase(it);
    UnplaceLocked(*removed);
    if (removed->slot_.cache == this) removed->slot_.cache = nullptr;
  }
  MoveToldLocked();
}

void SessionCache::UpdateTimeLine() {
  std::lock_guard<std::mutex> lock(mutex_);
  MoveToldLocked();
}

void SessionCache::UnplaceLocked(SessionNode& node) {
  if (node.slot_.cache != this || !node.slot_.placed) return;
  timeLine_->places.erase(Place{node.slot_.time, node.slot_.stamp});
  node.slot_.placed = false;
}

void SessionCache::MoveToldLocked() {
  moves_->Take(told_);
  for (const std::weak_ptr<SessionNode>& told : told_) {
    NodePtr node = told.lock();
    // A session removed since it told, or held by another cache now.
    if (!node || node->slot_.cache != this) continue;
    const int64_t time = node->TakeMoved();
    SessionNode::TimeLineSlot& slot = node->slot_;
    if (slot.placed && slot.time == time) continue;
    UnplaceLocked(*node);
    slot.time = time;
    slot.stamp = nextStamp_++;
    timeLine_->places.insert({Place{slot.time, slot.stamp}, node});
    slot.placed = true;
  }
  told_.clear();
}

}  // namespace imcore
