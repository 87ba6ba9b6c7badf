// The room's quality text, quality record and statistics, its network
// type, and the hand-over of local frames to the video logic with the
// ten-second summary of what was handed over.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/client/AVContextImpl.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/AVVideoFrame.h"
#include "avkit/client/Config/AVSDKVersion.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatisticsRecord.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicTypes.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/ICoreRoomLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"

namespace corvane::av {

namespace avquality_detail {

constexpr const char* kSource = "client/av_room_multi_impl";
constexpr const char* kModule = "Client";
constexpr int kLogError = 2;
constexpr int kLogInfo = 4;
constexpr uint32_t kRoomTypeMulti = 2;
constexpr size_t kPieceChars = 1024;  // each piece holds at most 1023 characters
// Milliseconds, compared with an unsigned tick difference; the window ends at the first frame that
// arrives 10000 ms or more after its start.
constexpr uint32_t kWindowMs = 10000;
constexpr uint32_t kMaxCounter = 100000;

// Colour formats a local frame may have, and the video logic's pixel kinds.
constexpr int32_t kColorI420 = 0;
constexpr int32_t kColorCameraNV12 = 3;
constexpr uint32_t kPixelPlanar = 2;
constexpr uint32_t kPixelCameraPacked = 9;

// Record words 7 to 13 are the connection fields 27 to 33.
constexpr size_t kConnectFirst = 27;

std::string Piece(const char* format, ...) __attribute__((format(printf, 1, 2)));
// vsnprintf returns the length the whole text needs, not what it wrote, so the copy is capped: a
// text needing 1500 characters yields its first 1023. A failure and an empty text both give an
// empty string.
std::string Piece(const char* format, ...) {
  char buffer[kPieceChars];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n <= 0) return std::string();
  return std::string(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

// A loss in hundredths of a percent as its whole and hundredths parts.
unsigned long Whole(uint32_t loss) { return loss / 100; }
unsigned long Hundredths(uint32_t loss) { return loss % 100; }

// The process-wide summary of the local frames handed over, and its
// ten-second window. Camera and external frames come from different
// threads: the summary is kept under its lock.
struct SummaryEntry {
  // Together with src_type this is the entry's key, so one user's frames of source 1 and of source
  // 2 are averaged apart.
  uint64_t tiny_id = 0;
  std::string identifier;
  // Frames since the window began. Zero marks an entry kept from an earlier window, which
  // SummaryText must skip because it divides by this.
  uint32_t count = 0;
  int32_t src_type = 0;
  uint32_t width_sum = 0;
  uint32_t height_sum = 0;
};

struct LocalVideoSummary {
  std::mutex lock;
  std::vector<SummaryEntry> entries;
  uint32_t window_start = 0;
  // A separate flag, because a tick of 0 is a possible reading and cannot stand for "no window
  // yet".
  bool started = false;
};

// Allocated once and not freed, so no destructor runs at process exit while a capture thread may
// still be using the lock.
LocalVideoSummary& Summary() {
  static LocalVideoSummary* summary = new LocalVideoSummary();
  return *summary;
}

// The entries with frames, as the summary's log line shows them (at most
// 1023 characters).
std::string SummaryText(const std::vector<SummaryEntry>& entries) {
  // Takes no lock itself: callers hold the summary's lock while the entries are read.
  std::string text;
  for (const SummaryEntry& e : entries) {
    if (e.count == 0) continue;
    // The averages are integer divisions that drop the fraction: widths 640 and 641 over two
    // frames give 1281 / 2 = 640.
    text += Piece("id = %s, tiny_id = %llu, cnt = %d, average_width = %u, average_height = %u, src_type = %d. ",
                  e.identifier.c_str(), static_cast<unsigned long long>(e.tiny_id), static_cast<int>(e.count),
                  e.width_sum / e.count, e.height_sum / e.count, static_cast<int>(e.src_type));
    if (text.size() >= kPieceChars - 1) {
      text.resize(kPieceChars - 1);
      break;
    }
  }
  return text;
}

}  // namespace avquality_detail

namespace aqd = avquality_detail;

// A macro rather than a function, so that __LINE__ is the line of the logging call.
#define AVQUALITY_LOG(level, function, ...) \
  LogWriter::Print(LogWriter::Instance(), level, aqd::kModule, aqd::kSource, __LINE__, function, __VA_ARGS__)

// Shared gate of the two quality getters. The caller passes its own name so that the log line
// shows which getter was refused.
bool AVRoomMultiImpl::QualityChecksPass(const char* function) {
  // A missing context is reported as the thread error too. Passing this test is what allows
  // context_ to be dereferenced below.
  if (!context_ || !HVXBase::IsMainThread()) {
    AVQUALITY_LOG(aqd::kLogError, function,
                  "ERROR. AV_ERR_NOT_IN_MAIN_THREAD. Current Thread Id = %llu, Main Thread Id = %llu.",
                  static_cast<unsigned long long>(xpthread_selfid()),
                  static_cast<unsigned long long>(HVXBase::GetUILoopProxy()->MainThreadId()));
    return false;
  }
  // The room's info is the copy of the context's that EnterRoom took.
  AVRoomMultiImpl* room = context_->GetRoomMulti();
  if (context_->GetContextState() != CONTEXT_STATE_STARTED || room_info_.room_type != aqd::kRoomTypeMulti || !room ||
      !room->IsInited()) {
    AVQUALITY_LOG(aqd::kLogError, function, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
    return false;
  }
  return true;
}

// --- the quality text ------------------------------------------------------------------

std::string AVRoomMultiImpl::GetQualityTips() {
  const char* fn = "GetQualityTips";
  if (!QualityChecksPass(fn)) return std::string();
  ICoreRoomLogic* room_logic = nullptr;
  // Relies on short-circuit order: without a session, GetRoomLogic is not called and room_logic
  // stays null.
  if (!session_ || !session_->GetRoomLogic(&room_logic) || !room_logic) {
    AVQUALITY_LOG(aqd::kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST. logic == NULL.");
    return std::string();
  }
  tagAVGRoomQualityParam q;
  room_logic->GetQualityParam(&q);
  // The figures are already copied into q, so the reference can go before the text is built.
  room_logic->Release();

  std::string text = "公共部分:\r\n";
  text += aqd::Piece("Send[BR=%u, Pkt=%u, LossRate=%lu.%02lu%%, LossModel=%lu.%02lu%%]    ", q.dwSendRate,
                     q.dwSendPacketRate, aqd::Whole(q.wUplinkLoss), aqd::Hundredths(q.wUplinkLoss),
                     aqd::Whole(q.wReplyValue), aqd::Hundredths(q.wReplyValue));
  text += aqd::Piece("Recv[BR=%u, Pkt=%u, LossRate=%lu.%02lu%%, LossModel=%lu.%02lu%%]    ", q.dwRecvRate,
                     q.dwRecvPacketRate, aqd::Whole(q.wDownlinkLoss), aqd::Hundredths(q.wDownlinkLoss),
                     aqd::Whole(q.wGapFigure), aqd::Hundredths(q.wGapFigure));
  text += aqd::Piece("RTT=%u\r\n", q.dwRtt);
  // The UDT parts appear only when their present flags are set; the two directions are tested
  // separately.
  if (q.cUDTSendPresent != 0) {
    text += aqd::Piece("UDTSend[LossRate=%lu.%02lu%%, LossModel=%lu.%02lu%%]    ", aqd::Whole(q.wUDTSendLossRate),
                       aqd::Hundredths(q.wUDTSendLossRate), aqd::Whole(q.wUDTSendLossMode),
                       aqd::Hundredths(q.wUDTSendLossMode));
  }
  if (q.cUDTRecvPresent != 0) {
    text += aqd::Piece("UDTRecv[LossRate=%lu.%02lu%%, LossModel=%lu.%02lu%%]\r\n", aqd::Whole(q.wUDTRecvLossRate),
                       aqd::Hundredths(q.wUDTRecvLossRate), aqd::Whole(q.wUDTRecvLossMode),
                       aqd::Hundredths(q.wUDTRecvLossMode));
  }
  text += aqd::Piece("IP[%s:%u IsTCP=%u]    ", xp_inet_ntoa(q.server.dwIP).c_str(),
                     static_cast<unsigned>(q.server.wPort), static_cast<unsigned>(q.server.cTcp));
  // CPU figures are also hundredths of a percent. Dividing by 100.0 keeps the fraction: 1234
  // prints as 12.34%.
  text += aqd::Piece("AppCPU=%0.2f%%  SYSCPU=%0.2f%%", q.wHelloValue1 / 100.0, q.wHelloValue2 / 100.0);
  text += aqd::Piece("SDKVersion=%s(%u)\r\n", GetSDKVersionString().c_str(), GetSDKVersionCode());
  return text;
}

// --- the quality record ----------------------------------------------------------------

bool AVRoomMultiImpl::GetQualityParam(RoomQualityParam* param) {
  const char* fn = "GetQualityParam";
  if (!QualityChecksPass(fn)) return false;
  if (!param) return false;
  ICoreRoomLogic* room_logic = nullptr;
  if (!session_ || !session_->GetRoomLogic(&room_logic) || !room_logic) {
    AVQUALITY_LOG(aqd::kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST. logic == NULL.");
    return false;
  }
  tagAVGRoomHelloStat hello;
  room_logic->GetHelloStat(&hello);
  // Filled locally and assigned to the caller's record in one step, so a refusal above leaves that
  // record untouched.
  RoomQualityParam out;
  out.tick_count_begin = hello.dwPeriodStartTick;
  out.tick_count_end = hello.dwSendTick;
  out.send_kbps = hello.dwSentBytes256;
  out.send_packets = hello.dwSentPackets2;
  out.send_loss_rate = hello.wUplinkLoss;
  out.send_loss_model = hello.wReplyValue;
  out.recv_kbps = hello.dwRecvBytes;
  out.recv_packets = hello.dwRecvPackets2;
  out.recv_loss_rate = hello.wDownlinkLoss;
  out.recv_loss_model = hello.wGapFigure;
  out.app_cpu = hello.wHelloValue1;
  out.sys_cpu = hello.wHelloValue2;
  out.rtt = hello.dwRtt;
  // The room's own copies of the room logic's view lists, valid until the
  // next call.
  encode_views_.clear();
  // The null test sits in the loop condition, so a missing list with a nonzero count copies
  // nothing. The copying must finish before room_logic is released, since hello holds only
  // pointers to the lists.
  for (uint32_t i = 0; hello.pListA && i < hello.dwListACount; ++i) {
    const uint32_t* v = hello.pListA[i].dwValue;
    encode_views_.push_back({v[0], v[1], v[2], v[3], v[4]});
  }
  decode_views_.clear();
  for (uint32_t i = 0; hello.pListB && i < hello.dwListBCount; ++i) {
    const uint32_t* v = hello.pListB[i].dwValue;
    decode_views_.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
  }
  room_logic->Release();
  // Taken after the last push_back, because a growing vector moves its elements. An empty list is
  // given as null with count 0. The pointers refer to this room's members, so the next call
  // invalidates them.
  out.encode_views = encode_views_.empty() ? nullptr : encode_views_.data();
  out.encode_count = static_cast<uint32_t>(encode_views_.size());
  out.decode_views = decode_views_.empty() ? nullptr : decode_views_.data();
  out.decode_count = static_cast<uint32_t>(decode_views_.size());
  *param = out;

  CAVGVideoLogic* video = nullptr;
  // From here on param already holds the network figures, so a false return leaves it partly
  // filled. session_ was checked above.
  if (!session_->QueryCoreVideoLogic(&video) || !video) {
    AVQUALITY_LOG(aqd::kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST. logic == NULL.");
    return false;
  }
  video->GetLastCaptureSize(&param->capture_width, &param->capture_height);
  // A reference into the video logic, so its fields are read before the Release below.
  const tagVideoQosParam& qos = video->encoderSettings();
  param->qos_big_width = qos.big.uiWidth;
  param->qos_big_height = qos.big.uiHeight;
  param->qos_big_fps = qos.big.uiFps;
  param->qos_big_bitrate = qos.big.uiBitRate;
  param->qos_small_width = qos.small.uiWidth;
  param->qos_small_height = qos.small.uiHeight;
  param->qos_small_fps = qos.small.uiFps;
  param->qos_small_bitrate = qos.small.uiBitRate;
  video->Release();

  CAVGAudioLogic* audio = nullptr;
  if (!session_->QueryCoreAudioLogic(&audio) || !audio) {
    AVQUALITY_LOG(aqd::kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST. logic == NULL.");
    return false;
  }
  AudioParam codec;
  // When no codec parameters are available, the audio fields keep the values assigned from out and
  // the call still succeeds.
  if (audio->GetAudParam(&codec)) {
    param->sample_rate = codec.uiSampleRate;
    param->codec_type = codec.uiCodecType;
    param->channel_count = codec.uiChannels;
    param->audio_bitrate = codec.uiBitRate;
  }
  audio->Release();
  return true;
}

// --- the statistics --------------------------------------------------------------------

bool AVRoomMultiImpl::GetStatisticsParam(RoomStatisticsParam* param) {
  // The session's fill calls come before the record is read; without a session the record is taken
  // as it stands.
  if (session_) {
    session_->FillEngineConnectStat();
    session_->FillEngineAudioQualityRate();
  }
  AVGQualityStatistics* statistics = AVGQualityStatistics::GetInstance();
  // Without a record, words 0 to 13 keep what an earlier call cached.
  if (const tagAVGQualityStatisticsRecord* record = statistics->GetRecord()) {
    for (size_t i = 0; i < 7; ++i) statistics_cache_[i] = record->audio.dwQualityRate[i];
    // Word 7 + i takes field 27 + i, so the last one, word 13, comes from field 33.
    for (size_t i = 0; i < 7; ++i) statistics_cache_[7 + i] = record->connect.dwValue[aqd::kConnectFirst + i];
  }
  statistics_cache_[14] = statistics->m_dwExtraCounters[0];
  statistics_cache_[15] = statistics->m_dwExtraCounters[1];
  // The last word of each block of seven is the score that decides whether the block counts: word
  // 6 for audio, word 13 for video.
  const uint32_t audio_eva = statistics_cache_[6];
  const uint32_t video_eva = statistics_cache_[13];
  const auto in = [](uint32_t v, uint32_t high) { return v >= 1 && v <= high; };
  // One score within 1 to 49 is enough to go on. With audio 0 and video 30 the call continues;
  // with 0 and 0 it logs and returns false.
  if (!in(audio_eva, 49) && !in(video_eva, 49)) {
    AVQUALITY_LOG(aqd::kLogInfo, "GetStatisticsParam", "illegal qualityeva audio:%u,video:%u", audio_eva, video_eva);
    return false;
  }
  // Tested this late, so a call with null still refreshes the cache.
  if (!param) return false;
  for (size_t i = 0; i < 16; ++i) param->words[i] = statistics_cache_[i];
  if (!in(audio_eva, 50)) {
    // The score itself in word 6 stays. With audio 0 and video 30, words 0 to 5 are cleared and
    // the video block is kept.
    for (size_t i = 0; i <= 5; ++i) param->words[i] = 0;
  }
  if (!in(video_eva, 50)) {
    for (size_t i = 7; i <= 12; ++i) param->words[i] = 0;
  }
  // 100000 passes and 100001 becomes 0. Only the caller's copy is changed; the cache keeps the raw
  // counter.
  if (param->words[14] > aqd::kMaxCounter) param->words[14] = 0;
  if (param->words[15] > aqd::kMaxCounter) param->words[15] = 0;
  return true;
}

// Does nothing, without a log line, when there is no session or room logic. The type is passed on
// unchecked.
void AVRoomMultiImpl::SetNetType(int32_t net_type) {
  ICoreRoomLogic* room_logic = nullptr;
  if (!session_ || !session_->GetRoomLogic(&room_logic) || !room_logic) return;
  AVQUALITY_LOG(aqd::kLogInfo, "SetNetType", "SetNetType: type = %d", static_cast<int>(net_type));
  room_logic->SetApnType(net_type);
  room_logic->Release();
}

// --- local frames ----------------------------------------------------------------------

bool AVRoomMultiImpl::SendFrameToEnc(const VideoFrame& frame) {
  const char* fn = "SendFrameToEnc";
  if (!session_) {
    AVQUALITY_LOG(aqd::kLogInfo, fn, "ERROR. session == null");
    return false;
  }
  ICoreRoomLogic* room_logic = nullptr;
  CAVGVideoLogic* video = nullptr;
  const bool has_room = session_->GetRoomLogic(&room_logic) && room_logic;
  // The room logic is fetched just to prove that a room exists, so its reference is dropped at
  // once and only has_room is used afterwards.
  if (has_room) room_logic->Release();
  if (!has_room || !session_->QueryCoreVideoLogic(&video) || !video) {
    AVQUALITY_LOG(aqd::kLogInfo, fn, "ERROR. IS_ROOM_MULTI_ENTERED or video_logic_ == NULL.");
    return false;
  }
  // The scope pointer is set up before the query's reference is released, so the video logic stays
  // held through the early returns and the final call.
  CScopePtr<CAVGVideoLogic> video_logic(video);
  video->Release();
  const int32_t color = frame.desc.color_format;
  if (color != aqd::kColorI420 && color != aqd::kColorCameraNV12) {
    AVQUALITY_LOG(aqd::kLogInfo, fn, "ERROR. frame->desc.color_format != COLOR_FORMAT_I420.");
    return false;
  }
  const int32_t src_type = frame.desc.src_type;
  if (src_type != 1 && src_type != 2) {
    AVQUALITY_LOG(aqd::kLogError, fn, "SendFrameToEnc Failed. src_type = %d.", static_cast<int>(src_type));
    return false;
  }

  // Looked up before the summary's lock is taken, which keeps the lock from being held across the
  // map call. Frames refused above are not counted; a frame the video logic refuses later is.
  const uint64_t tiny_id = CAVIdentifierMap::GetInstance()->GetTinyIdByIdentifier(frame.identifier);
  // Cut to 32 bits. The unsigned subtraction below still works across a wrap: start 4294967290 and
  // now 10 give 16 ms.
  const auto now = static_cast<uint32_t>(xp_gettickcount());
  // Built under the lock but logged after it is released, so log writing does not hold up the
  // other frame threads.
  std::string report;
  {
    aqd::LocalVideoSummary& summary = aqd::Summary();
    std::lock_guard<std::mutex> lock(summary.lock);
    if (!summary.started) {
      summary.started = true;
      summary.window_start = now;
    }
    aqd::SummaryEntry* found = nullptr;
    for (aqd::SummaryEntry& e : summary.entries) {
      if (e.tiny_id == tiny_id && e.src_type == src_type) {
        found = &e;
        break;
      }
    }
    if (found) {
      ++found->count;
      found->width_sum += frame.desc.width;
      found->height_sum += frame.desc.height;
    } else {
      // Positional initialisation: the values must follow the field order of SummaryEntry. The
      // entry starts with this frame already counted.
      summary.entries.push_back({tiny_id, frame.identifier, 1, src_type, frame.desc.width, frame.desc.height});
    }
    // Checked after counting, so the frame that closes a window is part of its report. No timer
    // runs: if frames pause, the window lasts longer than ten seconds, and the next one starts at
    // this frame.
    if (now - summary.window_start >= aqd::kWindowMs) {
      report = aqd::SummaryText(summary.entries);
      // Entries are zeroed, not erased, so they keep their key and identifier; one that gets no
      // frames in the next window is left out of its text.
      for (aqd::SummaryEntry& e : summary.entries) {
        e.count = 0;
        e.width_sum = 0;
        e.height_sum = 0;
      }
      summary.window_start = now;
    }
  }
  if (!report.empty()) AVQUALITY_LOG(aqd::kLogInfo, fn, "AVENCODE in 10 secs. local video. %s.", report.c_str());

  // One copy of the pixels; the video logic converts them during the call,
  // so the copy goes when the call returns.
  std::unique_ptr<uint8_t[]> copy;
  // With no pixel data the pointer stays null and is passed on as null.
  if (frame.data && frame.data_size > 0) {
    copy.reset(new uint8_t[frame.data_size]);
    std::memcpy(copy.get(), frame.data, frame.data_size);
  }
  // Colour format 3 becomes pixel kind 9; format 0, the only other one accepted above, becomes 2.
  const uint32_t kind = color == aqd::kColorCameraNV12 ? aqd::kPixelCameraPacked : aqd::kPixelPlanar;
  return video_logic->SendFrameToEnc(kind, copy.get(), frame.desc.width, frame.desc.height, frame.desc.rotate,
                                     static_cast<uint32_t>(src_type)) != 0;
}

// Shows the running window without ending or clearing it.
std::string AVRoomMultiImpl::LocalVideoSummaryForTesting() {
  aqd::LocalVideoSummary& summary = aqd::Summary();
  std::lock_guard<std::mutex> lock(summary.lock);
  return aqd::SummaryText(summary.entries);
}

// Clearing started as well makes the next frame open a new window at its own tick.
void AVRoomMultiImpl::ResetLocalVideoSummaryForTesting() {
  aqd::LocalVideoSummary& summary = aqd::Summary();
  std::lock_guard<std::mutex> lock(summary.lock);
  summary.entries.clear();
  summary.started = false;
  summary.window_start = 0;
}

#undef AVQUALITY_LOG

}  // namespace corvane::av
