#include "imkit/imcore/src/session/SessionCache.h"

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <algorithm>
#include <utility>

#include "imkit/imcore/src/session/SessionNode.h"

namespace imcore {

namespace {

// A session's place: its activity time when it took it, and the number of
// the taking. Newest first; of equal times the later taking first.
struct Place {
  int64_t time = 0;
  uint64_t stamp = 0;
};
bool Before(const Place& a, const Place& b) { return a.time != b.time ? a.time > b.time : a.stamp > b.stamp; }
struct PlaceBefore {
  bool operator()(const Place& a, const Place& b) const { return Before(a, b); }
};

// Counts of the older part's held places, by position (a Fenwick tree):
// a place emptied or the n-th held place in a logarithm.
class HeldPlaces {
 public:
  // All of `size` places held.
  void Reset(size_t size) {
    tree_.assign(size + 1, 0);
    for (size_t i = 1; i <= size; ++i) {
      tree_[i] += 1;
      const size_t up = i + (i & (~i + 1));
      if (up <= size) tree_[up] += tree_[i];
    }
    top_ = 1;
    while (top_ * 2 <= size) top_ *= 2;
  }
  void Empty(size_t position) {
    for (size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) --tree_[i];
  }
  // The position of the n-th held place (from 0); n is below the count held.
  size_t Nth(size_t n) const {
    size_t at = 0;
    uint32_t left = static_cast<uint32_t>(n + 1);
    for (size_t step = top_; step > 0; step /= 2) {
      const size_t next = at + step;
      if (next < tree_.size() && tree_[next] < left) {
        at = next;
        left -= tree_[next];
      }
    }
    return at;  // the place after the `at` first ones, counted from 0
  }

 private:
  std::vector<uint32_t> tree_;
  size_t top_ = 0;
};

}  // namespace

struct SessionCache::TimeLine {
  // The older part, in the line's order as of the last merge; a session
  // that moved since left its place empty.
  std::vector<SessionNode*> older;
  HeldPlaces held;
  size_t olderHeld = 0;
  // The newer part: the sessions that took a place since the last merge.
  __gnu_pbds::tree<Place, SessionNode*, PlaceBefore, __gnu_pbds::rb_tree_tag,
                   __gnu_pbds::tree_order_statistics_node_update>
      newer;

  size_t Count() const { return newer.size() + olderHeld; }
  static Place PlaceOf(const SessionNode* node);
  SessionNode* Older(size_t n) const { return older[held.Nth(n)]; }
  SessionNode* Newer(size_t n) const { return newer.find_by_order(n)->second; }
  // The n-th session of the two parts' merge.
  SessionNode* At(size_t n) const;
};

Place SessionCache::TimeLine::PlaceOf(const SessionNode* node) { return Place{node->slot_.time, node->slot_.stamp}; }

SessionNode* SessionCache::TimeLine::At(size_t n) const {
  const size_t fromNewer = newer.size();
  if (fromNewer == 0) return Older(n);
  if (olderHeld == 0) return Newer(n);
  // How many of the first n + 1 come from the newer part: the least `a`
  // for which the newer part's a-th does not come before the older part's
  // (n - a)-th.
  const size_t k = n + 1;
  size_t low = k > olderHeld ? k - olderHeld : 0;
  size_t high = std::min(k, fromNewer);
  while (low < high) {
    const size_t a = (low + high) / 2;  // a < high <= fromNewer, k - a - 1 < olderHeld
    if (Before(PlaceOf(Newer(a)), PlaceOf(Older(k - a - 1)))) {
      low = a + 1;
    } else {
      high = a;
    }
  }
  const size_t a = low;
  const size_t b = k - a;
  if (a == 0) return Older(b - 1);
  if (b == 0) return Newer(a - 1);
  SessionNode* lastNewer = Newer(a - 1);
  SessionNode* lastOlder = Older(b - 1);
  return Before(PlaceOf(lastNewer), PlaceOf(lastOlder)) ? lastOlder : lastNewer;
}

SessionCache::SessionCache(std::string owner)
    : timeLine_(std::make_unique<TimeLine>()), moves_(std::make_shared<SessionMoves>()), owner_(std::move(owner)) {
  sessions_.max_load_factor(1.0f);
}

SessionCache::~SessionCache() = default;

size_t SessionCache::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return timeLine_->Count();
}

SessionCache::NodePtr SessionCache::GetByIndex(size_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index >= timeLine_->Count()) return nullptr;
  // The map holds every placed session.
  return timeLine_->At(index)->shared_from_this();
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
  node->slot_ = SessionNode::TimeLineSlot{};
  node->slot_.cache = this;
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
  SessionNode::TimeLineSlot& slot = node.slot_;
  if (slot.cache != this || !slot.placed) return;
  TimeLine& line = *timeLine_;
  if (slot.recent) {
    line.newer.erase(Place{slot.time, slot.stamp});
  } else {
    line.older[slot.position] = nullptr;
    line.held.Empty(slot.position);
    --line.olderHeld;
  }
  slot.placed = false;
}

void SessionCache::PlaceLocked(SessionNode& node, int64_t time) {
  SessionNode::TimeLineSlot& slot = node.slot_;
  slot.time = time;
  slot.stamp = nextStamp_++;
  slot.recent = true;
  slot.placed = true;
  TimeLine& line = *timeLine_;
  line.newer.insert({Place{slot.time, slot.stamp}, &node});
  // Merged once the newer part holds a sixteenth of the line: a merge's
  // cost, spread over the moves since the last one, stays the same a move.
  if (line.newer.size() > std::max<size_t>(64, line.Count() / 16)) MergeLocked();
}

void SessionCache::MergeLocked() {
  TimeLine& line = *timeLine_;
  std::vector<SessionNode*> merged;
  merged.reserve(line.Count());
  auto newer = line.newer.begin();
  auto older = line.older.begin();
  auto nextOlder = [&] {
    while (older != line.older.end() && *older == nullptr) ++older;
  };
  nextOlder();
  while (newer != line.newer.end() || older != line.older.end()) {
    const bool takeNewer = older == line.older.end() ||
                           (newer != line.newer.end() && Before(newer->first, TimeLine::PlaceOf(*older)));
    SessionNode* node = takeNewer ? newer->second : *older;
    if (takeNewer) {
      ++newer;
    } else {
      ++older;
      nextOlder();
    }
    node->slot_.recent = false;
    node->slot_.position = merged.size();
    merged.push_back(node);
  }
  line.newer.clear();
  line.older = std::move(merged);
  line.held.Reset(line.older.size());
  line.olderHeld = line.older.size();
}

void SessionCache::MoveToldLocked() {
  moves_->Take(told_);
  for (const std::weak_ptr<SessionNode>& told : told_) {
    NodePtr node = told.lock();
    // A session removed since it told, or held by another cache now.
    if (!node || node->slot_.cache != this) continue;
    const int64_t time = node->TakeMoved();
    if (node->slot_.placed && node->slot_.time == time) continue;
    UnplaceLocked(*node);
    PlaceLocked(*node, time);
  }
  told_.clear();
}

}  // namespace imcore
