#include "imkit/imcore/src/session/SessionCache.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <deque>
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

// Sums of the blocks' sizes (a Fenwick tree): a block's size changed, or
// the block that holds the n-th place, in a logarithm of the blocks.
class BlockSizes {
 public:
  template <typename Blocks>
  void Reset(const Blocks& blocks) {
    const size_t size = blocks.size();
    tree_.assign(size + 1, 0);
    for (size_t i = 1; i <= size; ++i) {
      tree_[i] += static_cast<uint32_t>(blocks[i - 1]->size());
      const size_t up = i + (i & (~i + 1));
      if (up <= size) tree_[up] += tree_[i];
    }
    top_ = 1;
    while (top_ * 2 <= size) top_ *= 2;
  }
  void Add(size_t block, int delta) {
    for (size_t i = block + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += static_cast<uint32_t>(delta);
  }
  // The block of the n-th place (from 0) and the places before that block;
  // n is below the places held.
  std::pair<size_t, size_t> Find(size_t n) const {
    size_t at = 0;
    size_t before = 0;
    for (size_t step = top_; step > 0; step /= 2) {
      const size_t next = at + step;
      if (next < tree_.size() && before + tree_[next] <= n) {
        at = next;
        before += tree_[next];
      }
    }
    return {at, before};
  }

 private:
  std::vector<uint32_t> tree_;
  size_t top_ = 0;
};

}  // namespace

// The line in blocks of places, the blocks in the line's order and each
// block's places oldest first, with each block's newest place in a list of
// its own. A session's slot remembers its block and where in it its place
// lies, told again whenever the place moves, so that a session leaves its
// place without a search and without reading it: the place is marked a
// hole in its block's head, a few kilobytes for the whole line that stay
// in the caches. A new newest place is appended to its block, a hole beside
// a new place is filled by it, and a block whose holes are seven eighths
// of it is closed up. A block grown to twice its size splits, one shrunk to
// a quarter joins a neighbour, so that a move costs about the same whatever
// the line's length. A place by index is found through the blocks' counts
// of places held.
struct SessionCache::TimeLine {
  static constexpr size_t kBlock = 256;
  struct Held {
    Place place;
    SessionNode* node;
  };
  struct Block {
    std::vector<Held> places;  // oldest first
    std::bitset<2 * kBlock + 1> hole;
    size_t holes = 0;
    size_t size() const { return places.size() - holes; }
  };

  std::deque<Block> pool;  // blocks stay where they are: slots point at them
  std::vector<Block*> unused;
  std::vector<Block*> order;
  std::vector<Place> newest;  // each block's newest place
  BlockSizes sizes;
  size_t count = 0;

  size_t Count() const { return count; }

  SessionNode* At(size_t n) const {
    const auto [b, before] = sizes.Find(n);
    const Block& block = *order[b];
    size_t left = n - before;
    if (block.holes == 0) return block.places[block.places.size() - 1 - left].node;
    for (size_t i = block.places.size(); i-- > 0;) {
      if (block.hole[i]) continue;
      if (left == 0) return block.places[i].node;
      --left;
    }
    return nullptr;  // not reached: the counts match the blocks
  }

