// CAVGUdtRecv: the reliable-UDP receiver of a room. Sorts the media
// packets per sender and subtype, holds each on its channel's time line
// until its play-out point, asks the server for missing sequence numbers,
// hands packets on in sequence order through IUdtRecvEventCallBack and
// measures the receive loss. Owned by the command processor.
//
// RecvData runs on the network thread and only appends to the incoming
// list under the receive mutex; every channel runs on the receiver's own
// thread, one RunOnce pass every 10 ms of plat::Clock (tests call RunOnce
// directly without starting the thread). Parameters (set by a server's
// push, and the request interval by every round-trip sample, each on
// another thread) and clear requests go under the parameter mutex; a pass
// works on its own copy of the parameters, taken under that mutex at its
// start.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "avkit/XPlatform/xputil/tag_st_obj.h"
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/AVGSDK/Common/AVGThreadModel.h"

// One received packet: holds the stream packet built from the head and
// body (born with a count of 1).
struct UDTRecvData : public tag_pt_obj {};

// One sequence number the receiver asks the server for again.
struct tagUDTRequestItem {
  uint64_t uin = 0;
  uint8_t cSubType = 0;
  uint32_t dwSeq = 0;
  uint8_t cFlag = 0;
};

// The six u16 receive parameters, in the order the room logic gives them.
struct tagUDTRecvParams {
  uint16_t wTimelineDeltaMax = 0;
  uint16_t wFirstReGetTime = 0;
  uint16_t wDataRequestInterval = 0;
  uint16_t wSpare = 0;
  uint16_t wLossCalcPeriod = 0;
  uint16_t wTimelineDelta = 0;
};

class IUdtRecvEventCallBack {
 public:
  virtual ~IUdtRecvEventCallBack() = default;
  virtual void OnRecvPacket(UDTRecvData* packet) = 0;
  virtual void OnRequestData(int reserved, const tagUDTRequestItem* items, uint32_t count, int flag) = 0;
  // Fills the 12-byte frame information of a video packet; byte 0 is its
  // size (12), 0 when the packet carries none.
  virtual int GetVideoPkgInfo(UDTRecvData* packet, uint8_t* info) = 0;
};

class CAVGUdtRecv : public CAVGThreadModel {
 public:
  static constexpr uint8_t kSubAudio = 1;
  static constexpr uint32_t kLoopMs = 10;
  static constexpr uint32_t kStopPauseMs = 200;
  static constexpr uint32_t kChannelSilenceMs = 5000;
  static constexpr uint32_t kForceOutputMs = 3000;
  static constexpr size_t kMaxRequestList = 100000;

  explicit CAVGUdtRecv(IUdtRecvEventCallBack* callback);
  ~CAVGUdtRecv() override;

  void Start();
  void Stop();
  void UDTSetRecvParams(const tagUDTRecvParams& params);
  void UpdateRTT(uint32_t sampleMs);
  void RecvData(uint32_t seq, uint64_t uin, uint32_t headA, uint16_t timeStamp, uint8_t subType,
                UDTRecvData* packet);
  void ClearRecvChn(uint64_t uin, bool clearAll);
  void Clear();
  void EnableRequest(bool on) { m_bRequest = on; }
  void GetRecvStat(uint32_t* lossRate, uint32_t* expected, uint32_t* received, uint32_t* lossMode) const;

  // One pass of the thread's loop: items, output, requests, housekeeping
  // and the loss calculation.
  void RunOnce();

  std::atomic<uint32_t> m_dwRoomLogicState{0};

  // For the owner's tests and logs.
  void SetFrameAware(bool on) { m_bFrameAware = on; }
  bool IsStopped() const { return m_bStopped; }
  uint32_t FirstReGetTime() const;
  uint32_t DataRequestInterval() const;
  uint32_t TimelineDeltaMax() const;
  uint32_t MalformedCount() const { return m_dwMalformed; }
  size_t ChannelCount();
  // -1 when there is no such channel.
  int64_t ChannelDelay(uint64_t uin, uint8_t subType);
  // The extended time stamps of the items waiting in the incoming list.
  std::vector<uint32_t> IncomingStamps();
  // The loss count of the channel's pending packet `seq` (-2 when absent).
  int LossCount(uint64_t uin, uint8_t subType, uint32_t seq);
  // Passes run so far (counted at each pass's end), the thread's sleeps
  // begun so far (one more than the passes: the thread sleeps, and moving
  // the clock by 10 ms runs exactly one pass), and the sequence numbers
  // handed to OnRequestData so far.
  uint64_t Passes() const { return m_passes.load(); }
  uint64_t Sleeps() const { return m_sleeps.load(); }
  uint64_t RequestedNumbers() const { return m_requested.load(); }

 protected:
  void ThreadProc() override;
  // Start's state change without the thread (tests then call RunOnce).
  void PrepareStart();

