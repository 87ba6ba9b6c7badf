// CFECEncParser ("FEC Enc"): the send chain's redundancy encoder between
// the packet framer and the network sink. It keeps the redundancy code's
// parameters the graph gives it (k data packets and m parity packets per
// group, at most 10 each, active only when k > 0, m > 0 and k >= m), the
// configuration switch and the sender owner; it adds no parity packets
// yet and hands every packet on unchanged.
#pragma once

#include <cstdint>

#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libSpeechEngine/CPacketRelayParser.h"

class CFECEncParser : public CPacketRelayParser {
 public:
  static constexpr int32_t kMaxPackets = 10;

  CFECEncParser() : CPacketRelayParser("FEC Enc") {}

  // (k, m, extra); 0.
  int32_t SetParams(int32_t k, int32_t m, int32_t extra);
  // The configuration switch; 0.
  int32_t SetConfig(int32_t value);

  int32_t DataPackets() const;
  int32_t ParityPackets() const;
  int32_t Extra() const;
  bool IsActive() const;
  int32_t Config() const;

 private:
  mutable CSysLock lock_;
  int32_t k_ = 0;
  int32_t m_ = 0;
  int32_t extra_ = 0;
  bool active_ = false;
  int32_t config_ = 0;
};
