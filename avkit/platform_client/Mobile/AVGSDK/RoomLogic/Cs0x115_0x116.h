// The newer hello 0x115 and its reply 0x116, for rooms that use the
// protobuf command set: every two seconds in the room, a GroupVideoBodyReq
// whose LostDataUploadReq uploads the interval's statistics (with the
// session's audio and video report states) and whose packet head carries
// the round-trip time and two audio figures; back, a GroupVideoBodyRes whose
// LostDataUploadRes gives the server's view of the uplink and, at times, a
// new room ticket. Requests and replies are also written to the two-second
// report log (types 1 and 2).
//
// The job sends a hello while earlier ones are still pending and keeps the
// caller's callback with each request, so every reply or time-out reaches
// the callback of its own hello.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAccessCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x15_0x16.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/GroupVideoBody.h"

namespace Cs0x115_0x116 {

inline constexpr uint16_t kSubCmdSend = 0x115;
inline constexpr uint16_t kSubCmdReply = 0x116;

// The hello request. Of the base's members, the upload takes: 1 the
// interval begin (wall clock), 2 dwUTimeBegin (dwPeriodStartTick), 3 the
// wall clock, 4 dwUTimeEnd (dwSendTick), 5 the received and 6 the expected
// packets, 7 the received bytes, 8 the round-trip time, 9 and 10
// dwAvgBigFrameRate and dwAvgSmallFrameRate (dwWord9, dwWord10), 12 the
// loss events (wLossFigure), 13 cFlag (cSessionFlags), 15 wExeCpuRate
// (wCpuUsage), 16 wSysCpuRate (wTotalCpuUsage), 17 dwAVFlag and 24
// dwSubAVFlag (dwStat[0], dwStat[7]), 29 the sent bytes as kbit/s over two
// seconds. The members below are this hello's own.
struct tagDataSend : public tagHelloSend {
  tagDataSend() : tagHelloSend(kSubCmdSend, kSubCmdReply) {}

  uint32_t dwReserved = 0;         // 11
  uint32_t dwCpuFrequency = 0;     // 14: MHz
  uint32_t dwScreenShareStat = 0;  // 25
  // The video logic's two reports (18 to 20, 21 to 23).
  uint32_t dwVideoReport1[3] = {};
  uint32_t dwVideoReport2[3] = {};
  tagAudioReportState oAudioReportState;  // 26
  tagVideoReportState oVideoReportState;  // 27
};

// The hello reply: field 1 (low 16 bits) in wUplinkLoss, field 2 in
// bufKey, field 3 (low 16 bits) in wWord4, and these.
struct tagDataReply : public tagHelloReply {
  tagDataReply() : tagHelloReply(kSubCmdReply) {}

  // The entries of field 4 (not kept).
  uint32_t dwReportCount = 0;
  // Field 6, also added to the room quality statistics' server values.
  uint32_t dwServerValue = 0;
};

class CCmdCodec : public CAVGPBCmdCodecT<tagDataSend, tagDataReply> {
 public:
  // False when a report state cannot be written or the body cannot be
  // serialised. Gives the request its body extension.
  bool EncodePBBody(tagDataSend* send, CBIBuffer& out) override;
  // False when the body does not parse or lacks the upload reply.
  bool DecodePBBody(const unsigned char* bytes, uint32_t length, tagDataReply* reply) override;
};

class CCsCmdJob
    : public CAVGCsCmdJobT<tagDataSend, tagDataReply, CCmdCodec, IHelloCallback, IHelloJob> {
 public:
  ~CCsCmdJob() override;
  bool SetHelloInfo(CHelloInfo* info) override;
  // A tagDataSend.
  bool CreateSendData(tagHelloSend** out) override;
  // False for null or a record that is not this hello's; the statistics
  // start a new interval whether or not the hello was sent.
  bool SendHello(tagHelloSend* send, IHelloCallback* callback) override;
  // The interval begin in wall-clock milliseconds and the loss events per
  // second x 100.
  void CompleteHello(tagHelloSend* hello, CHelloInfo& info) override;

  // Hellos sent whose outcome has not come yet.
  size_t PendingHellos() const;

 protected:
  void Callback(int32_t result, tagDataSend* send, tagDataReply* reply) override;

 private:
  // The callback kept for `send`, taken out with its reference (null when
  // none is kept).
  IHelloCallback* TakeCallback(const tagHelloSend* send);
  void DropCallbacks();

  mutable std::mutex m_callbackLock;
  // The caller's callback of each pending hello (one reference each).
  std::map<const tagHelloSend*, IHelloCallback*> m_callbacks;
};

}  // namespace Cs0x115_0x116
