/*
 * Carries room commands, pushes and media between the room logic and one server channel. A command
 * is queued to the work thread, filed in m_pending under its reply sub-command and sequence,
 * encoded and sent; the reply, a time-out or a cancel takes it out again, and the first two report
 * to its callback. Received frames are sorted by first byte and sub-command into replies, pushes,
 * stream packets and reliable UDP traffic. Posted bodies run on the work thread, while
 * m_pendingLock, m_sinkLock, m_seqLock and m_udtLock guard what other threads also touch.
 * CreateChannel and the coders come before AsynConnect, and Destroy ends the connection.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessorImpl.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/BITCPChannel.h"
#include "avkit/XPlatform/xputil/BIUDPChannel.h"
#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/CmdCoder.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/PBCmdCoder.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDTCodec.h"
#include "avkit/platform_client/Mobile/Common/NetTrafficStatistics/NetTrafficStatistics.h"

namespace avgcsprocessor_detail {

constexpr const char* kModule = "CAVGCsProcessor";
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor";
// The shortest buffer the frame length can be told from.
constexpr uint32_t kFrameLengthHead = 9;
// Sub-command whose failing replies are not logged (the hello's).
constexpr uint16_t kHelloReplySubCmd = 0x16;
// Pending-parameter flags.
constexpr uint32_t kSendParamsPending = 1;
constexpr uint32_t kRecvParamsPending = 2;
// Connection fields of the quality statistics the processor writes.
constexpr size_t kStatLocalIp = 5;
constexpr size_t kStatLocalPort = 6;
constexpr size_t kStatServerIp = 7;
constexpr size_t kStatServerPort = 8;
constexpr size_t kStatResult = 10;
constexpr size_t kStatResultAgain = 24;
constexpr size_t kStatUdtFlag = 21;
constexpr uint32_t kUdtFlagWithSender = 3;
constexpr uint32_t kUdtFlagPlain = 1;
// Frame head bytes the UDT receiver reads for a video packet.
constexpr uint8_t kVideoInfoSize = 12;
constexpr uint32_t kVideoFrameHeadBytes = 12;

// Reads a big-endian number: bytes 00 00 01 2C give 300. The caller must have checked that four
// bytes are there.
uint32_t readU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Whether the frame decodes with `Codec` (the record is dropped).
template <class Codec>
bool decodes(const uint8_t* data, uint32_t length, Codec* codec = nullptr) {
  Codec local;
  // A caller that wants the fields the decode leaves in the codec passes its own, as decodeAck
  // does; otherwise a local one is thrown away.
  Codec& c = codec ? *codec : local;
  typename Codec::ReplyType* record = nullptr;
  const bool ok = c.Decode(data, length, &record, nullptr);
  if (record) record->Release();
  return ok;
}

// An acknowledgement's timer-resend flag and sequence numbers.
template <class Codec>
bool decodeAck(const uint8_t* data, uint32_t length, uint16_t* timerResend,
               std::vector<uint32_t>* seqs) {
  Codec codec;
  if (!decodes<Codec>(data, length, &codec)) return false;
  *timerResend = codec.wTimerResend;
  // The list is four bytes per sequence number, and a remainder is ignored: 10 bytes give 2
  // numbers.
  const uint32_t n = codec.bufSeqs.GetSize() / 4;
  seqs->resize(n);
  // The numbers are copied as they lie, with no byte order change here. An empty list skips the
  // copy, as both pointers may then be null.
  if (n) std::memcpy(seqs->data(), codec.bufSeqs.GetNativeBuf(), n * 4);
  return true;
}

tagAVGQualityConnectInfo& connectStats() {
  return AVGQualityStatistics::GetInstance()->GetRecord()->connect;
}

// The record a reply that could not be read is reported with: the
// family's own reply type at its defaults (result code 1), so that the job
// receives a record of its type; the base record when the codec has none.
tagCsCmdDataReply* unreadReply(const tagCsCmdPacketInfo& info) {
  tagCsCmdDataReply* reply = nullptr;
  if (info.pCodec) {
    tag_st_obj* fresh = info.pCodec->NewReplyRecord();
    reply = dynamic_cast<tagCsCmdDataReply*>(fresh);
    // A record of some other type cannot be reported as a reply, so it is let go here and the base
    // record takes its place.
    if (!reply && fresh) fresh->Release();
  }
  if (!reply) return new tagCsCmdDataReply(info.pSend->wSubCmdReply);
  // A reply type that names no sub-command takes the one the request was waiting for.
  if (reply->wSubCmdReply == 0) reply->wSubCmdReply = info.pSend->wSubCmdReply;
  return reply;
}

}  // namespace avgcsprocessor_detail

// __LINE__ expands where the macro is used, so each log line carries the position of its own call.
// The function name is passed by hand and need not match the enclosing method.
#define CSPROC_LOG(level, func, ...)                                                     \
  LogWriter::Print(LogWriter::Instance(), level, avgcsprocessor_detail::kModule,          \
                   avgcsprocessor_detail::kSource, __LINE__, func, __VA_ARGS__)

// The processor's posted calls.
struct tag_ac_base_CAVGCsProcessor : tag_ac_base {};
struct tag_ac_CAVGCsProcessorAsynConnect
    : xp_call_record<tag_ac_base_CAVGCsProcessor, &CAVGCsProcessor::AsynConnectBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGCsProcessorAsynSendCsCmd
    : xp_call_record<tag_ac_base_CAVGCsProcessor, &CAVGCsProcessor::AsynSendCsCmdBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGCsProcessorDestroy
    : xp_call_record<tag_ac_base_CAVGCsProcessor, &CAVGCsProcessor::DestroyBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGCsProcessorAsynStartOCRecv
    : xp_call_record<tag_ac_base_CAVGCsProcessor, &CAVGCsProcessor::AsynStartOCRecvBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGCsProcessorStopOCRecv
    : xp_call_record<tag_ac_base_CAVGCsProcessor, &CAVGCsProcessor::StopOCRecvBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGCsProcessorAsynSingleSend
    : xp_call_record<tag_ac_base_CAVGCsProcessor, &CAVGCsProcessor::AsynSingleSendBody> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CAVGCsProcessorSendCsCmd_SafeCallback
    : xp_call_record<tag_ac_base_CAVGCsProcessor, &CAVGCsProcessor::SendCsCmd_SafeCallback> {
  using xp_call_record::xp_call_record;
};

// Tells the TCP channel how long the frame at the head of its byte stream is; 0 means the length
// cannot be told. The nine bytes asked for are the start byte and the two 32-bit lengths of a
// protobuf frame.
uint32_t AVGCsFrameLength(const uint8_t* data, uint32_t length) {
  if (!data || length < avgcsprocessor_detail::kFrameLengthHead) return 0;
  if (data[0] == kPBFrameStart) {
    // Added in 64 bits, because two 32-bit lengths can wrap: 0xFFFFFFFF and 1 would come to 0. For
    // lengths 10 and 200 the result is 210 plus the frame overhead, and a total beyond 32 bits
    // answers 0.
    const uint64_t total = uint64_t{avgcsprocessor_detail::readU32(data + 1)} +
                           avgcsprocessor_detail::readU32(data + 5) + kPBFrameOverhead;
    return total > 0xFFFFFFFFull ? 0 : static_cast<uint32_t>(total);
  }
  // A command frame holds its length in bytes 1 and 2, high byte first: 01 2C is 300.
  if (data[0] == kCmdFrameStart) return (uint32_t{data[1]} << 8) | data[2];
  return 0;
}

// The channel reports through a sink proxy, not to this object directly, so the destructor can cut
// the link while the channel still holds the proxy. Stream sequence numbers start at a random
// value.
CAVGCsProcessor::CAVGCsProcessor()
    : m_pWorkTaskHelp(new CWorkTaskHelp(kWorkTaskNetwork)),
      m_pChannelSink(CBIIChannelSinkProxy<CAVGCsProcessor>::Create(this)),
      m_dwStreamSeq(static_cast<uint32_t>(xp_rand())) {
  m_pChannelSink->Hook_OnConnect(&CAVGCsProcessor::OnConnect);
  m_pChannelSink->Hook_OnRecv(&CAVGCsProcessor::OnRecv);
  m_pChannelSink->Hook_OnTimeOut(&CAVGCsProcessor::OnTimeOut);
  m_pChannelSink->Hook_OnClose(&CAVGCsProcessor::OnClose);
}

CAVGCsProcessor::~CAVGCsProcessor() {
  // The last holder may let go on any thread while a call is delivered on
  // the work thread: it ends before anything here is taken apart, and no
  // later one starts.
  StopAsynCalls();
  // The callback is cleared before the reference is dropped, since the connection may outlive this
  // release and must not call into a processor being destroyed.
  if (m_pOCConn) {
    m_pOCConn->SetCallBack(nullptr);
    m_pOCConn->Release();
    m_pOCConn = nullptr;
  }
  {
    // Discarded without their callbacks.
    std::lock_guard<std::mutex> lock(m_pendingLock);
    m_pending.clear();
  }
  delete m_pUDTRecv;
  delete m_pUDTSend;
  // Cuts the proxy from this object before the channel is let go, so that a report the channel
  // still makes finds no host.
  m_pChannelSink->ClearHost();
  if (m_pChannel) {
    m_pChannel->SetSink(nullptr);
    m_pChannel->Release();
  }
  m_pChannelSink->Release();
  if (m_pSink) m_pSink->Release();
  if (m_pCmdCoder) m_pCmdCoder->Release();
  if (m_pPBCmdCoder) m_pPBCmdCoder->Release();
  // Goes last, because GetWorkTask and IsWorkThread read it.
  delete m_pWorkTaskHelp;
}

CXPTaskIO* CAVGCsProcessor::GetWorkTask() const { return m_pWorkTaskHelp->GetTask(); }

bool CAVGCsProcessor::IsWorkThread() const { return m_pWorkTaskHelp->IsWorkThread(); }

// The reference is taken under the lock and the lock is dropped before the caller uses it. A sink
// replaced or cleared meanwhile therefore lives until the call into it is over, and that call may
// come back into the processor.
CScopePtr<IAVGCsSink> CAVGCsProcessor::Sink() {
  std::lock_guard<std::mutex> lock(m_sinkLock);
  return CScopePtr<IAVGCsSink>(m_pSink);
}

uint16_t CAVGCsProcessor::NextSeq() {
  std::lock_guard<std::mutex> lock(m_seqLock);
  return m_seqMgr.GetNextSeq();
}

// A nonzero answer means this sub-command and sequence came before, and the receive paths drop the
// frame. The check also records the pair, which is why OnTimeOut calls it and ignores the answer.
int CAVGCsProcessor::CheckRecvSeq(uint32_t command, uint16_t seq) {
  std::lock_guard<std::mutex> lock(m_seqLock);
  return m_seqMgr.CheckRecvSeq(command, seq);
}

size_t CAVGCsProcessor::PendingCount() {
  std::lock_guard<std::mutex> lock(m_pendingLock);
  return m_pending.size();
}

// --- set-up ------------------------------------------------------------------

bool CAVGCsProcessor::CreateChannel(const tagAVGServerAddr* address, IAVGCsSink* sink) {
  if (!address || address->dwIP == 0 || address->wPort == 0) return false;
  m_dwParamsPending = 0;
  m_dwUDTRoomState = 0;
  CBIIChannel* channel = nullptr;
  if (address->cTcp) {
    CBITCPChannel* tcp = nullptr;
    if (BICreateTCPChannel(&tcp) && tcp) {
      // TCP delivers a byte stream, so the channel needs the length function to cut it into
      // frames. A UDP datagram arrives whole and needs none.
      tcp->SetLengthFunction(&AVGCsFrameLength);
      tcp->SetPacketHeadLen(avgcsprocessor_detail::kFrameLengthHead);
      channel = tcp;
    }
  } else {
    CBIUDPChannel* udp = nullptr;
    if (CreateBIUDPChannel(&udp)) channel = udp;
  }
  // Leaving here keeps the former channel, sink and server address, as they are replaced only once
  // a new channel exists.
  if (!channel) return false;
  if (m_pChannel) {
    m_pChannel->SetSink(nullptr);
    m_pChannel->Release();
  }
  m_pChannel = channel;
  {
    std::lock_guard<std::mutex> lock(m_sinkLock);
    // The new sink is counted before the old one is released, so passing the sink already held
    // does not destroy it.
    if (sink) sink->AddRef();
    if (m_pSink) m_pSink->Release();
    m_pSink = sink;
  }
  m_serverAddr = *address;
  // Hooked up last, when the address and the sink a report may need are in place.
  m_pChannel->SetSink(m_pChannelSink);
  return true;
}

bool CAVGCsProcessor::SetCmdCoder(ICmdCoder* coder) {
  // Counted first, so that setting the coder already held does not free it between the two calls.
  if (coder) coder->AddRef();
  if (m_pCmdCoder) m_pCmdCoder->Release();
  m_pCmdCoder = coder;
  return true;
}

bool CAVGCsProcessor::SetPBCmdCoder(IPBCmdCoder* coder) {
  if (coder) coder->AddRef();
  if (m_pPBCmdCoder) m_pPBCmdCoder->Release();
  m_pPBCmdCoder = coder;
  return true;
}

// Called again whenever the sender may have come or gone, so the statistics hold 3 while a sender
// exists and 1 otherwise.
void CAVGCsProcessor::StoreUDTFlag() {
  avgcsprocessor_detail::connectStats().dwValue[avgcsprocessor_detail::kStatUdtFlag] =
      HasUDTSend() ? avgcsprocessor_detail::kUdtFlagWithSender
                   : avgcsprocessor_detail::kUdtFlagPlain;
}

// True says only that the connect was posted. Its outcome comes later through the sink's
// OnCsStateChanged.
bool CAVGCsProcessor::AsynConnect() {
  return xp_asyn_call<tag_ac_CAVGCsProcessorAsynConnect>(GetWorkTask(), this, "AsynConnect") >= 0;
}

void CAVGCsProcessor::AsynConnectBody() {
  namespace d = avgcsprocessor_detail;
  tagAVGQualityConnectInfo& stats = d::connectStats();
  // Written before the state check below, so the statistics name the server even when that check
  // turns the call away.
  stats.dwValue[d::kStatServerPort] = m_serverAddr.wPort;
  stats.dwValue[d::kStatServerIp] = m_serverAddr.dwIP;
  StoreUDTFlag();
  const xp::strutf8 dotted = xp_inet_ntoa(m_serverAddr.dwIP);
  if (m_serverAddr.cTcp)
    CSPROC_LOG(4, "AsynConnect", "*******************TCP Channel Connect Start %s:%d",
               dotted.c_str(), m_serverAddr.wPort);
  else
    CSPROC_LOG(4, "AsynConnect", "*******************UDP Channel Connect Start %s:%d",
               dotted.c_str(), m_serverAddr.wPort);
  // Only an idle processor connects; a second request while connecting or connected ends here
  // without a report.
  if (m_dwCsState.load() != kCsStateIdle || !m_pChannel) return;
  // Set before Connect, which may report before it returns; set afterwards, it would overwrite the
  // connected or idle state that report left.
  SetCsState(kCsStateConnecting);
  // Keeps the channel alive through Connect even if a report made on the way lets go of
  // m_pChannel.
  CScopePtr<CBIIChannel> channel(m_pChannel);
  channel->Connect(m_serverAddr.dwIP, m_serverAddr.wPort);
}

// --- commands ----------------------------------------------------------------

bool CAVGCsProcessor::QueueCmd(tagCsCmdDataSend* send, CBICmdCodec* codec, int32_t safe,
                               IAVGCsCmdCallback* callback, uint32_t udt, uint32_t pb,
                               int32_t replyKind) {
  // On false nothing was taken over and the codec still belongs to the caller; CAVGCsCmdJobT
  // deletes it then. After this check the codec travels in the packet record and the outcome comes
  // through the callback.
  if (m_dwCsState.load() != kCsStateConnected || !send) return false;
  auto* raw = new tagCsCmdPacketInfo(send, codec, safe, callback);
  raw->nReplyKind = replyKind;
  // The record is born with one reference. The scoped pointer takes its own, so the first is
  // dropped and the posted call's copy decides how long the record lives.
  CScopePtr<tagCsCmdPacketInfo> info(raw);
  raw->Release();
  xp_asyn_call<tag_ac_CAVGCsProcessorAsynSendCsCmd>(GetWorkTask(), this, "AsynSendCsCmd", udt, pb,
                                                    info);
  return true;
}

bool CAVGCsProcessor::SendCsCmd(tagCsCmdDataSend* send, CBICmdCodec* codec, int32_t safe,
                                IAVGCsCmdCallback* callback) {
  return QueueCmd(send, codec, safe, callback, 0, 0, kCsReplyKindCmd);
}

bool CAVGCsProcessor::SendPBCsCmd(tagCsCmdDataSend* send, CBICmdCodec* codec, int32_t safe,
                                  IAVGCsCmdCallback* callback) {
  return QueueCmd(send, codec, safe, callback, 0, 1, kCsReplyKindCmd);
}

bool CAVGCsProcessor::SendUDTCsCmd(tagCsCmdDataSend* send, CBICmdCodec* codec, int32_t safe,
                                   IAVGCsCmdCallback* callback) {
  // The reply kind is chosen at the call and stored with the command; RecvCsCmdReply later picks
  // its decoder by it.
  return QueueCmd(send, codec, safe, callback, 1, 0,
                  m_cUDTV2.load() ? kCsReplyKindUdtV2 : kCsReplyKindUdt);
}

// Work thread half of the three command sends: files the command, encodes it in the format the
// flags name and gives it to the channel, which resends it until Forget or until its tries run
// out.
void CAVGCsProcessor::AsynSendCsCmdBody(uint32_t udt, uint32_t pb,
                                        CScopePtr<tagCsCmdPacketInfo> info) {
  tagCsCmdDataSend* send = info->pSend;
  const uint16_t seq = NextSeq();
  // The low half is the reply's sub-command and the high half the sequence: reply 0x16 with
  // sequence 5 gives 0x00050016. The receive paths build the same key from the frame head, so a
  // server must echo the sequence.
  const uint32_t key = send->wSubCmdReply | (uint32_t{seq} << 16);
  {
    std::lock_guard<std::mutex> lock(m_pendingLock);
    // Filed before the send, so that a reply or time-out arriving at once finds it.
    m_pending[key] = info;
  }
  bool queued = false;
  // Asked again because the connection may have closed between the queueing and this call.
  if (m_dwCsState.load() == kCsStateConnected && m_pChannel) {
    CBIBuffer frame;
    bool encoded = false;
    if (pb) {
      encoded = m_pPBCmdCoder && m_pPBCmdCoder->EncodeRequest(seq, send, info->pCodec, frame);
    } else if (!udt) {
      encoded = m_pCmdCoder && m_pCmdCoder->EncodeCsCmd(seq, send, info->pCodec, frame);
    } else if (m_pCmdCoder) {
      encoded = m_cUDTV2.load() ? m_pCmdCoder->EncodeUdtCsCmdV2(seq, send, info->pCodec, frame)
                                : m_pCmdCoder->EncodeUdtCsCmd(seq, send, info->pCodec, frame);
    }
    if (encoded && frame.GetSize() > 0) {
      const uint32_t length = frame.GetSize();
      // From here the bytes are a plain heap block. The channel owns it once Send succeeds; when
      // Send refuses, it is freed below.
      uint8_t* bytes = frame.Detach();
      uint32_t cookie = 0;
      if (m_pChannel->Send(bytes, length, &cookie, send->dwTryCount, send->dwRetryInterval, true)) {
        CNetTrafficStatistics* traffic = CNetTrafficStatistics::Instance();
        if (traffic) {
          traffic->AddUploadDataSize(length, m_serverAddr.cTcp != 0);
          CSPROC_LOG(5, "AsynSendCsCmd", "CNetTrafficStatistics pStatistics = 0x%p",
                     static_cast<void*>(traffic));
        } else {
          CSPROC_LOG(4, "AsynSendCsCmd", "CNetTrafficStatistics pStatistics = NULL");
        }
        // The command waits in m_pending from before the send, so a cancel
        // or a time-out may look for its cookie on another thread meanwhile;
        // a cancel that came first could not forget the send, so it is
        // forgotten here.
        bool cancelled = false;
        {
          std::lock_guard<std::mutex> lock(m_pendingLock);
          send->dwCookie = cookie;
          auto it = m_pending.find(key);
          // The record is compared as well as the key, so another command filed under the same key
          // is not mistaken for this one.
          cancelled = it == m_pending.end() || it->second.get() != info.get();
        }
        if (cancelled) m_pChannel->Forget(cookie);
        queued = true;
      } else {
        std::free(bytes);
      }
    }
  }
  if (queued) return;
  {
    std::lock_guard<std::mutex> lock(m_pendingLock);
    auto it = m_pending.find(key);
    // Removes only this command's own record; another one now under the key stays.
    if (it != m_pending.end() && it->second.get() == info.get()) m_pending.erase(it);
  }
  // The send call already answered true, so a command that could not be encoded or sent still gets
  // an outcome: a time-out without a reply record.
  Report(info.get(), kCsCmdResultTimeout, nullptr);
}

// The one way out for a reply or time-out. A command sent with the safe flag is reported on the
// main thread, any other on the thread that brought the outcome. Callers must not hold
// m_pendingLock, since a callback may cancel or query commands, which takes that lock.
void CAVGCsProcessor::Report(tagCsCmdPacketInfo* info, int32_t result, tagCsCmdDataReply* reply) {
  if (!info || !info->pCallback) return;
  if (info->nSafe) {
    // The result holds the processor, unless its last holder already let go
    // (a call finishing while the destructor waits for it): that result is
    // dropped with the processor rather than holding a dying one.
    SendCsCmd_SafeCallback(TryScopePtr(this), CScopePtr<IAVGCsCmdCallback>(info->pCallback), result,
                           CScopePtr<tagCsCmdDataSend>(info->pSend),
                           CScopePtr<tagCsCmdDataReply>(reply));
  } else {
    info->pCallback->OnCallback(result, info->pSend, reply);
  }
}

// Runs up to twice for one outcome: off the main thread it posts itself with the same arguments,
// and the posted run then passes the thread check and makes the callback. Called on the main
// thread, it reports at once.
void CAVGCsProcessor::SendCsCmd_SafeCallback(CScopePtr<CAVGCsProcessor> self, CScopePtr<IAVGCsCmdCallback> callback,
                                             int32_t result, CScopePtr<tagCsCmdDataSend> send,
                                             CScopePtr<tagCsCmdDataReply> reply) {
  IMainThreadHelp* mainThread = GetMainThreadHelp();
  if (mainThread->MainThreadId() != xpthread_selfid()) {
    // The posted result keeps the processor: one let go meanwhile on
    // another thread is not destroyed while the callback runs here, so its
    // destructor never waits for the main thread.
    xp_asyn_call<tag_ac_CAVGCsProcessorSendCsCmd_SafeCallback>(
        nullptr, this, "SendCsCmd_SafeCallback", std::move(self), callback, result, send, reply);
    return;
  }
  namespace d = avgcsprocessor_detail;
  // Only replies with a nonzero result reach the statistics, so a time-out, which has no reply,
  // and a success leave the former value. An unread reply reported with the base record counts as
  // result 1.
  if (reply && reply->nResult != 0) {
    tagAVGQualityConnectInfo& stats = d::connectStats();
    stats.dwValue[d::kStatResult] = reply->nResult;
    stats.dwValue[d::kStatResultAgain] = reply->nResult;
  }
  if (callback) callback->OnCallback(result, send.get(), reply.get());
}

// Withdraws the commands filed under this callback, however many, without reporting them. The
// callback is compared by address, so it must be the very object given to the send.
void CAVGCsProcessor::CancelCsCmd(IAVGCsCmdCallback* callback) {
  if (!callback) return;
  // Declared outside the lock's scope, so the records taken out are released after the lock is
  // free; that release may destroy codecs, requests and callbacks.
  std::vector<CScopePtr<tagCsCmdPacketInfo>> removed;
  {
    std::lock_guard<std::mutex> lock(m_pendingLock);
    for (auto it = m_pending.begin(); it != m_pending.end();) {
      if (it->second->pCallback == callback) {
        // Stops the channel from resending the frame or timing it out later.
        if (m_pChannel) m_pChannel->Forget(it->second->pSend->dwCookie);
        removed.push_back(it->second);
        it = m_pending.erase(it);
      } else {
        ++it;
      }
    }
  }
}

// --- single sends ------------------------------------------------------------

bool CAVGCsProcessor::SingleSendNow(uint8_t* bytes, uint32_t length) {
  // Takes over the heap block whatever happens: the channel has it after a successful send, and it
  // is freed here otherwise. One try with no cookie, so neither a time-out nor Forget applies to
  // it.
  if (!m_pChannel || !m_pChannel->Send(bytes, length, nullptr, 1, 0, false)) {
    std::free(bytes);
    return false;
  }
  return true;
}

// Sends a frame once. On the work thread the answer is the channel's own; from another thread it
// says only that the send was posted.
bool CAVGCsProcessor::SingleSend(CBIBuffer& frame) {
  const uint32_t length = frame.GetSize();
  if (length == 0) return false;
  // Detach empties the frame, which is why the length was read before it.
  if (IsWorkThread()) return SingleSendNow(frame.Detach(), length);
  // The channel's sockets belong to the work thread.
  std::string copy(reinterpret_cast<const char*>(frame.GetNativeBuf()), length);
  return xp_asyn_call<tag_ac_CAVGCsProcessorAsynSingleSend>(GetWorkTask(), this, "AsynSingleSend",
                                                            std::move(copy)) >= 0;
}

void CAVGCsProcessor::AsynSingleSendBody(std::string bytes) {
  if (bytes.empty() || m_dwCsState.load() != kCsStateConnected) return;
  // Allocated with malloc because SingleSendNow hands the block on or releases it with free.
  auto* block = static_cast<uint8_t*>(std::malloc(bytes.size()));
  if (!block) return;
  std::memcpy(block, bytes.data(), bytes.size());
  SingleSendNow(block, static_cast<uint32_t>(bytes.size()));
}

bool CAVGCsProcessor::SingleSendCounted(CBIBuffer& frame) {
  // Read first, as SingleSend may detach the bytes and leave the frame empty. From another thread
  // the size is counted once the send is posted.
  const uint32_t sent = frame.GetSize();
  if (!SingleSend(frame)) return false;
  if (CNetTrafficStatistics* traffic = CNetTrafficStatistics::Instance())
    traffic->AddUploadDataSize(sent, m_serverAddr.cTcp != 0);
  return true;
}

// Sends one piece of media. With bit 0 of the mode set and a sender running it goes as a reliable
// UDP packet that can be resent; otherwise as a plain stream frame that is sent once and
// forgotten.
bool CAVGCsProcessor::SendStreamData(const uint8_t* data, uint32_t length, uint32_t streamIndex) {
  if (m_dwCsState.load() != kCsStateConnected || !m_pCmdCoder) return false;
  CBIBuffer frame;
  bool encoded = false;
  bool reliable = false;
  {
    std::lock_guard<std::recursive_mutex> lock(m_udtLock);
    // Checked and used under one hold of m_udtLock, so StopUDTSend cannot delete the sender in
    // between.
    if ((m_dwUDTMode.load() & 1) && m_pUDTSend) {
      reliable = true;
      const bool v2 = m_cUDTV2.load() != 0;
      // The index selects an entry of m_dwStreamIndexSeq, so a value at or above the count is
      // refused before a sequence number is spent.
      if (v2 && streamIndex >= kCsStreamIndexCount) return false;
      const uint32_t seq = ++m_dwStreamSeq;
      // A V2 packet carries two sequences: the one shared by all streams, by which the sender
      // knows it, and a second that counts within its own stream index.
      encoded = v2 ? m_pCmdCoder->EncodeUdtPacketV2(kUdtSubCmdData + kUdtV2Offset, seq, data,
                                                    length, frame, static_cast<uint8_t>(streamIndex),
                                                    ++m_dwStreamIndexSeq[streamIndex])
                   : m_pCmdCoder->EncodeUdtPacket(kUdtSubCmdData, seq, data, length, frame);
      // Given to the sender before the frame leaves, so that an early acknowledgement finds the
      // packet known.
      if (encoded) m_pUDTSend->AddSendPacket(frame.GetNativeBuf(), frame.GetSize(), seq);
    }
  }
  // Uses the same counter as the reliable path, so sequence numbers keep rising when the mode
  // changes during a session.
  if (!reliable) {
    const uint32_t seq = ++m_dwStreamSeq;
    encoded = m_pCmdCoder->EncodeStream(seq, data, length, frame);
  }
  if (!encoded) return false;
  return SingleSendCounted(frame);
}

// Sent once and not filed in m_pending: nothing answers a push reply, so there is no outcome to
// wait for.
bool CAVGCsProcessor::SendScPushReply(tagScPushPacketRecv* push, tagScPushDataReply* reply,
                                      CBICmdCodec* codec) {
  if (m_dwCsState.load() != kCsStateConnected || !m_pCmdCoder || !push || !reply) return false;
  CBIBuffer frame;
  if (!m_pCmdCoder->EncodeScPushReply(push, reply, codec, frame)) return false;
  return SingleSendCounted(frame);
}

bool CAVGCsProcessor::SendPBScPushReply(tagPBCmdPacket* push, tagScPushDataReply* reply,
                                        CBICmdCodec* codec) {
  if (m_dwCsState.load() != kCsStateConnected || !m_pPBCmdCoder || !push || !reply) return false;
  CBIBuffer frame;
  if (!m_pPBCmdCoder->EncodePushReply(push, reply, codec, frame)) return false;
  return SingleSendCounted(frame);
}

// --- channel reports -----------------------------------------------------------

uint32_t CAVGCsProcessor::SetCsState(uint32_t state) {
  // The exchange returns the former state in one step, so two threads setting the same state do
  // not both announce it.
  const uint32_t old = m_dwCsState.exchange(state);
  if (old != state) {
    CSPROC_LOG(4, "SetCsState", "Channel State Changed - OldState = %lu, NewState = %lu",
               static_cast<unsigned long>(old), static_cast<unsigned long>(state));
    // Told only of a real change and with no lock held. An OnClose after a failed connect goes
    // from idle to idle and stays silent.
    if (CScopePtr<IAVGCsSink> sink = Sink()) sink->OnCsStateChanged(old, state);
  }
  return old;
}

void CAVGCsProcessor::OnConnect(bool success) {
  namespace d = avgcsprocessor_detail;
  if (IsWorkThread())
    CSPROC_LOG(5, "OnConnect", "Work Thread : CAVGCsProcessor::OnConnect(bSuccess=%d)", success ? 1 : 0);
  else
    CSPROC_LOG(5, "OnConnect", "UI Thread : CAVGCsProcessor::OnConnect(bSuccess=%d)", success ? 1 : 0);
  // Held locally, since the sink is told of the new state below and may let go of m_pChannel in
  // response.
  CScopePtr<CBIIChannel> channel(m_pChannel);
  if (success) {
    CSPROC_LOG(4, "OnConnect", "*******************Channel connected successfully.*******************");
    // Commands are accepted from this line on, and the sink may already send some from inside its
    // state call.
    SetCsState(kCsStateConnected);
    if (channel) {
      const int fd = channel->GetSocket();
      int size = 0;
      // The receive buffer is only ever raised: one already at kCsRecvBufferBytes or more stays,
      // and an unreadable size is treated as too small. A failure to set it is logged and the
      // connection goes on.
      if (!xp_get_rcvbuf(fd, &size) || size < kCsRecvBufferBytes) {
        if (!xp_set_rcvbuf(fd, kCsRecvBufferBytes))
          CSPROC_LOG(4, "OnConnect", "set recv buffer size failed");
      }
    }
  } else {
    CSPROC_LOG(4, "OnConnect", "*******************Channel connected failed.*******************");
    // Queued commands are reported as timed out and end with -2.
    if (channel) channel->Close(0);
    SetCsState(kCsStateIdle);
  }
  uint32_t ip = 0;
  uint16_t port = 0;
  // The statistics want the local address. When the socket cannot name it, or is bound to no
  // particular one and gives 0, the machine's first address stands in with port 0.
  if (!channel || !xp_getsockname(channel->GetSocket(), &ip, &port) || ip == 0) {
    ip = xp_get_first_ip();
    port = 0;
  }
  tagAVGQualityConnectInfo& stats = d::connectStats();
  stats.dwValue[d::kStatLocalIp] = ip;
  stats.dwValue[d::kStatLocalPort] = port;
}

void CAVGCsProcessor::OnClose() {
  if (IsWorkThread())
    CSPROC_LOG(5, "OnClose", "Work Thread : CAVGCsProcessor::OnClose()");
  else
    CSPROC_LOG(5, "OnClose", "UI Thread : CAVGCsProcessor::OnClose()");
  SetCsState(kCsStateIdle);
}

// The channel gave up on a frame after its last try. The cookie finds the command, and the command
// is reported as a time-out.
void CAVGCsProcessor::OnTimeOut(uint32_t cookie, uint32_t reason) {
  if (IsWorkThread())
    CSPROC_LOG(5, "OnTimeOut", "Work Thread : CAVGCsProcessor::OnTimeOut() Cookie[%u] Reason[%d]",
               cookie, static_cast<int>(reason));
  else
    CSPROC_LOG(5, "OnTimeOut", "UI Thread : CAVGCsProcessor::OnTimeOut() Cookie[%u] Reason[%d]",
               cookie, static_cast<int>(reason));
  CScopePtr<tagCsCmdPacketInfo> info;
  {
    // CheckRecvSeq takes m_seqLock inside this lock, so code that holds m_seqLock must not ask for
    // m_pendingLock. The loop searches by cookie because the map is keyed by reply and sequence;
    // it unpacks 0x00050016 into sub-command 0x16 and sequence 5.
    std::lock_guard<std::mutex> lock(m_pendingLock);
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
      if (it->second->pSend->dwCookie != cookie) continue;
      // A late reply to this command is then taken for a repeat.
      CheckRecvSeq(it->first & 0xFFFF, static_cast<uint16_t>(it->first >> 16));
      info = it->second;
      m_pending.erase(it);
      break;
    }
  }
  // Reported after the lock is released, as the callback may cancel or query commands. A cookie no
  // longer pending, answered or cancelled meanwhile, reports nothing.
  if (info) Report(info.get(), kCsCmdResultTimeout, nullptr);
}

void CAVGCsProcessor::OnRecv(const uint8_t* data, uint32_t length) {
  RecvPacket(kChannelMarkChannel, data, length);
}

// Feeds in a frame that came by the merged path, marked so that replies and pushes tell their
// origin. True does not mean that the frame was understood.
bool CAVGCsProcessor::RecvMergedPacket(const uint8_t* bytes, uint32_t length) {
  RecvPacket(kChannelMarkMerged, bytes, length);
  return true;
}

// Entry of both receive paths. Bytes are counted before they are looked at, so a frame that is
// then dropped still adds to the download total.
void CAVGCsProcessor::RecvPacket(uint8_t mark, const uint8_t* data, uint32_t length) {
  if (!data || length == 0 || m_dwCsState.load() != kCsStateConnected) return;
  if (CNetTrafficStatistics* traffic = CNetTrafficStatistics::Instance())
    traffic->AddDownloadDataSize(length, m_serverAddr.cTcp != 0);
  if (data[0] == kPBFrameStart)
    RecvPBCmdPacket(mark, data, length);
  else if (data[0] == kCmdFrameStart)
    RecvCmdPacket(mark, data, length);
  else
    Drop();
}

void CAVGCsProcessor::RecvCmdPacket(uint8_t mark, const uint8_t* data, uint32_t length) {
  uint16_t subCmd = 0;
  uint32_t seq32 = 0;
  if (!m_pCmdCoder || !m_pCmdCoder->PeekCmdHead(data, length, &subCmd, &seq32)) return Drop();
  // Stream packets leave before the command sequence check: they have a 32-bit sequence of their
  // own and are tested by IsDupStream instead.
  if (subCmd == kStreamSubCmdServer) {
    tagStreamPacket* packet = nullptr;
    if (!m_pCmdCoder->DecodeStream(data, length, &packet)) {
      CSPROC_LOG(4, "RecvCmdPacket", "RecvStream Fail");
      return Drop();
    }
    if (IsDupStream(packet->dwSeq)) {
      Drop();
    } else if (CScopePtr<IAVGCsSink> sink = Sink()) {
      sink->OnRecvStream(packet, 0);
    }
    // Drops the decoder's reference; a sink that keeps the packet after its call must hold one
    // itself.
    packet->Release();
    return;
  }
  // Clears the V2 marker, so both versions of a sub-command share one branch and the marker is
  // passed on as a flag.
  const uint16_t base = static_cast<uint16_t>(subCmd & ~kUdtV2Offset);
  // The reliable UDP commands from the server are the even numbers in this range. Anything at
  // 0x200 or above is excluded first, so a larger sub-command cannot pass for one of them.
  if ((subCmd & 0xFE00) == 0 && base >= kUdtSubCmdDataOut && base <= kUdtSubCmdEmptyReply &&
      (base & 1) == 0)
    return RecvUDTCmdPacket(base, (subCmd & kUdtV2Offset) != 0, data, length);
  const uint16_t seq = static_cast<uint16_t>(seq32);
  // Must come before the search in m_pending. A resent request may be answered twice, and the
  // second answer, no longer pending, would otherwise be handed to the sink as a push.
  if (CheckRecvSeq(subCmd, seq)) return Drop();
  CScopePtr<tagCsCmdPacketInfo> info;
  {
    // Found and removed under one lock, so a time-out or cancel on another thread cannot also take
    // the command.
    std::lock_guard<std::mutex> lock(m_pendingLock);
    auto it = m_pending.find(subCmd | (uint32_t{seq} << 16));
    if (it != m_pending.end()) {
      info = it->second;
      m_pending.erase(it);
    }
  }
  if (info) {
    if (!RecvCsCmdReply(info.get(), mark, data, length) && subCmd != avgcsprocessor_detail::kHelloReplySubCmd)
      CSPROC_LOG(4, "RecvCmdPacket", "RecvCsCmdReply Fail, SubCmdReply=0x%.2X", subCmd);
    return;
  }
  // No command waits for this sub-command and sequence, so the server sent it on its own: it is a
  // push.
  tagScPushPacketRecv* push = nullptr;
  if (!m_pCmdCoder->DecodeScPush(mark, data, length, &push)) return Drop();
  if (CScopePtr<IAVGCsSink> sink = Sink()) sink->OnRecvScPush(push);
  push->Release();
}

// Reads the cookie under the lock that AsynSendCsCmdBody holds when writing it, since a reply can
// arrive while the send is still finishing.
uint32_t CAVGCsProcessor::SentCookie(const tagCsCmdPacketInfo& info) {
  std::lock_guard<std::mutex> lock(m_pendingLock);
  return info.pSend ? info.pSend->dwCookie : 0;
}

// Ends a command already taken out of m_pending. True means an outcome was reported, even for a
// reply that did not decode; false means a missing channel, coder or record and no report.
bool CAVGCsProcessor::RecvCsCmdReply(tagCsCmdPacketInfo* info, uint8_t mark, const uint8_t* data,
                                     uint32_t length) {
  if (!m_pChannel || !info || !m_pCmdCoder) return false;
  // Stops the resends before the reply is decoded, so no time-out follows, whatever the decoder
  // says.
  m_pChannel->Forget(SentCookie(*info));
  tagCsCmdDataReply* reply = nullptr;
  bool decoded = false;
  if (info->nReplyKind == kCsReplyKindUdt)
    decoded = m_pCmdCoder->DecodeUdtCsCmdReply(mark, data, length, info->pCodec, info->pSend, &reply);
  else if (info->nReplyKind == kCsReplyKindUdtV2)
    decoded = m_pCmdCoder->DecodeUdtCsCmdReplyV2(mark, data, length, info->pCodec, info->pSend, &reply);
  else
    decoded = m_pCmdCoder->DecodeCsCmdReply(mark, data, length, info->pCodec, info->pSend, &reply);
  // A record left behind by a failed decode may be half filled, so it is replaced rather than
  // reported.
  if (!decoded && reply) {
    reply->Release();
    reply = nullptr;
  }
  if (!reply) reply = avgcsprocessor_detail::unreadReply(*info);
  // Success here means only that the reply was read. The server's own result stays in nResult for
  // the job's HandleReplyData to judge.
  Report(info, decoded ? kCsCmdResultOk : kCsCmdResultFail, reply);
  // A report on its way to the main thread holds its own reference, so this one can go.
  reply->Release();
  return true;
}

void CAVGCsProcessor::RecvPBCmdPacket(uint8_t mark, const uint8_t* data, uint32_t length) {
  tagPBCmdPacket* packet = nullptr;
  if (!m_pPBCmdCoder || !m_pPBCmdCoder->DecodePacket(mark, data, length, &packet)) return Drop();
  // Owns the packet until return, through every early exit below; the decoder's reference is then
  // no longer needed.
  CScopePtr<tagPBCmdPacket> held(packet);
  packet->Release();
  const uint16_t seq = static_cast<uint16_t>(packet->dwSeq);
  if (CheckRecvSeq(packet->dwSubCmd, seq)) return Drop();
  CScopePtr<tagCsCmdPacketInfo> info;
  {
    std::lock_guard<std::mutex> lock(m_pendingLock);
    // The protobuf head has a 32-bit sub-command and sequence, cut to 16 bits each to match the
    // key made at the send.
    auto it = m_pending.find((packet->dwSubCmd & 0xFFFF) | (uint32_t{seq} << 16));
    if (it != m_pending.end()) {
      info = it->second;
      m_pending.erase(it);
    }
  }
  if (!info) {
    // No command waits for it, so the packet goes to the sink whole, as a push.
    if (CScopePtr<IAVGCsSink> sink = Sink()) sink->OnRecvScPBPush(packet);
    return;
  }
  if (!m_pChannel) return;
  m_pChannel->Forget(SentCookie(*info));
  tagCsCmdDataReply* reply = nullptr;
  const bool decoded = m_pPBCmdCoder->DecodeReply(packet, info->pCodec, info->pSend, &reply);
  if (!decoded && reply) {
    reply->Release();
    reply = nullptr;
  }
  if (!reply) reply = avgcsprocessor_detail::unreadReply(*info);
  Report(info.get(), decoded ? kCsCmdResultOk : kCsCmdResultFail, reply);
  reply->Release();
}

// --- reliable UDP ----------------------------------------------------------------

void CAVGCsProcessor::RecvUDTCmdPacket(uint16_t base, bool v2, const uint8_t* data, uint32_t length) {
  // Acknowledgement of media we sent: it lists the sequence numbers and says whether the sender
  // should also resend by timer.
  if (base == kUdtSubCmdDataOut) {
    std::vector<uint32_t> seqs;
    uint16_t timerResend = 0;
    const bool decoded =
        v2 ? avgcsprocessor_detail::decodeAck<UDTDataOutCodec_V2>(data, length, &timerResend, &seqs)
           : avgcsprocessor_detail::decodeAck<UDTDataOutCodec>(data, length, &timerResend, &seqs);
    if (!decoded) return Drop();
    std::lock_guard<std::recursive_mutex> lock(m_udtLock);
    if (!m_pUDTSend) return;
    // Over TCP the server's wish is ignored, because StartUDTSend turned timer resends off there
    // and they must stay off.
    if (!m_serverAddr.cTcp) m_pUDTSend->EnableTimerResend(timerResend != 0);
    m_pUDTSend->OnAck(seqs.data(), static_cast<uint32_t>(seqs.size()));
    return;
  }
  if (base == kUdtSubCmdRequestReply) {
    // The answer to a resend request carries nothing used here; it is decoded only so that a
    // malformed one goes to Drop.
    const bool decoded = v2 ? avgcsprocessor_detail::decodes<UDTDataInRequestC2SCodec_V2>(data, length)
                            : avgcsprocessor_detail::decodes<UDTDataInRequestC2SCodec>(data, length);
    if (!decoded) Drop();
    return;
  }
  // With a sender running, this sub-command is dropped; without one, it is read as media like the
  // two others below.
  if (base == kUdtSubCmdEmptyReply && HasUDTSend()) return Drop();
  if (base != kUdtSubCmdDataIn && base != kUdtSubCmdResend && base != kUdtSubCmdEmptyReply)
    return Drop();
  // Media in: the head and payload become a stream packet.
  auto* packet = new tagStreamPacket();
  // The receiver's arguments are copied out of the record, as the record is released before the
  // receiver is called. The subtype exists only in V2 and stays 0 otherwise.
  uint32_t senderSeq = 0;
  uint64_t sender = 0;
  uint32_t headA = 0;
  uint16_t timeStamp = 0;
  uint8_t subType = 0;
  bool decoded = false;
  if (v2) {
    UDTCodecBase_V2 codec;
    UDTCodecBaseDecode_V2* record = nullptr;
    decoded = codec.Decode(data, length, &record, nullptr);
    if (decoded) {
      senderSeq = record->dwSenderSeq;
      sender = record->u64Uin;
      headA = record->dwSeq;
      timeStamp = record->wSendStartTime;
      subType = record->cFlag;
      packet->dwSeq = record->dwSeq;
      packet->wSubCmd = record->wSubCmd;
      packet->u64Uin = record->u64Uin;
      packet->dwRoomID = record->dwRoomID;
      packet->dwRoomWord = record->dwRoomTag;
      // The V2 send time has 64 bits and the stream packet keeps the low 32.
      packet->dwSendTick = static_cast<uint32_t>(record->u64SendTime);
      packet->bufBody.SetBuf(record->bufPayload.GetBuf(), record->bufPayload.GetSize());
    }
    if (record) record->Release();
  } else {
    UDTCodecBase codec;
    UDTCodecBaseDecode* record = nullptr;
    decoded = codec.Decode(data, length, &record, nullptr);
    if (decoded) {
      senderSeq = record->dwSeqAgain;
      sender = record->dwUin;
      headA = record->dwSeq;
      timeStamp = record->wSendStartTime;
      packet->dwSeq = record->dwSeq;
      packet->wSubCmd = record->wSubCmd;
      packet->u64Uin = record->dwUin;
      packet->dwRoomID = record->dwRoomID;
      packet->dwRoomWord = record->dwRoomTag;
      packet->dwSendTick = record->dwSendTime;
      packet->bufBody.SetBuf(record->bufPayload.GetBuf(), record->bufPayload.GetSize());
    }
    if (record) record->Release();
  }
  if (!decoded) {
    packet->Release();
    return Drop();
  }
  // The first media packet brings the receiver into being, so nobody has to start it in advance.
  if (!HasUDTRecv()) {
    // StartUDTRecv does nothing while bit 0 is clear, so a V2 packet switches the mode on itself.
    // The older format leaves the mode alone, and with it off the packet goes straight to the sink
    // below.
    if (v2) m_dwUDTMode |= 1;
    StartUDTRecv();
  }
  {
    // The pointer is tested again under the lock, since the mode may have forbidden the start or
    // another thread may have stopped the receiver.
    std::lock_guard<std::recursive_mutex> lock(m_udtLock);
    if (m_pUDTRecv) {
      auto* item = new UDTRecvData();
      // The item takes its own reference to the packet, so ours is dropped here and the item
      // carries it to OnRecvPacket.
      item->SetPtObj(packet);
      packet->Release();
      m_pUDTRecv->RecvData(senderSeq, sender, headA, timeStamp, subType, item);
      item->Release();
      return;
    }
  }
  if (CScopePtr<IAVGCsSink> sink = Sink()) sink->OnRecvStream(packet, 0);
  packet->Release();
}

// Creates the receiver if needed and brings it up to the room's state. A repeated call keeps the
// one there is.
void CAVGCsProcessor::StartUDTRecv() {
  std::lock_guard<std::recursive_mutex> lock(m_udtLock);
  if (!(m_dwUDTMode.load() & 1)) return;
  if (!m_pUDTRecv) m_pUDTRecv = new CAVGUdtRecv(this);
  m_pUDTRecv->Start();
  // TCP redelivers lost data by itself, so asking the server for missing packets would only repeat
  // it.
  if (m_serverAddr.cTcp) m_pUDTRecv->EnableRequest(false);
  // Only state 3 is handed on. In any other state the receiver still starts, and SetUDTRoomState
  // passes the state on later.
  if (m_dwUDTRoomState.load() == 3)
    m_pUDTRecv->m_dwRoomLogicState = 3;
  else
    CSPROC_LOG(4, "StartUDTRecv", "InStartUDTR, m_enRoomState %d isn't connected.",
               static_cast<int>(m_dwUDTRoomState.load()));
  // Parameters given while no receiver existed were stored and flagged; they are applied once and
  // the flag is cleared.
  if (m_dwParamsPending & avgcsprocessor_detail::kRecvParamsPending) {
    m_pUDTRecv->UDTSetRecvParams(m_udtRecvParams);
    m_dwParamsPending &= ~avgcsprocessor_detail::kRecvParamsPending;
  }
}

void CAVGCsProcessor::StartUDTSend() {
  std::lock_guard<std::recursive_mutex> lock(m_udtLock);
  if (!(m_dwUDTMode.load() & 1)) return;
  if (!m_pUDTSend) {
    m_pUDTSend = new CAVGUdtSend(this);
    // Its resend timer runs on the work thread, beside the channel.
    m_pUDTSend->SetTaskBase(GetWorkTask());
  }
  m_pUDTSend->Start();
  // Over TCP the transport already retransmits, so a timer on top would send the same media twice.
  if (m_serverAddr.cTcp) m_pUDTSend->EnableTimerResend(false);
  if (m_dwParamsPending & avgcsprocessor_detail::kSendParamsPending) {
    m_pUDTSend->UDTSetSendParams(m_udtSendParams);
    m_dwParamsPending &= ~avgcsprocessor_detail::kSendParamsPending;
  }
}

void CAVGCsProcessor::StopUDTRecv() {
  CAVGUdtRecv* recv = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(m_udtLock);
    // Taken out of the member under the lock, so no other thread finds the receiver while it is
    // being stopped.
    recv = m_pUDTRecv;
    m_pUDTRecv = nullptr;
    m_dwParamsPending &= ~avgcsprocessor_detail::kRecvParamsPending;
  }
  // Stopped outside the lock: its thread may be delivering to us.
  if (recv) {
    recv->Stop();
    delete recv;
  }
}

void CAVGCsProcessor::StopUDTSend() {
  // Held over the whole end of the sender, since sends and acknowledgements use it under the same
  // lock.
  std::lock_guard<std::recursive_mutex> lock(m_udtLock);
  if (m_pUDTSend) {
    m_pUDTSend->Stop();
    delete m_pUDTSend;
    m_pUDTSend = nullptr;
  }
  // Waiting parameters go with the sender. One started later runs with its own defaults until
  // SetUDTParams is called again.
  m_dwParamsPending &= ~avgcsprocessor_detail::kSendParamsPending;
}

bool CAVGCsProcessor::SetUDTMode(uint32_t mode) {
  // The answer tells whether the mode was already this one, so false reports a change and not a
  // failure.
  if (mode == m_dwUDTMode.load()) return true;
  m_dwUDTMode = mode;
  // Clearing bit 0 ends the receiver but leaves the sender to EnableUDTSend. Setting the bit
  // starts neither.
  if (!(mode & 1) && HasUDTRecv()) StopUDTRecv();
  return false;
}

bool CAVGCsProcessor::EnableUDTSend(bool on) {
  if (on)
    StartUDTSend();
  else
    StopUDTSend();
  StoreUDTFlag();
  // Tells whether a sender exists now: switching on with bit 0 of the mode clear answers false,
  // and so does switching off.
  return HasUDTSend();
}

bool CAVGCsProcessor::UpdateRTT(uint32_t sampleMs) {
  // The new sample weighs three tenths and the former value seven: from 100, a sample of 200 gives
  // (600 + 700) / 10 = 130. Starting at 0, the value climbs over several samples, 100 first giving
  // 30.
  const uint32_t smoothed = (3 * sampleMs + 7 * m_dwRTT.load()) / 10;
  m_dwRTT = smoothed;
  std::lock_guard<std::recursive_mutex> lock(m_udtLock);
  if (m_pUDTSend) m_pUDTSend->UpdateRTT(smoothed);
  if (m_pUDTRecv) m_pUDTRecv->UpdateRTT(smoothed);
  return true;
}

// Stores what is given and leaves a side passed as null unchanged. The pending flag is set first
// and cleared when the sender or receiver exists to take the values; otherwise StartUDTSend or
// StartUDTRecv applies them.
bool CAVGCsProcessor::SetUDTParams(const tagUDTSendParams* send, const tagUDTRecvParams* recv) {
  std::lock_guard<std::recursive_mutex> lock(m_udtLock);
  if (send) {
    m_udtSendParams = *send;
    m_dwParamsPending |= avgcsprocessor_detail::kSendParamsPending;
    if (m_pUDTSend) {
      m_pUDTSend->UDTSetSendParams(m_udtSendParams);
      m_dwParamsPending &= ~avgcsprocessor_detail::kSendParamsPending;
    }
  }
  if (recv) {
    m_udtRecvParams = *recv;
    m_dwParamsPending |= avgcsprocessor_detail::kRecvParamsPending;
    if (m_pUDTRecv) {
      m_pUDTRecv->UDTSetRecvParams(m_udtRecvParams);
      m_dwParamsPending &= ~avgcsprocessor_detail::kRecvParamsPending;
    }
  }
  return true;
}

bool CAVGCsProcessor::HasUDTSend() {
  std::lock_guard<std::recursive_mutex> lock(m_udtLock);
  return m_pUDTSend != nullptr;
}

bool CAVGCsProcessor::HasUDTRecv() {
  std::lock_guard<std::recursive_mutex> lock(m_udtLock);
  return m_pUDTRecv != nullptr;
}

// The lock covers only the reading of the pointer. It is not counted, so a caller must not use it
// past EnableUDTSend(false) or Destroy.
CAVGUdtSend* CAVGCsProcessor::UDTSender() {
  std::lock_guard<std::recursive_mutex> lock(m_udtLock);
  return m_pUDTSend;
}

// Uncounted like the sender's pointer: it is gone once SetUDTMode clears bit 0 or Destroy runs.
CAVGUdtRecv* CAVGCsProcessor::UDTReceiver() {
  std::lock_guard<std::recursive_mutex> lock(m_udtLock);
  return m_pUDTRecv;
}

bool CAVGCsProcessor::GetUDTSendStat(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) {
  std::lock_guard<std::recursive_mutex> lock(m_udtLock);
  // False leaves the four outputs as the caller set them.
  if (!m_pUDTSend) return false;
  m_pUDTSend->GetSendStat(a, b, c, d);
  return true;
}

bool CAVGCsProcessor::GetUDTRecvStat(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) {
  std::lock_guard<std::recursive_mutex> lock(m_udtLock);
  if (!m_pUDTRecv) return false;
  m_pUDTRecv->GetRecvStat(a, b, c, d);
  return true;
}

bool CAVGCsProcessor::SetUDTV2(uint8_t on) {
  // Chooses the format of what we send from now on. Received frames name their own version in the
  // sub-command, so they are not affected.
  m_cUDTV2 = on;
  return true;
}

bool CAVGCsProcessor::ClearRecvChn(uint64_t uin, bool clearAll) {
  std::lock_guard<std::recursive_mutex> lock(m_udtLock);
  if (!m_pUDTRecv) return false;
  m_pUDTRecv->ClearRecvChn(uin, clearAll);
  return true;
}

bool CAVGCsProcessor::SetUDTRoomState(uint32_t state) {
  // Stored before the receiver is looked for, so a state set too early answers false here but is
  // still picked up by StartUDTRecv.
  m_dwUDTRoomState = state;
  std::lock_guard<std::recursive_mutex> lock(m_udtLock);
  if (!m_pUDTRecv) {
    CSPROC_LOG(4, "SetUDTRoomState", "SetUDTRoomState_fail: m_pUDTRecv is NULL!");
    return false;
  }
  // The receiver knows just two cases: 3 is passed on and any other state becomes 0.
  m_pUDTRecv->m_dwRoomLogicState = state == 3 ? 3 : 0;
  return true;
}

// Sends an already encoded packet again, exactly as given. It keeps its old sequence number, so an
// acknowledgement still matches it.
void CAVGCsProcessor::OnResendData(const uint8_t* data, uint32_t length) {
  if (!data || length == 0 || m_dwCsState.load() != kCsStateConnected) return;
  CBIBuffer frame;
  frame.SetData(data, length);
  // Resends are not added to the upload statistics, unlike the first send.
  SingleSend(frame);
}

void CAVGCsProcessor::OnRecvPacket(UDTRecvData* packet) {
  if (!packet) return;
  // Unwraps the stream packet that RecvUDTCmdPacket put into the item; an item holding anything
  // else is ignored.
  auto* stream = dynamic_cast<tagStreamPacket*>(packet->GetPtObj());
  if (!stream) return;
  if (CScopePtr<IAVGCsSink> sink = Sink()) sink->OnRecvStream(stream, 0);
}

// Asks the server for the media packets the receiver lacks. The request is sent once and not filed
// in m_pending.
void CAVGCsProcessor::OnRequestData(int flag, const tagUDTRequestItem* items, uint32_t count, int) {
  if (flag != 0 || !m_pCmdCoder || m_dwCsState.load() != kCsStateConnected) return;
  // The list's count is a 16-bit field, so items beyond 65535 are left out to keep count and
  // content in step.
  if (count > 0xFFFF) count = 0xFFFF;
  const bool v2 = m_cUDTV2.load() != 0;
  // Each item as the server's request reader takes it: sender, (subtype,)
  // sequence and the item's flag byte; a u32 0 closes the list.
  CBIPack pack;
  bool ok = pack.AddWord(static_cast<uint16_t>(count), true);
  for (uint32_t i = 0; ok && i < count; ++i) {
    // A V2 item takes 8 + 1 + 4 + 1 = 14 bytes and an older one 4 + 4 + 1 = 9, its sender cut to
    // 32 bits. Two older items make a body of 2 + 18 + 4 = 24 bytes.
    if (v2)
      ok = pack.AddQWord(items[i].uin, true) && pack.AddByte(items[i].cSubType);
    else
      ok = pack.AddDWord(static_cast<uint32_t>(items[i].uin), true);
    ok = ok && pack.AddDWord(items[i].dwSeq, true) && pack.AddByte(items[i].cFlag);
  }
  ok = ok && pack.AddDWord(0, true);
  CBIBuffer body;
  if (!ok || !pack.GetPackBuf(body)) return;
  // Taken from the command counter, not from the media sequence, so a request leaves no gap among
  // the media packets.
  const uint16_t seq = NextSeq();
  CBIBuffer frame;
  const bool encoded =
      v2 ? m_pCmdCoder->EncodeUdtPacketV2(kUdtSubCmdRequest + kUdtV2Offset, seq,
                                          body.GetNativeBuf(), body.GetSize(), frame, 0, 0)
         : m_pCmdCoder->EncodeUdtPacket(kUdtSubCmdRequest, seq, body.GetNativeBuf(),
                                        body.GetSize(), frame);
  if (encoded) SingleSend(frame);
}

// Fills twelve bytes at info, which the caller must provide: the size, seven picked head bytes,
// then the first four head bytes. Answers 1, or -1 with info untouched.
int CAVGCsProcessor::GetVideoPkgInfo(UDTRecvData* packet, uint8_t* info) {
  namespace d = avgcsprocessor_detail;
  auto* stream = packet ? dynamic_cast<tagStreamPacket*>(packet->GetPtObj()) : nullptr;
  // Twelve bytes are required because the highest one read below is number 11.
  if (!stream || !info || stream->bufBody.GetSize() < d::kVideoFrameHeadBytes) return -1;
  const uint8_t* head = stream->bufBody.GetBuf();
  info[0] = d::kVideoInfoSize;
  // Bytes 4 to 8, 10 and 11 of the head go to info[1] to info[7]; byte 9 is skipped.
  const int picks[7] = {4, 5, 6, 7, 8, 10, 11};
  for (int i = 0; i < 7; ++i) info[1 + i] = head[picks[i]];
  std::memcpy(info + 8, head, 4);
  return 1;
}

// --- stream history and the OC path ----------------------------------------------

bool CAVGCsProcessor::IsDupStream(uint32_t seq) {
  // Repeats are looked for only while the OC path is up, as the same packet can then come by both
  // paths. Otherwise nothing is recorded and every packet counts as new.
  if (m_cOCState.load() == 0) return false;
  std::lock_guard<std::mutex> lock(m_historyLock);
  const uint32_t now = AVGRoomTickNow();
  bool dup = true;
  // Only the first arrival is recorded; a repeat does not renew its time.
  if (m_streamHistory.find(seq) == m_streamHistory.end()) {
    m_streamHistory[seq] = now;
    dup = false;
  }
  // Clears old entries from the front and stops at the first one still young. The unsigned
  // difference survives a tick wrap: stored at 0xFFFFFFFB and read at 5, an entry is 10 ms old.
  for (auto it = m_streamHistory.begin();
       it != m_streamHistory.end() && now - it->second >= kCsStreamHistoryMs;)
    it = m_streamHistory.erase(it);
  return dup;
}

void CAVGCsProcessor::OnOCRecv(uint32_t length, const uint8_t* data) {
  if (!m_pCmdCoder || !data) return;
  tagStreamPacket* packet = nullptr;
  if (!m_pCmdCoder->DecodeStream(data, length, &packet)) return Drop();
  if (IsDupStream(packet->dwSeq)) {
    Drop();
  } else if (CScopePtr<IAVGCsSink> sink = Sink()) {
    // The 1 tells the sink that the packet came by the OC path; the main channel passes 0.
    sink->OnRecvStream(packet, 1);
  }
  packet->Release();
}

void CAVGCsProcessor::OnOCStateChange(int result, uint32_t ocIp, uint16_t ocPort, uint32_t selfIp,
                                      uint16_t selfPort) {
  if (CScopePtr<IAVGCsSink> sink = Sink())
    sink->OnOcStateChange(static_cast<uint32_t>(result), ocIp, ocPort, selfIp, selfPort);
  // A nonzero state switches on the search for repeats in IsDupStream.
  m_cOCState = static_cast<uint8_t>(result);
}

bool CAVGCsProcessor::AsynStartOCRecv(uint32_t ip, uint16_t port) {
  return xp_asyn_call<tag_ac_CAVGCsProcessorAsynStartOCRecv>(GetWorkTask(), this,
                                                             "AsynStartOCRecv", ip, port) >= 0;
}

void CAVGCsProcessor::AsynStartOCRecvBody(uint32_t ip, uint16_t port) {
  // One connection object serves repeated starts; the callback is set each time because
  // StopOCRecvBody clears it.
  if (!m_pOCConn) m_pOCConn = new CAVGOCConn();
  m_pOCConn->SetCallBack(this);
  m_pOCConn->StartOCRecv(ip, port);
}

bool CAVGCsProcessor::StopOCRecv() {
  // Waits for the work thread to run the body, so the OC path is down when this returns.
  return xp_asyn_call_wait<tag_ac_CAVGCsProcessorStopOCRecv>(GetWorkTask(), this, "StopOCRecv") == 0;
}

int32_t CAVGCsProcessor::StopOCRecvBody() {
  if (m_pOCConn) {
    // Cleared before the stop, so nothing the connection reports while stopping reaches the
    // processor.
    m_pOCConn->SetCallBack(nullptr);
    m_pOCConn->StopOCRecv();
  }
  // Ends the search for repeats; entries already in the history stay.
  m_cOCState = 0;
  return 0;
}

// --- the end ---------------------------------------------------------------------

bool CAVGCsProcessor::Destroy() {
  // Blocks until the work thread has taken the connection apart, since the sockets have to be
  // closed there.
  return xp_asyn_call_wait<tag_ac_CAVGCsProcessorDestroy>(GetWorkTask(), this, "Destroy") == 0;
}

// The sink goes first, so nothing reported during the rest of the teardown reaches the room logic.
// Commands still in m_pending are left for the destructor to discard.
int32_t CAVGCsProcessor::DestroyBody() {
  {
    std::lock_guard<std::mutex> lock(m_sinkLock);
    if (m_pSink) m_pSink->Release();
    m_pSink = nullptr;
  }
  if (m_pChannel) {
    // Unhooked before the close, so closing does not report back to this processor.
    m_pChannel->SetSink(nullptr);
    m_pChannel->Close(kBIChannelCloseSilent);
    m_pChannel->Release();
    m_pChannel = nullptr;
  }
  // Set directly, without SetCsState: the sink is gone and there is nobody to tell. Sends from
  // other threads are refused from here on.
  m_dwCsState = kCsStateIdle;
  // The OC connection's socket belongs to this thread too.
  if (m_pOCConn) {
    m_pOCConn->SetCallBack(nullptr);
    m_pOCConn->StopOCRecv();
    m_pOCConn->Release();
    m_pOCConn = nullptr;
  }
  StopUDTRecv();
  StopUDTSend();
  return 0;
}
