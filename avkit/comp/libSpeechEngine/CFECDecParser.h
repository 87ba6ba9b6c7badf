// CFECDecParser ("FEC Dec"): the first node of a receive chain after the
// demultiplexer: the redundancy decoder. It holds the (owner, callback)
// pair through which it reports to the graph's statistics, forwarding only
// the sender-figure (3001) and report-packet (3003) events, and the
// stream-statistics switch; it rebuilds nothing yet and hands every packet
// on unchanged, so it computes no arrival figure (the first redundancy
// word it hands on is the one it got).
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/comp/libKAVO/KavoRecvStat.h"
#include "avkit/comp/libSpeechEngine/CPacketRelayParser.h"

class CFECDecParser : public CPacketRelayParser, public KavoStreamStatTarget {
 public:
  static constexpr int32_t kEventSenderFigures = 3001;
  static constexpr int32_t kEventReportPacket = 3003;

  CFECDecParser() : CPacketRelayParser("FEC Dec") {}

  void SetStatOwner(void* owner, KavoStatCallback callback);
  // Forwards event 3001 or 3003 as (owner, code, &argument, &zero); -1
  // for another code or without the pair.
  int32_t NotifyStat(int32_t code, intptr_t argument);

  void SetStreamStatFlag(uint8_t on) override { streamStat_.store(on); }
  uint8_t StreamStatFlag() const { return streamStat_.load(); }

 private:
  std::atomic<void*> owner_{nullptr};
  std::atomic<KavoStatCallback> callback_{nullptr};
  std::atomic<uint8_t> streamStat_{1};
};
