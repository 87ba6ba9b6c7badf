// IDRXDataDelegate: what a link (the TCP engine, the HTTP link) asks of the
// packet module, which serves it: the next frame to send, the news that a
// frame went out, every frame received. Called on "drxthread".
#pragma once

#include <cstdint>
#include <string>

class CSendQueueItem;
class CNetworkResponseSO;

// Link types as the packet module logs them.
inline constexpr int32_t kDrxLinkTcp = 1;
inline constexpr int32_t kDrxLinkHttp = 4;

class IDRXDataDelegate {
 public:
  virtual ~IDRXDataDelegate() = default;
  // The first queued request that may be sent now, or null.
  virtual CSendQueueItem* GetPacketToSend() = 0;
  // Builds the next frame; false when nothing may be sent.
  virtual bool onToSendPacket(int32_t linkType, int32_t* sendId, std::string* frame,
                              std::string* description, int32_t* seq, std::string* cmd,
                              int32_t* timeout) = 0;
  // The frame of `sendId` was written whole.
  virtual void onSendPacketDone(int32_t linkType, int32_t sendId, int32_t totalLength) = 0;
  // One received frame, its 4-byte length included.
  virtual void onRecvPacket(int32_t linkType, const uint8_t* bytes, int32_t length) = 0;
  virtual void onRecvPacket(CNetworkResponseSO* response, int32_t linkType) = 0;
  virtual void ResendPacketBySeq(int32_t seq) = 0;
  // Every answer to a connection's own ping; nothing to do by default.
  virtual void onRecvPingPacket(int32_t linkType, const uint8_t* bytes, int32_t length) {
    (void)linkType, (void)bytes, (void)length;
  }
  virtual void TriggerSend() = 0;
};
