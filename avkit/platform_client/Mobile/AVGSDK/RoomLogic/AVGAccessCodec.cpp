#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAccessCodec.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AccessReportMessages.h"

namespace {

namespace gvacc = corvane::im::groupvideo::access;

constexpr const char* kAccessCodecModule = "AVGSDK";
constexpr const char* kAccessCodecSource = "platform_client/Mobile/AVGSDK/RoomLogic/AVGAccessCodec";

void accessCheckFailed(const char* name, const char* op, const char* bound, const char* function, int line) {
  LogWriter::Print(LogWriter::Instance(), 4, kAccessCodecModule, kAccessCodecSource, line, function,
                   "Check failed: %s %s %s\n", name, op, bound);
}

}  // namespace

// Copies the value into field `number`, then logs each bound it breaks.
#define ACCESS_SET_LE(msg, number, value, name, bound)                                           \
  do {                                                                                           \
    (msg)->set_field(number, static_cast<uint32_t>(value));                                      \
    if (static_cast<uint32_t>(value) > static_cast<uint32_t>(bound))                             \
      accessCheckFailed(name, "<=", #bound, __func__, __LINE__);                                 \
  } while (0)
#define ACCESS_SET_RANGE(msg, number, value, name, low, high)                                    \
  do {                                                                                           \
    (msg)->set_field(number, static_cast<uint32_t>(value));                                      \
    if (static_cast<uint32_t>(value) < static_cast<uint32_t>(low))                               \
      accessCheckFailed(name, ">=", #low, __func__, __LINE__);                                   \
    if (static_cast<uint32_t>(value) > static_cast<uint32_t>(high))                              \
      accessCheckFailed(name, "<=", #high, __func__, __LINE__);                                  \
  } while (0)
// The channel values with a ">= 0" bound are signed.
#define ACCESS_SET_SIGNED(msg, number, value, name, high)                                        \
  do {                                                                                           \
    (msg)->set_field(number, static_cast<uint32_t>(value));                                      \
    if (static_cast<int32_t>(value) < 0) accessCheckFailed(name, ">=", "0", __func__, __LINE__); \
    if (static_cast<int32_t>(value) > (high)) accessCheckFailed(name, "<=", #high, __func__, __LINE__); \
  } while (0)

int CodeChannelInfo(const tagAudioChannelInfo& in, gvacc::ChannelInfo* msg) {
  if (!msg) return 0;
  msg->set_field(1, in.dwValue1);
  msg->set_field(2, in.dwValue2);
  ACCESS_SET_SIGNED(msg, 3, in.ucLossCnt, "oCiIn.ucLossCnt", 10000);
  ACCESS_SET_SIGNED(msg, 4, in.ucLossTimes, "oCiIn.ucLossTimes", 2000);
  ACCESS_SET_SIGNED(msg, 5, in.nJitterms, "oCiIn.nJitterms", 10000);
  ACCESS_SET_LE(msg, 6, in.audio_quality, "oCiIn.audio_quality", 50);
  ACCESS_SET_LE(msg, 7, in.audio_qualityeva, "oCiIn.audio_qualityeva", 50);
  // Field 8 is not written.
  ACCESS_SET_SIGNED(msg, 9, in.nEstJitterMs, "oCiIn.nEstJitterMs", 10000);
  ACCESS_SET_SIGNED(msg, 10, in.nTgtJitterMs, "oCiIn.nTgtJitterMs", 10000);
  ACCESS_SET_SIGNED(msg, 11, in.nCurBufferMs, "oCiIn.nCurBufferMs", 10000);
  ACCESS_SET_SIGNED(msg, 12, in.nAcceRate, "oCiIn.nAcceRate", 10000);
  ACCESS_SET_SIGNED(msg, 13, in.nPreemRate, "oCiIn.nPreemRate", 10000);
  ACCESS_SET_SIGNED(msg, 14, in.nPlcRate, "oCiIn.nPlcRate", 10000);
  ACCESS_SET_SIGNED(msg, 15, in.nLossRate, "oCiIn.nLossRate", 10000);
  ACCESS_SET_SIGNED(msg, 16, in.nFECOkRate, "oCiIn.nFECOkRate", 10000);
  ACCESS_SET_SIGNED(msg, 17, in.nFECUseRate, "oCiIn.nFECUseRate", 10000);
  ACCESS_SET_SIGNED(msg, 18, in.nFECLossRate, "oCiIn.nFECLossRate", 10000);
  return 1;
}

int CodeAudioReportState(const tagAudioReportState& in, gvacc::AudioReportState* msg) {
  if (!msg) return 0;
  ACCESS_SET_LE(msg, 1, in.dwRecvExpect, "oAudioRsIn.dwRecvExpect", 500);
  ACCESS_SET_LE(msg, 2, in.dwRecved, "oAudioRsIn.dwRecved", 500);
  ACCESS_SET_LE(msg, 3, in.dwLossTime, "oAudioRsIn.dwLossTime", 10000);
  ACCESS_SET_LE(msg, 4, in.dwLossModel, "oAudioRsIn.dwLossModel", 10000);
  ACCESS_SET_LE(msg, 5, in.dwDelay, "oAudioRsIn.dwDelay", 20000);
  ACCESS_SET_LE(msg, 6, in.dwBytes, "oAudioRsIn.dwBytes", 200);
  ACCESS_SET_LE(msg, 7, in.dwJitter, "oAudioRsIn.dwJitter", 20000);
  ACCESS_SET_RANGE(msg, 8, in.dwMicStatus, "oAudioRsIn.dwMicStatus", 1, 3);
  ACCESS_SET_LE(msg, 9, in.dwQuality0, "oAudioRsIn.dwQuality0", 50);
  ACCESS_SET_LE(msg, 10, in.dwQuality1, "oAudioRsIn.dwQuality1", 50);
  for (uint32_t i = 0; in.pChannels && i < in.dwChannelCount; ++i)
    if (!CodeChannelInfo(in.pChannels[i], msg->add_channel_info())) return 0;
  ACCESS_SET_LE(msg, 12, in.dwEncBr, "oAudioRsIn.dwEncBr", 200);
  ACCESS_SET_LE(msg, 13, in.dwEncPktBr, "oAudioRsIn.dwEncPktBr", 200);
  return 1;
}

int CodeVideoEncState(const tagVideoEncState& in, gvacc::VideoEncState* msg) {
  if (!msg) return 0;
  ACCESS_SET_LE(msg, 1, in.video_strtype, "oVESIn.video_strtype", 2);
  ACCESS_SET_LE(msg, 2, in.enc_width, "oVESIn.enc_width", 10000);
  ACCESS_SET_LE(msg, 3, in.enc_height, "oVESIn.enc_height", 10000);
  ACCESS_SET_LE(msg, 4, in.capture_fps, "oVESIn.capture_fps", 10000);
  ACCESS_SET_LE(msg, 5, in.enc_fps, "oVESIn.enc_fps", 10000);
  ACCESS_SET_LE(msg, 6, in.enc_br, "oVESIn.enc_br", 100000);
  ACCESS_SET_LE(msg, 7, in.enc_pkg_br, "oVESIn.enc_pkg_br", 100000);
  ACCESS_SET_LE(msg, 8, in.cpu_info, "oVESIn.cpu_info", 100000);
  ACCESS_SET_LE(msg, 9, in.hwenc_state, "oVESIn.hwenc_state", 10000);
  ACCESS_SET_LE(msg, 20, in.enc_raw_br, "oVESIn.enc_raw_br", 100000);
  return 1;
}

int CodeVideoDecState(const tagVideoDecState& in, gvacc::VideoDecState* msg) {
  if (!msg) return 0;
  msg->set_field(1, in.u64SenderId);
  ACCESS_SET_LE(msg, 2, in.uint32_video_strtype, "oVDSIn.uint32_video_strtype", 2);
  ACCESS_SET_LE(msg, 3, in.uint32_dec_width, "oVDSIn.uint32_dec_width", 10000);
  ACCESS_SET_LE(msg, 4, in.uint32_dec_height, "oVDSIn.uint32_dec_height", 10000);
  ACCESS_SET_LE(msg, 5, in.uint32_video_expect_recv_pkg, "oVDSIn.uint32_video_expect_recv_pkg", 100000);
  ACCESS_SET_LE(msg, 6, in.uint32_video_real_recv_pkg, "oVDSIn.uint32_video_real_recv_pkg", 100000);
  ACCESS_SET_LE(msg, 7, in.uint32_video_max_oncelost_pkg_num, "oVDSIn.uint32_video_max_oncelost_pkg_num", 10000);
  ACCESS_SET_LE(msg, 8, in.uint32_video_loss_times, "oVDSIn.uint32_video_loss_times", 10000);
  ACCESS_SET_LE(msg, 9, in.uint32_video_jitter, "oVDSIn.uint32_video_jitter", 100000);
  ACCESS_SET_LE(msg, 10, in.uint32_video_freeze_count, "oVDSIn.uint32_video_freeze_count", 10000);
  ACCESS_SET_LE(msg, 11, in.uint32_video_recv_br, "oVDSIn.uint32_video_recv_br", 100000);
  ACCESS_SET_LE(msg, 12, in.uint32_video_recv_fps, "oVDSIn.uint32_video_recv_fps", 1000);
  ACCESS_SET_LE(msg, 13, in.uint32_video_befdec_br, "oVDSIn.uint32_video_befdec_br", 100000);
  ACCESS_SET_LE(msg, 14, in.uint32_video_befdec_fps, "oVDSIn.uint32_video_befdec_fps", 10000);
  ACCESS_SET_LE(msg, 15, in.uint32_video_aftdec_br, "oVDSIn.uint32_video_aftdec_br", 1000000);
  ACCESS_SET_LE(msg, 16, in.uint32_video_aftdec_fps, "oVDSIn.uint32_video_aftdec_fps", 10000);
  ACCESS_SET_LE(msg, 17, in.uint32_hwdec_state, "oVDSIn.uint32_hwdec_state", 10000);
  ACCESS_SET_LE(msg, 18, in.uint32_eva_grade, "oVDSIn.uint32_eva_grade", 50);
  ACCESS_SET_LE(msg, 19, in.uint32_eva_grade_new, "oVDSIn.uint32_eva_grade_new", 50);
  return 1;
}

int CodeVideoReportState(const tagVideoReportState& in, gvacc::VideoReportState* msg) {
  if (!msg) return 0;
  for (uint32_t i = 0; in.pEncStates && i < in.dwEncCount; ++i)
    if (!CodeVideoEncState(in.pEncStates[i], msg->add_enc_state())) return 0;
  for (uint32_t i = 0; in.pDecStates && i < in.dwDecCount; ++i)
    if (!CodeVideoDecState(in.pDecStates[i], msg->add_dec_state())) return 0;
  ACCESS_SET_LE(msg, 3, in.uint32_video_total_br, "pVideoRsIn->uint32_video_total_br", 100000);
  ACCESS_SET_LE(msg, 4, in.uint32_video_total_expect_recv_pkg, "pVideoRsIn->uint32_video_total_expect_recv_pkg",
                100000);
  ACCESS_SET_LE(msg, 5, in.uint32_video_total_real_recv_pkg, "pVideoRsIn->uint32_video_total_real_recv_pkg",
                100000);
  msg->set_field(6, in.dwValue4);
  ACCESS_SET_LE(msg, 7, in.uint32_video_delay, "pVideoRsIn->uint32_video_delay", 100000);
  ACCESS_SET_LE(msg, 8, in.uint32_video_flow, "pVideoRsIn->uint32_video_flow", 100000);
  ACCESS_SET_LE(msg, 9, in.uint32_jitter, "pVideoRsIn->uint32_jitter", 100000);
  ACCESS_SET_LE(msg, 10, in.uint32_up_lost, "pVideoRsIn->uint32_up_lost", 10000);
  return 1;
}

#undef ACCESS_SET_LE
#undef ACCESS_SET_RANGE
#undef ACCESS_SET_SIGNED

int DecodeRoomFields(const gvacc::RoomFields& msg, tagRoomFields* out) {
  if (!out || !msg.has_field(1)) return 0;
  out->u64Value = msg.field(1);
  if (!msg.has_field(2)) return 0;
  out->cSecond = static_cast<uint8_t>(msg.field(2));
  if (msg.has_field(3)) out->cThird = static_cast<uint8_t>(msg.field(3));
  return 1;
}

uint32_t AVGConvertNetType(uint32_t type) {
  static constexpr uint32_t kClasses[] = {0, 1, 3, 3, 3, 3, 3, 3, 2, 2, 2, 4, 4, 4};
  return type < sizeof(kClasses) / sizeof(kClasses[0]) ? kClasses[type] : 0;
}

// --- CAVGSDK -----------------------------------------------------------------------

CAVGSDK* CAVGSDK::GetInstance() {
  static CAVGSDK* instance = new CAVGSDK();
  return instance;
}

int CAVGSDK::CreateSession(const tagAVGSessionParam*, CAVGSession**) { return 0; }

void CAVGSDK::AddObject(CRefCountSafe* object) {
  if (!object) return;
  object->AddRef();
  CRefCountSafe* previous = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    CRefCountSafe*& slot = m_objects[object];
    previous = slot;
    slot = object;
  }
  if (previous) previous->Release();
}

void CAVGSDK::RemoveObject(CRefCountSafe* object) {
  CRefCountSafe* held = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_objects.find(object);
    if (it == m_objects.end()) return;
    held = it->second;
    m_objects.erase(it);
  }
  if (held) held->Release();
}

size_t CAVGSDK::ObjectCount() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_objects.size();
}
