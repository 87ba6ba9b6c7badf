// The hello 0x15 and its reply 0x16, sent every two seconds while the
// client is in a room: the client's receive statistics out (ten u32, u16,
// u8, u32, u16, then a length-prefixed block of eight little-endian u32),
// the server's view of the uplink back (loss, a new key, two words).
//
// CHelloInfo collects the figures of one hello period; the hello job
// (IHelloJob) holds it, sends one hello at a time without refusing while
// one is pending, and resets the period at each send. Each hello callback
// hears one hello.
#pragma once

#include <cstdint>
#include <memory>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/IntervalStat.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

struct tagStreamPacket;

namespace Cs0x15_0x16 {
inline constexpr uint16_t kSubCmdSend = 0x15;
inline constexpr uint16_t kSubCmdReply = 0x16;
}  // namespace Cs0x15_0x16

// Length of the hello's statistics block: eight u32.
inline constexpr uint16_t kHelloStatBlockBytes = 32;
inline constexpr uint32_t kHelloStatWords = 8;

// The hello request, filled before each send by the room logic and the
// session; also the record of the newer hello (0x115 / 0x116).
struct tagHelloSend : public tagCsCmdDataSend {
  explicit tagHelloSend(uint16_t subCmdSend = Cs0x15_0x16::kSubCmdSend,
                        uint16_t subCmdReply = Cs0x15_0x16::kSubCmdReply)
      : tagCsCmdDataSend(subCmdSend, subCmdReply, kHelloTryCount, kHelloRetryInterval) {}

  uint32_t dwPrevClientClock = 0;  // 1
  uint32_t dwPeriodStartTick = 0;  // 2
  uint32_t dwClientClock = 0;      // 3: wall clock ms, 32 bits
  uint32_t dwSendTick = 0;         // 4: monotonic ms
  uint32_t dwExpected = 0;         // 5
  uint32_t dwRecvPackets = 0;      // 6
  uint32_t dwRecvBytes = 0;        // 7
  uint32_t dwLastRtt = 0;          // 8
  uint32_t dwWord9 = 0;            // 9
  uint32_t dwWord10 = 0;           // 10
  uint16_t wCpuUsage = 0;          // 11: percent x 100
  uint8_t cSessionFlags = 0;       // 12
  uint32_t dwWord13 = 0;           // 13
  uint16_t wLossFigure = 0;        // 14
  // 16: the session's first flags word, the reliable-UDP sender's and
  // receiver's expected, received and loss figures, the second flags word.
  uint32_t dwStat[kHelloStatWords] = {};
  // Written only by the newer hello: the total CPU figure, the packets and
  // bytes sent in the period, and the video and audio receive rates
  // (kbit/s).
  uint16_t wTotalCpuUsage = 0;
  uint32_t dwSentPackets = 0;
  uint32_t dwSentBytes = 0;
  uint32_t dwVideoRecvRate = 0;
  uint32_t dwAudioRecvRate = 0;
};

struct tagHelloReply : public tagCsCmdDataReply {
  explicit tagHelloReply(uint16_t subCmdReply = Cs0x15_0x16::kSubCmdReply)
      : tagCsCmdDataReply(subCmdReply) {}

  // The server's measure of the uplink loss, 0.01 % units.
  uint16_t wUplinkLoss = 0;
  // Replaces the room key when not empty.
  tag_bi_buf bufKey;
  uint16_t wWord4 = 0;
  uint16_t wWord5 = 0;
};

// The statistics of one hello period.
class CHelloInfo : public CRefCountSafe {
 public:
  CHelloInfo();

  // Previous client clock 0, period start now.
  void Start();
  // A new period: the counters, sequences and statistics start over.
  void Reset(uint32_t prevClientClock, uint32_t periodStartTick);
  void AddSent(uint32_t length);
  // Counts the packet and adds each gap in the stream sequences to the
  // loss-gap statistic.
  void AddRecvStream(const tagStreamPacket* packet);
  void AddSample2(const tagStreamPacket* packet);
  void AddSample3(const tagStreamPacket* packet);
  // The larger of the received sequences' span and the packets received.
  uint32_t GetExpected() const;

  uint32_t dwPrevClientClock = 0;
  uint32_t dwPeriodStartTick = 0;
  uint32_t dwSentPackets = 0;
  uint32_t dwSentBytes = 0;
  uint32_t dwRecvPackets = 0;
  uint32_t dwRecvBytes = 0;
  // First received sequence - 1; 0 while unset.
  uint32_t dwSeqBase = 0;
  uint32_t dwLastSeq = 0;
  // Made afresh for each period: loss gaps (one sample per gap in the
  // received sequences) and the two series the room logic feeds.
  std::unique_ptr<CIntervalStat> pLossGaps;
  std::unique_ptr<CIntervalStat> pSample2;
  std::unique_ptr<CIntervalStat> pSample3;

 private:
  void NewStats();
};

class IHelloCallback : public CRefCountSafe {
 public:
  virtual void OnCallback(int32_t result, tagHelloSend* send, tagHelloReply* reply) = 0;
};

// What the room logic asks of a hello job (either version).
class IHelloJob : public CRefCountSafe {
 public:
  ~IHelloJob() override;
  // False for null; holds it, starts it and makes the job repeatable.
  virtual bool SetHelloInfo(CHelloInfo* info) = 0;
  // A new hello record with one reference for the caller.
  virtual bool CreateSendData(tagHelloSend** out) = 0;
  // Sends the record; on success the callback hears its outcome. The held
  // statistics start a new period either way.
  virtual bool SendHello(tagHelloSend* send, IHelloCallback* callback) = 0;
  // The room's values that the two hellos count differently, filled after
  // the common ones and before SendHello: the older hello keeps them as
  // the room filled them.
  virtual void CompleteHello(tagHelloSend* hello, CHelloInfo& info) {
    (void)hello;
    (void)info;
  }

  CHelloInfo* GetHelloInfo() const { return m_pHelloInfo; }

 protected:
  CHelloInfo* m_pHelloInfo = nullptr;
};

namespace Cs0x15_0x16 {

class CCmdCodec : public CBICmdCodecBase<tagHelloSend, tagHelloReply> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

class CCsCmdJob
    : public CAVGCsCmdJobT<tagHelloSend, tagHelloReply, CCmdCodec, IHelloCallback, IHelloJob> {
 public:
  bool SetHelloInfo(CHelloInfo* info) override;
  bool CreateSendData(tagHelloSend** out) override;
  bool SendHello(tagHelloSend* send, IHelloCallback* callback) override;

 protected:
  void Callback(int32_t result, tagHelloSend* send, tagHelloReply* reply) override;
};

}  // namespace Cs0x15_0x16
