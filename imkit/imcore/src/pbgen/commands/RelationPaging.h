// RelationPaging: the page chains of the black-list read and of the friend
// list that the friendship code runs by itself.
//
// The server gives the start of the next page in each reply; 0 ends the
// chain. A reply that names a start the chain has already asked for (or, for
// the friend list, a restart while a whole-list fetch is already running)
// would make the chain ask the same pages again without end: such a chain
// stops as stalled, and the caller fails the operation rather than hand on a
// list it cannot know to be whole.
#pragma once

#include <cstdint>
#include <set>

namespace imcore {

// A page chain that stopped on a repeated position.
inline constexpr int kErrPagingStalled = 6003;
inline constexpr const char* kTextPagingStalled = "paging made no progress";

enum class PageStep { Next, Done, Stalled, Restart };

// "Sns.BlackListGet_PB": start index 0, then each reply's next start index.
class BlackListPager {
 public:
  uint64_t startIndex() const { return start_; }
  // Feeds field 2 of an "OK" reply: Next (startIndex() moved on), Done or
  // Stalled.
  PageStep onReply(uint64_t nextStartIndex);

 private:
  uint64_t start_ = 0;
  std::set<uint64_t> asked_{0};
};

// "Sns.FriendGetAll_PB" paged by the friendship code: every page of a fetch
// carries the first request's timestamp and information sequence; a fetch
// completes on next start index 0 and saves that reply's timestamp and
// sequence; "GetAll_Type_YES" restarts as a whole-list fetch (timestamp and
// sequence 0).
//
// How a restart goes on: FromStart asks index 0 again, and a restart of a
// fetch already at timestamp 0 and sequence 0 would only repeat it (Stalled);
// FromReplyIndex goes on at the reply's next start index, and only the first
// restart of a fetch is taken (a second is Stalled).
enum class FriendListRestart { FromStart, FromReplyIndex };

class FriendListPager {
 public:
  FriendListPager(uint64_t savedTimestamp, uint64_t savedInfoSeq,
                  FriendListRestart restart = FriendListRestart::FromStart);

  uint64_t timestamp() const { return timestamp_; }
  uint64_t infoSeq() const { return infoSeq_; }
  uint64_t startIndex() const { return start_; }

  // Feeds an "OK" reply. Restart: drop the friends gathered so far and send
  // the whole-list request. Done: savedTimestamp()/savedInfoSeq() hold the
  // values to keep for the next fetch.
  PageStep onReply(bool getAllAgain, uint64_t timestamp, uint64_t nextStartIndex, uint64_t infoSeq);

  uint64_t savedTimestamp() const { return savedTimestamp_; }
  uint64_t savedInfoSeq() const { return savedInfoSeq_; }

 private:
  uint64_t timestamp_;
  uint64_t infoSeq_;
  uint64_t start_ = 0;
  std::set<uint64_t> asked_{0};
  uint64_t savedTimestamp_;
  uint64_t savedInfoSeq_;
  FriendListRestart restart_;
  bool restarted_ = false;
};

}  // namespace imcore
