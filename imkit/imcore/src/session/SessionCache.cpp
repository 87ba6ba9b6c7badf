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
  // A place of the older part and who holds it (none once it moved).
  struct Held {
    Place place;
    SessionNode* node;
  };
  // The older part, in the line's order as of the last merge; a session
  // that moved since left its place empty. It holds the takings numbered
  // below `newerFrom`, the newer part those from it on, so that a session's
  // own place tells which part holds it.
  std::vector<Held> older;
  HeldPlaces held;
  size_t olderHeld = 0;
  uint64_t newerFrom = 0;
  __gnu_pbds::tree<Place, SessionNode*, PlaceBefore, __gnu_pbds::rb_tree_tag,
                   __gnu_pbds::tree_order_statistics_node_update>
      newer;

  size_t Count() const { return newer.size() + olderHeld; }
  const Held& Older(size_t n) const { return older[held.Nth(n)]; }
  std::pair<Place, SessionNode*> Newer(size_t n) const {
    auto it = newer.find_by_order(n);
    return {it->first, it->second};
  }
  // The n-th session of the two parts' merge.
  SessionNode* At(size_t n) const;
};

SessionNode* SessionCache::TimeLine::At(size_t n) const {
  const size_t fromNewer = newer.size();
  if (fromNewer == 0) return Older(n).node;
  if (olderHeld == 0) return Newer(n).second;
  // How many of the first n + 1 come from the newer part: the least `a`
  // for which the newer part's a-th does not come before the older part's
  // (n - a)-th.
  const size_t k = n + 1;
  size_t low = k > olderHeld ? k - olderHeld : 0;
  size_t high = std::min(k, fromNewer);
  while (low < high) {
    const size_t a = (low + high) / 2;  // a < high <= fromNewer, k - a - 1 < olderHeld
    if (Before(Newer(a).first, Older(k - a - 1).place)) {
      low = a + 1;
    } else {
      high = a;
    }
  }
  const size_t a = low;
  const size_t b = k - a;
  if (a == 0) return Older(b - 1).node;
  if (b == 0) return Newer(a - 1).second;
  const auto lastNewer = Newer(a - 1);
  const Held& lastOlder = Older(b - 1);
  return Before(lastNewer.first, lastOlder.place) ? lastOlder.node : lastNewer.second;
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
  const Place place{slot.time, slot.stamp};
  if (slot.stamp >= line.newerFrom) {
    line.newer.erase(place);
  } else {
    const auto at = std::lower_bound(line.older.begin(), line.older.end(), place,
                                     [](const TimeLine::Held& held, const Place& p) { return Before(held.place, p); });
    const size_t position = static_cast<size_t>(at - line.older.begin());
    line.older[position].node = nullptr;
    line.held.Empty(position);
    --line.olderHeld;
  }
  slot.placed = false;
}

void SessionCache::PlaceLocked(SessionNode& node, int64_t time) {
  SessionNode::TimeLineSlot& slot = node.slot_;
  slot.time = time;
  slot.stamp = nextStamp_++;
  slot.placed = true;
  TimeLine& line = *timeLine_;
  line.newer.insert({Place{slot.time, slot.stamp}, &node});
  // Merged once the newer part holds a sixteenth of the line: a merge's
  // cost, spread over the moves since the last one, stays the same a move.
  if (line.newer.size() > std::max<size_t>(64, line.Count() / 16)) MergeLocked();
}

void SessionCache::MergeLocked() {
  // The places alone are merged: no session is touched.
  TimeLine& line = *timeLine_;
  std::vector<TimeLine::Held> merged;
  merged.reserve(line.Count());
  auto newer = line.newer.begin();
  auto older = line.older.begin();
  auto nextOlder = [&] {
    while (older != line.older.end() && older->node == nullptr) ++older;
  };
  nextOlder();
  while (newer != line.newer.end() || older != line.older.end()) {
    if (older == line.older.end() || (newer != line.newer.end() && Before(newer->first, older->place))) {
      merged.push_back({newer->first, newer->second});
      ++newer;
    } else {
      merged.push_back(*older);
      ++older;
      nextOlder();
    }
  }
  line.newer.clear();
  line.older = std::move(merged);
  line.held.Reset(line.older.size());
  line.olderHeld = line.older.size();
  line.newerFrom = nextStamp_;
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