  // The block a place belongs in: the last whose newest place does not come
  // after it.
  size_t BlockOf(const Place& place) const {
    const auto after = std::upper_bound(newest.begin(), newest.end(), place, PlaceBefore());
    return after == newest.begin() ? 0 : static_cast<size_t>(after - newest.begin()) - 1;
  }
  // The first of a block's places that is not older than `place`.
  static size_t Search(const Block& block, const Place& place) {
    const auto at = std::lower_bound(block.places.begin(), block.places.end(), place,
                                     [](const Held& held, const Place& p) { return Before(p, held.place); });
    return static_cast<size_t>(at - block.places.begin());
  }
  static void Remember(Block& block, size_t index) {
    SessionNode::TimeLineSlot& slot = block.places[index].node->slot_;
    slot.block = &block;
    slot.index = index;
  }
  static void RememberAll(Block& block) {
    for (size_t i = 0; i < block.places.size(); ++i) Remember(block, i);
  }
  // Takes the holes out; the places that moved are told by the caller.
  static void CloseUp(Block& block) {
    if (block.holes == 0) return;
    size_t to = 0;
    for (size_t i = 0; i < block.places.size(); ++i) {
      if (!block.hole[i]) block.places[to++] = block.places[i];
    }
    block.places.resize(to);
    block.hole.reset();
    block.holes = 0;
  }
  Block* NewBlock() {
    if (unused.empty()) return &pool.emplace_back();
    Block* block = unused.back();
    unused.pop_back();
    return block;
  }
  void Drop(size_t b) {
    Block* block = order[b];
    block->places.clear();
    block->places.shrink_to_fit();
    block->hole.reset();
    block->holes = 0;
    unused.push_back(block);
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(b));
    newest.erase(newest.begin() + static_cast<std::ptrdiff_t>(b));
  }

  void Insert(const Place& place, SessionNode* node) {
    ++count;
    if (order.empty()) {
      Block* block = NewBlock();
      block->places.push_back(Held{place, node});
      order.push_back(block);
      newest.push_back(place);
      Remember(*block, 0);
      sizes.Reset(order);
      return;
    }
    const size_t b = BlockOf(place);
    Block& block = *order[b];
    const size_t at = Search(block, place);
    // A hole on either side of the place keeps the order when filled.
    size_t index;
    if (at < block.places.size() && block.hole[at]) {
      index = at;
    } else if (at > 0 && block.hole[at - 1]) {
      index = at - 1;
    } else {
      index = at;
      block.places.insert(block.places.begin() + static_cast<std::ptrdiff_t>(at), Held{place, node});
      // The places after it moved on by one, their holes with them.
      for (size_t i = block.places.size() - 1; i > at; --i) {
        block.hole[i] = block.hole[i - 1];
        if (!block.hole[i]) ++block.places[i].node->slot_.index;
      }
      block.hole[at] = true;
      ++block.holes;
    }
    block.places[index] = Held{place, node};
    block.hole[index] = false;
    --block.holes;
    Remember(block, index);
    newest[b] = block.places.back().place;
    if (block.places.size() <= 2 * kBlock) {
      sizes.Add(b, 1);
      return;
    }
    CloseUp(block);
    if (block.places.size() > 2 * kBlock) {
      // Split: the newer half becomes a block of its own before this one.
      Block* newer = NewBlock();
      newer->places.assign(block.places.end() - static_cast<std::ptrdiff_t>(kBlock), block.places.end());
      block.places.resize(block.places.size() - kBlock);
      RememberAll(*newer);
      order.insert(order.begin() + static_cast<std::ptrdiff_t>(b), newer);
      newest.insert(newest.begin() + static_cast<std::ptrdiff_t>(b), newer->places.back().place);
      newest[b + 1] = block.places.back().place;
    }
    RememberAll(block);
    sizes.Reset(order);
  }

  // Places the sessions of `added` (none of them on the line) with those
  // held, building the blocks anew.
  void InsertAll(std::vector<Held> added) {
    std::vector<Held> all;
    all.reserve(count + added.size());
    for (Block* block : order) {
      for (size_t i = 0; i < block->places.size(); ++i) {
        if (!block->hole[i]) all.push_back(block->places[i]);
      }
    }
    all.insert(all.end(), added.begin(), added.end());
    std::sort(all.begin(), all.end(), [](const Held& a, const Held& b) { return Before(b.place, a.place); });
    while (!order.empty()) Drop(order.size() - 1);
    // The newest places make the first block.
    for (size_t end = all.size(); end > 0;) {
      const size_t begin = end > kBlock ? end - kBlock : 0;
      Block* block = NewBlock();
      block->places.assign(all.begin() + static_cast<std::ptrdiff_t>(begin),
                           all.begin() + static_cast<std::ptrdiff_t>(end));
      RememberAll(*block);
      order.push_back(block);
      newest.push_back(block->places.back().place);
      end = begin;
    }
    count = all.size();
    sizes.Reset(order);
  }

  void Erase(SessionNode& node, const Place& place) {
    if (order.empty()) return;
    SessionNode::TimeLineSlot& slot = node.slot_;
    const size_t b = BlockOf(place);
    Block& block = *order[b];
    size_t index = slot.index;
    if (slot.block != &block || index >= block.places.size() || block.hole[index]) {
      // Told places always hold; a search is the guard.
      index = Search(block, place);
      if (index >= block.places.size() || block.hole[index] || block.places[index].node != &node) return;
    }
    slot.block = nullptr;
    block.hole[index] = true;
    ++block.holes;
    --count;
    // Closing up moves the places left, whose slots are told: only once
    // few are left.
    if (block.holes * 8 <= block.places.size() * 7) {
      sizes.Add(b, -1);
      return;
    }
    CloseUp(block);
    if (block.places.empty()) {
      Drop(b);
      sizes.Reset(order);
      return;
    }
    newest[b] = block.places.back().place;
    RememberAll(block);
    if (block.places.size() >= kBlock / 4 || order.size() == 1) {
      sizes.Add(b, -1);
      return;
    }
    // A small block joins a neighbour that can take it: the older one
    // first, whose places it goes after.
    Block* older = b + 1 < order.size() ? order[b + 1] : nullptr;
    Block* newer = b > 0 ? order[b - 1] : nullptr;
    if (older != nullptr && older->places.size() + block.places.size() <= 2 * kBlock) {
      CloseUp(*older);
      older->places.insert(older->places.end(), block.places.begin(), block.places.end());
      RememberAll(*older);
      newest[b + 1] = older->places.back().place;
    } else if (newer != nullptr && newer->places.size() + block.places.size() <= 2 * kBlock) {
      CloseUp(*newer);
      newer->places.insert(newer->places.begin(), block.places.begin(), block.places.end());
      RememberAll(*newer);
    } else {
      sizes.Add(b, -1);
      return;
    }
    Drop(b);
    sizes.Reset(order);
  }
};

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
  timeLine_->Erase(node, Place{slot.time, slot.stamp});
  slot.placed = false;
}

void SessionCache::MoveToldLocked() {
  moves_->Take(told_);
  std::vector<TimeLine::Held> placing;
  for (const std::weak_ptr<SessionNode>& told : told_) {
    NodePtr node = told.lock();
    // A session removed since it told, or held by another cache now.
    if (!node || node->slot_.cache != this) continue;
    const int64_t time = node->TakeMoved();
    if (node->slot_.placed && node->slot_.time == time) continue;
    UnplaceLocked(*node);
    SessionNode::TimeLineSlot& slot = node->slot_;
    slot.time = time;
    slot.stamp = nextStamp_++;
    slot.placed = true;
    placing.push_back(TimeLine::Held{Place{slot.time, slot.stamp}, node.get()});
  }
  told_.clear();
  // Many at once (the store's load, a long sync) are sorted in with the
  // line in one go; a few each take their place.
  if (placing.size() > std::max<size_t>(64, timeLine_->Count() / 8)) {
    timeLine_->InsertAll(std::move(placing));
  } else {
    for (const TimeLine::Held& held : placing) timeLine_->Insert(held.place, held.node);
  }
}

}  // namespace imcore
