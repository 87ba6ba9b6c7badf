#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x115_0x116.h"

#include <string>

#include "GroupVideoAccess.pb.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/TwoSecondReport/TwoSecondReport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRefAssign.h"

namespace Cs0x115_0x116 {

namespace {

namespace gva115 = corvane::im::groupvideo::access;

constexpr const char* kModule = "AVGSDK";
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/RoomLogic/Cs0x115_0x116";
// The simple body extension carries all three of its values.
constexpr uint32_t kBodyExtAllValues = 7;
// Sent bytes become kbit/s over the two-second interval: bytes x 8 / 2000.
constexpr uint32_t kSentRateDivisor = 2000;

// A statistic outside its range is logged and sent as it is.
void checkFailed(bool failed, const char* name, const char* op, const char* bound, int line) {
  if (failed)
    LogWriter::Print(LogWriter::Instance(), 4, kModule, kSource, line, "CodePBBuffer", "Check failed: %s %s %s", name,
                     op, bound);
}
#define HELLO_CHECK(ok, name, op, bound) checkFailed(!(ok), name, op, bound, __LINE__)

void trace(uint32_t type, const google::protobuf::MessageLite& message) {
  const std::string bytes = message.SerializeAsString();
  if (!bytes.empty())
    TwoSecondReport::GetInstance()->AddReport(kTwoSecondReportName, type, bytes.data(),
                                              static_cast<int32_t>(bytes.size()));
}

}  // namespace

bool CCmdCodec::EncodePBBody(tagDataSend* send, CBIBuffer& out) {
  if (!send) return false;
  const tagDataSend& s = *send;
  gva115::GroupVideoBodyReq body;
  gva115::LostDataUploadReq* m = body.mutable_msg_lost_data_upload_req();
  m->set_uint32_1(s.dwPrevClientClock);
  m->set_dwutimebegin(s.dwPeriodStartTick);
  m->set_uint32_3(s.dwClientClock);
  m->set_dwutimeend(s.dwSendTick);
  HELLO_CHECK(s.dwSendTick > s.dwPeriodStartTick, "(uint32)m_pInST->dwUTimeEnd", ">",
              "(uint32)m_pInST->dwUTimeBegin");
  m->set_uint32_5(s.dwRecvPackets);
  m->set_uint32_6(s.dwExpected);
  m->set_uint32_7(s.dwRecvBytes);
  m->set_uint32_8(s.dwLastRtt);
  m->set_dwavgbigframerate(s.dwWord9);
  HELLO_CHECK(s.dwWord9 < 300, "m_pInST->dwAvgBigFrameRate", "<", "300");
  m->set_dwavgsmallframerate(s.dwWord10);
  HELLO_CHECK(s.dwWord10 < 300, "m_pInST->dwAvgSmallFrameRate", "<", "300");
  m->set_uint32_11(s.dwReserved);
  m->set_uint32_12(s.wLossFigure);
  m->set_cflag(s.cSessionFlags);
  HELLO_CHECK(s.cSessionFlags <= 7, "m_pInST->cFlag", "<=", "7");
  m->set_uint32_14(s.dwCpuFrequency);
  m->set_wexecpurate(s.wCpuUsage);
  HELLO_CHECK(s.wCpuUsage <= 10000, "m_pInST->wExeCpuRate", "<=", "10000");
  m->set_wsyscpurate(s.wTotalCpuUsage);
  HELLO_CHECK(s.wTotalCpuUsage <= 10000, "m_pInST->wSysCpuRate", "<=", "10000");
  m->set_dwavflag(s.dwStat[0]);
  HELLO_CHECK(s.dwStat[0] < 0xFFFF, "m_pInST->dwAVFlag", "<", "0xFFFF");
  // Each report hands out its first value last.
  m->set_uint32_18(s.dwVideoReport1[1]);
  m->set_uint32_19(s.dwVideoReport1[2]);
  m->set_uint32_20(s.dwVideoReport1[0]);
  m->set_uint32_21(s.dwVideoReport2[1]);
  m->set_uint32_22(s.dwVideoReport2[2]);
  m->set_uint32_23(s.dwVideoReport2[0]);
  m->set_dwsubavflag(s.dwStat[kHelloStatWords - 1]);
  HELLO_CHECK(s.dwStat[kHelloStatWords - 1] < 0xFFFF, "m_pInST->dwSubAVFlag", "<", "0xFFFF");
  m->set_dwscreensharestat(s.dwScreenShareStat);
  HELLO_CHECK(s.dwScreenShareStat < 3, "m_pInST->dwScreenShareStat", "<", "3");
  // The product wraps at 32 bits, as the server expects.
  m->set_uint32_29(static_cast<uint32_t>(s.dwSentBytes * 8u) / kSentRateDivisor);

  tagSimpleBodyExt* ext = send->GetBodyExt();
  if (!ext) {
    ext = new tagSimpleBodyExt();
    send->SetBodyExt(ext);
    ext->Release();
  }
  ext->dwMask = kBodyExtAllValues;
  ext->dwValue1 = s.dwLastRtt;
  ext->dwValue2 = s.oAudioReportState.dwRecved;
  ext->dwValue3 = s.oAudioReportState.dwRecvExpect;

  if (!CodeAudioReportState(s.oAudioReportState, m->mutable_msg_audio_report_state()) ||
      !CodeVideoReportState(s.oVideoReportState, m->mutable_msg_video_report_state()))
    return false;
  trace(kTwoSecondReportHelloRequest, *m);
  return gva115::SerializeBody(body, out);
}

bool CCmdCodec::DecodePBBody(const unsigned char* bytes, uint32_t length, tagDataReply* reply) {
  gva115::GroupVideoBodyRes body;
  if (!gva115::ParseBody(bytes, length, body) || !body.has_msg_lost_data_upload_res()) return false;
  const gva115::LostDataUploadRes& res = body.msg_lost_data_upload_res();
  if (res.has_uint32_1()) reply->wUplinkLoss = static_cast<uint16_t>(res.uint32_1());
  if (res.has_bytes_2() && !reply->bufKey.SetBuf(res.bytes_2().data(), static_cast<uint32_t>(res.bytes_2().size())))
    return false;
  if (res.has_uint32_3()) reply->wWord4 = static_cast<uint16_t>(res.uint32_3());
  reply->dwReportCount = static_cast<uint32_t>(res.rpt_msg_report_res_size());
  if (res.has_uint32_6()) {
    reply->dwServerValue = res.uint32_6();
    AVGQualityStatistics::GetInstance()->AddServerValue(res.uint32_6());
  }
  trace(kTwoSecondReportHelloReply, res);
  return true;
}

CCsCmdJob::~CCsCmdJob() {
  // Withdrawn first, so no outcome comes while the callbacks go.
  Cancel();
  DropCallbacks();
}

bool CCsCmdJob::SetHelloInfo(CHelloInfo* info) {
  if (!info) return false;
  AVGRefAssign(m_pHelloInfo, info);
  m_pHelloInfo->Start();
  m_cReusable = 1;
  return true;
}

bool CCsCmdJob::CreateSendData(tagHelloSend** out) {
  if (!out) return false;
  *out = new tagDataSend();
  return true;
}

bool CCsCmdJob::SendHello(tagHelloSend* send, IHelloCallback* callback) {
  if (!send) return false;
  bool sent = false;
  if (auto* typed = dynamic_cast<tagDataSend*>(send)) {
    // In place before the request leaves: its outcome may come on the
    // processor's thread before the send returns.
    IHelloCallback* former = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_callbackLock);
      IHelloCallback*& slot = m_callbacks[send];
      former = slot;
      slot = callback;
      if (callback) callback->AddRef();
    }
    if (former) former->Release();
    sent = SendCmdData(typed, 0);
    if (!sent) {
      if (IHelloCallback* kept = TakeCallback(send)) kept->Release();
    }
  }
  if (m_pHelloInfo) m_pHelloInfo->Reset(send->dwClientClock, send->dwSendTick);
  return sent;
}