 private:
  struct Item {
    uint32_t dwSeq = 0;
    uint32_t dwTimeStamp = 0;
    uint64_t uin = 0;
    uint32_t dwHeadA = 0;
    CScopePtr<UDTRecvData> packet;
    uint32_t dwRecvTime = 0;
    uint8_t cSubType = 0;
    uint8_t cLostBefore = 0;
    uint8_t cLostSoFar = 0;
    uint8_t cKeyEnd = 0;
    uint8_t cFrameIdx = 0;
    uint8_t cGopIdx = 0;
    uint8_t cFrameType = 0;
    uint8_t cFecCnt = 0;
    uint8_t cPkgLeft = 0;
    uint8_t cPkgIdx = 0;
    bool bHasInfo = false;
    bool bOutOfOrder = false;
    int nLossCount = 0;
  };
  struct SeqStat {
    bool bHasBase = false;
    uint16_t wBase = 0;
    uint16_t wHighest = 0;
    uint32_t dwCounted = 0;
    // Open gap ranges [first, last] of offsets from the base.
    std::vector<std::pair<uint16_t, uint16_t>> gaps;
    void Add(uint16_t seq, uint32_t* expected, uint32_t* received, uint32_t* bursts);
    void Close(uint32_t* expected, uint32_t* received, uint32_t* bursts);
  };
  struct Channel {
    uint32_t dwTLMin = 0xffffffffu;
    uint32_t dwTLMax = 0;
    uint32_t dwDelay = 220;
    uint32_t dwPlayout = 0xffffffffu;
    uint32_t dwLastRecv = 0;
    std::map<uint32_t, Item> pending;
    SeqStat seqStat;
    bool bCatchingUp = false;
    uint32_t dwTarget = 0;
    uint32_t dwDelayUpdateTime = 0;
    bool bDelayUpdated = false;
    uint32_t dwSteady = 0;
    uint32_t dwTLDelta = 2000;
    uint8_t cKeyState = 0;
    uint8_t cResetState = 0;
    bool bStarted = false;
    int64_t nPrevSeq = -1;
    int nPrevGop = -1;
    int nPrevFrame = 0;
    int nPrevLeft = 0;
    uint32_t dwGopCnt = 0;
    uint8_t cKeyPhase = 0;
  };
  struct StampExt {
    uint32_t dwBase = 0;
    uint16_t wLast = 0;
    bool bWrapped = false;
  };
  using ChannelKey = std::pair<uint64_t, uint8_t>;

  static bool IsVideo(uint8_t subType) { return subType == 2 || subType == 3 || subType == 7; }
  void ResetState();
  void HandleItem(Item& item, uint32_t now);
  void UpdateDelay(Channel& ch, const ChannelKey& key, uint32_t now);
  int CalcLossCount(Channel& ch, Item& item, const uint8_t* info);
  void UpdateHoles(Channel& ch, uint32_t seq);
  void Output(uint32_t now);
  void Requests(uint32_t now);
  void Housekeeping(uint32_t now);
  void CalcLoss(uint32_t now);
  void ApplyClear();

  IUdtRecvEventCallBack* m_callback;
  std::mutex m_recvMutex;
  std::vector<Item> m_incoming;
  // The items a pass takes over (under m_chnMutex), kept so that both
  // vectors keep their room from pass to pass.
  std::vector<Item> m_batch;
  std::map<uint64_t, StampExt> m_stampExt;
  // The extension record of the last packet's sender (under m_recvMutex;
  // none after Clear).
  StampExt* m_lastExt = nullptr;
  uint64_t m_lastExtUin = 0;
  // Over the channels and audio stamps (the receiver's thread, Clear and
  // the readers for tests).
  std::mutex m_chnMutex;
  std::map<ChannelKey, Channel> m_channels;
  std::map<uint64_t, uint32_t> m_audioStamps;
  // The last handled item's channel and its sender's audio stamp, valid
  // while one batch is handled (reset at its start).
  std::map<ChannelKey, Channel>::iterator m_lastChannel;
  std::map<uint64_t, uint32_t>::iterator m_lastStamp;
  // The receive parameters.
  struct Params {
    uint32_t dwFirstReGetTime = 300;
    uint32_t dwDataRequestInterval = 250;
    uint32_t dwTimelineDeltaMax = 2000;
    uint32_t dwLossCalcPeriod = 2000;
    uint32_t dwTimelineDelta = 2000;
  };
  mutable std::mutex m_paramMutex;
  uint8_t m_cClearPending = 0;
  std::vector<uint64_t> m_clearList;
  std::atomic<bool> m_bStopped{true};
  // Set under m_paramMutex.
  Params m_params;
  bool m_bTimelineDeltaChanged = false;
  // The copy the current pass works on (the receiver's thread, under
  // m_chnMutex).
  Params m_passParams;
  std::atomic<uint32_t> m_dwRTT{0};
  bool m_bFrameAware = true;
  uint32_t m_dwFixedDelay = 500;
  std::atomic<bool> m_bRequest{true};
  bool m_bForcedLogged = false;
  uint32_t m_dwLastRequest = 0;
  uint32_t m_dwFirstCheck = 0;
  bool m_bFirstCheckSet = false;
  bool m_bWarmUpDone = false;
  uint32_t m_dwLastStat = 0;
  bool m_bStatSet = false;
  uint32_t m_dwLastLossCalc = 0;
  uint32_t m_dwExpected = 0;
  uint32_t m_dwReceived = 0;
  uint32_t m_dwBursts = 0;
  // The last loss period's figures: written by the receiver's thread, read
  // by the room's hello on another; one set under m_statMutex.
  struct LossStat {
    uint32_t lossRate = 0;
    uint32_t expected = 0;
    uint32_t received = 0;
    uint32_t lossMode = 0;
  };
  mutable std::mutex m_statMutex;
  LossStat m_lossStat;
  std::atomic<uint32_t> m_dwMalformed{0};
  std::atomic<uint64_t> m_passes{0};
  std::atomic<uint64_t> m_sleeps{0};
  std::atomic<uint64_t> m_requested{0};
};
