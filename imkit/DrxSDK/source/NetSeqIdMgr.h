// NetSeqIdMgr: the transport's sequence numbers. The framework's own
// requests (pings, hello answers, the clock correction, block checks, log
// uploads) take network sequence numbers from a random start between 1 and
// 1000000; the access layer's requests take application numbers, which
// begin 10000001 above the first network number, so the two kinds never
// meet. One process-wide instance; thread-safe.
#pragma once

#include <atomic>
#include <cstdint>

class NetSeqIdMgr {
 public:
  static NetSeqIdMgr& shared();

  int32_t GetFirstAppSeq() const { return firstAppSeq_; }
  int32_t GetFirstNetSeq() const { return firstNetSeq_; }
  // The next network sequence number.
  int32_t NextNetSeq();
  // A number below the first network number is replaced by the next one
  // (logged "Notice: fix a seqId:%d"); others pass unchanged.
  int32_t fixSeq(int32_t seq);

 private:
  NetSeqIdMgr();
  int32_t firstNetSeq_;
  std::atomic<int32_t> nextNetSeq_;
  int32_t firstAppSeq_;
};