void CCsCmdJob::CompleteHello(tagHelloSend* hello, CHelloInfo& info) {
  if (!hello) return;
  const uint32_t interval = hello->dwSendTick - hello->dwPeriodStartTick;
  hello->dwPrevClientClock = info.dwPrevClientClock;
  if (info.dwPrevClientClock == 0 || info.dwPrevClientClock >= hello->dwClientClock)
    hello->dwPrevClientClock = hello->dwClientClock - interval;
  hello->wLossFigure = static_cast<uint16_t>(info.pLossGaps ? info.pLossGaps->GetCountRate(100) : 0);
}

size_t CCsCmdJob::PendingHellos() const {
  std::lock_guard<std::mutex> lock(m_callbackLock);
  return m_callbacks.size();
}

IHelloCallback* CCsCmdJob::TakeCallback(const tagHelloSend* send) {
  std::lock_guard<std::mutex> lock(m_callbackLock);
  auto it = m_callbacks.find(send);
  if (it == m_callbacks.end()) return nullptr;
  IHelloCallback* callback = it->second;
  m_callbacks.erase(it);
  return callback;
}

void CCsCmdJob::Callback(int32_t result, tagDataSend* send, tagDataReply* reply) {
  IHelloCallback* callback = TakeCallback(send);
  if (!callback) return;
  callback->OnCallback(result, send, reply);
  callback->Release();
}

void CCsCmdJob::DropCallbacks() {
  std::map<const tagHelloSend*, IHelloCallback*> held;
  {
    std::lock_guard<std::mutex> lock(m_callbackLock);
    held.swap(m_callbacks);
  }
  for (auto& [send, callback] : held)
    if (callback) callback->Release();
}

}  // namespace Cs0x115_0x116
