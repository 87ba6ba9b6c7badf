#include "commands/RelationPaging.h"

namespace imcore {

PageStep BlackListPager::onReply(uint64_t nextStartIndex) {
  if (nextStartIndex == 0) return PageStep::Done;
  if (!asked_.insert(nextStartIndex).second) return PageStep::Stalled;
  start_ = nextStartIndex;
  return PageStep::Next;
}

FriendListPager::FriendListPager(uint64_t savedTimestamp, uint64_t savedInfoSeq,
                                 FriendListRestart restart)
    : timestamp_(savedTimestamp),
      infoSeq_(savedInfoSeq),
      savedTimestamp_(savedTimestamp),
      savedInfoSeq_(savedInfoSeq),
      restart_(restart) {}

PageStep FriendListPager::onReply(bool getAllAgain, uint64_t timestamp, uint64_t nextStartIndex,
                                  uint64_t infoSeq) {
  if (getAllAgain) {
    if (restart_ == FriendListRestart::FromStart) {
      // Already a whole-list fetch: asking again would repeat it unchanged.
      if (timestamp_ == 0 && infoSeq_ == 0) return PageStep::Stalled;
      start_ = 0;
    } else {
      if (restarted_) return PageStep::Stalled;
      start_ = nextStartIndex;
    }
    restarted_ = true;
    timestamp_ = infoSeq_ = 0;
    savedTimestamp_ = savedInfoSeq_ = 0;
    asked_ = {start_};
    return PageStep::Restart;
  }
  if (nextStartIndex == 0) {
    savedTimestamp_ = timestamp;
    savedInfoSeq_ = infoSeq;
    return PageStep::Done;
  }
  if (!asked_.insert(nextStartIndex).second) return PageStep::Stalled;
  start_ = nextStartIndex;
  return PageStep::Next;
}

}  // namespace imcore
