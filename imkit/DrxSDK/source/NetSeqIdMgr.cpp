/*
 * Draws one random offset when the shared instance is built, derives both number ranges from it,
 * and afterwards hands out network numbers by atomic increment.
 */
#include "imkit/DrxSDK/source/NetSeqIdMgr.h"

#include <random>

#include "imkit/DrxSDK/source/DrxLog.h"
#include "platform/Clock.h"

NetSeqIdMgr& NetSeqIdMgr::shared() {
  // Never destroyed: "drxthread" numbers packets until the process ends.
  static NetSeqIdMgr* manager = new NetSeqIdMgr();
  return *manager;
}

NetSeqIdMgr::NetSeqIdMgr() {
  std::mt19937 random(static_cast<uint32_t>(plat::Clock::current().unixMillis() / 1000));
  // With r = 41 the network numbers start at 42 and the application numbers at 10000042, a gap of
  // 10000000.
  const int32_t r = static_cast<int32_t>(random() % 1000000);
  firstNetSeq_ = r + 1;
  nextNetSeq_ = r + 1;
  firstAppSeq_ = r + 10000001;
}

int32_t NetSeqIdMgr::NextNetSeq() { return nextNetSeq_.fetch_add(1); }

int32_t NetSeqIdMgr::fixSeq(int32_t seq) {
  if (seq >= firstNetSeq_) return seq;
  DRX_LOG(1, "@XX", "Notice: fix a seqId:%d", seq);
  return NextNetSeq();
}
