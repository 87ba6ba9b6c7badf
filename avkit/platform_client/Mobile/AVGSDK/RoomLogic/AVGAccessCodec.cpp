/*
 * Copies audio and video quality counters into protobuf report messages, decodes account fields,
 * maps network types to classes and holds references to live objects. The report coders nest: a
 * parent appends one repeated child per array element, hands it to the element's coder and gives
 * up with 0 if that coder does. Bounds are diagnostic, since a value is stored first and a broken
 * bound is only logged. The object table is separate from the coders; its mutex guards the map,
 * while references are released after the lock is dropped.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAccessCodec.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "GroupVideoAccess.pb.h"

namespace {

namespace gvacc = corvane::im::groupvideo::access;

constexpr const char* kAccessCodecModule = "AVGSDK";
constexpr const char* kAccessCodecSource = "platform_client/Mobile/AVGSDK/RoomLogic/AVGAccessCodec";

// The macros pass the bound as source text and take function and line where they expand, so a log
// entry points at the coder that stored the value, not at this helper.
void accessCheckFailed(const char* name, const char* op, const char* bound, const char* function, int line) {
  LogWriter::Print(LogWriter::Instance(), 4, kAccessCodecModule, kAccessCodecSource, line, function,
                   "Check failed: %s %s %s\n", name, op, bound);
}

}  // namespace

// Copies the value into the field, then logs each bound it breaks.
#define ACCESS_SET_LE(msg, field, value, name, bound)                                            \
  do {                                                                                           \
    (msg)->set_##field(static_cast<uint32_t>(value));                                            \
    if (static_cast<uint32_t>(value) > static_cast<uint32_t>(bound))                             \
      accessCheckFailed(name, "<=", #bound, __func__, __LINE__);                                 \
  } while (0)
// Tests both ends independently, as unsigned numbers: with bounds 1 and 3, a value of 0 logs ">=
// 1" and 4 logs "<= 3", and both are still stored. The value argument is evaluated several times,
// so it must have no side effects.
#define ACCESS_SET_RANGE(msg, field, value, name, low, high)                                     \
  do {                                                                                           \
    (msg)->set_##field(static_cast<uint32_t>(value));                                            \
    if (static_cast<uint32_t>(value) < static_cast<uint32_t>(low))                               \
      accessCheckFailed(name, ">=", #low, __func__, __LINE__);                                   \
    if (static_cast<uint32_t>(value) > static_cast<uint32_t>(high))                              \
      accessCheckFailed(name, "<=", #high, __func__, __LINE__);                                  \
  } while (0)
// The channel values with a ">= 0" bound are signed.
#define ACCESS_SET_SIGNED(msg, field, value, name, high)                                         \
  do {                                                                                           \
    (msg)->set_##field(static_cast<uint32_t>(value));                                            \
    if (static_cast<int32_t>(value) < 0) accessCheckFailed(name, ">=", "0", __func__, __LINE__); \
    if (static_cast<int32_t>(value) > (high)) accessCheckFailed(name, "<=", #high, __func__, __LINE__); \
  } while (0)

// Replaces the array with value-initialized entries and frees the old one, even when the count is
// unchanged, so call it before filling entries. A count of 0 leaves a null array.
void tagAudioReportState::SetChannelCount(uint32_t count) {
  pChannels.reset(count ? new tagAudioChannelInfo[count]() : nullptr);
  dwChannelCount = count;
}

// Array and count change together because CodeVideoReportState uses the count as its loop bound;
// changing one alone could make it read past the allocation.
void tagVideoReportState::SetEncCount(uint32_t count) {
  pEncStates.reset(count ? new tagVideoEncState[count]() : nullptr);
  dwEncCount = count;
}

// Earlier decoder entries are discarded, not carried over to the new array.
void tagVideoReportState::SetDecCount(uint32_t count) {
  pDecStates.reset(count ? new tagVideoDecState[count]() : nullptr);
  dwDecCount = count;
}

// Zero entries do not pull an average down: first = {40, 0, 20} sums to 60 over two nonzero
// entries and gives 30, and an all-zero second beside it gives 0, raised to 5. With no data at
// all, both averages are 0 and `available` is left untouched, so the caller must initialize it.
// Each output pointer may be null.
void AVGAverageRecvQuality(uint32_t count, const uint32_t* first, const uint32_t* second, uint32_t* available,
                           uint32_t* firstAverage, uint32_t* secondAverage) {
  constexpr uint32_t kLow = 5;
  constexpr uint32_t kHigh = 50;
  // 64-bit sums cannot overflow, as there are fewer than 2^32 entries of 32 bits each.
  uint64_t sum1 = 0;
  uint64_t sum2 = 0;
  uint32_t c1 = 0;
  uint32_t c2 = 0;
  // A null array ends the loop before its first pass, which gives the same result as a count of 0.
  for (uint32_t i = 0; first && second && i < count; ++i) {
    sum1 += first[i];
    sum2 += second[i];
    if (first[i]) ++c1;
    if (second[i]) ++c2;
  }
  uint64_t out1 = sum1;
  uint64_t out2 = sum2;
  if (sum1 != 0 || sum2 != 0) {
    if (c1 != 0) {
      out1 = sum1 / c1;
      out2 = c2 ? sum2 / c2 : 0;
    }
    // Keeps reported averages within 5 to 50, so an output of 0 can only mean that both sums were
    // zero.
    auto clamp = [&](uint64_t v) { return static_cast<uint32_t>(v > kHigh ? kHigh : (v < kLow ? kLow : v)); };
    out1 = clamp(out1);
    out2 = clamp(out2);
    if (available) *available = 1;
  }
  if (firstAverage) *firstAverage = static_cast<uint32_t>(out1);
  if (secondAverage) *secondAverage = static_cast<uint32_t>(out2);
}

// Returns 0 only for a null target; a value out of bounds is logged and does not change the
// result.
int CodeChannelInfo(const tagAudioChannelInfo& in, gvacc::ChannelInfo* msg) {
  if (!msg) return 0;
  msg->set_uint32_1(in.dwValue1);
  msg->set_uint32_2(in.dwValue2);
  // Signed checks make a wrapped value recognizable: 0xFFFFFFFF reads as -1 and logs the ">= 0"
  // bound instead of the upper one.
  ACCESS_SET_SIGNED(msg, uclosscnt, in.ucLossCnt, "oCiIn.ucLossCnt", 10000);
  ACCESS_SET_SIGNED(msg, uclosstimes, in.ucLossTimes, "oCiIn.ucLossTimes", 2000);
  ACCESS_SET_SIGNED(msg, njitterms, in.nJitterms, "oCiIn.nJitterms", 10000);
  ACCESS_SET_LE(msg, audio_quality, in.audio_quality, "oCiIn.audio_quality", 50);
  ACCESS_SET_LE(msg, audio_qualityeva, in.audio_qualityeva, "oCiIn.audio_qualityeva", 50);
  // Field 8 is not written.
  ACCESS_SET_SIGNED(msg, nestjitterms, in.nEstJitterMs, "oCiIn.nEstJitterMs", 10000);
  ACCESS_SET_SIGNED(msg, ntgtjitterms, in.nTgtJitterMs, "oCiIn.nTgtJitterMs", 10000);
  ACCESS_SET_SIGNED(msg, ncurbufferms, in.nCurBufferMs, "oCiIn.nCurBufferMs", 10000);
  ACCESS_SET_SIGNED(msg, naccerate, in.nAcceRate, "oCiIn.nAcceRate", 10000);
  ACCESS_SET_SIGNED(msg, npreemrate, in.nPreemRate, "oCiIn.nPreemRate", 10000);
  ACCESS_SET_SIGNED(msg, nplcrate, in.nPlcRate, "oCiIn.nPlcRate", 10000);
  ACCESS_SET_SIGNED(msg, nlossrate, in.nLossRate, "oCiIn.nLossRate", 10000);
  ACCESS_SET_SIGNED(msg, nfecokrate, in.nFECOkRate, "oCiIn.nFECOkRate", 10000);
  ACCESS_SET_SIGNED(msg, nfecuserate, in.nFECUseRate, "oCiIn.nFECUseRate", 10000);
  ACCESS_SET_SIGNED(msg, nfeclossrate, in.nFECLossRate, "oCiIn.nFECLossRate", 10000);
  return 1;
}

// Returns 0 for a null target or when a channel fails; in the latter case the fields and channels
// written so far stay in the message.
int CodeAudioReportState(const tagAudioReportState& in, gvacc::AudioReportState* msg) {
  if (!msg) return 0;
  ACCESS_SET_LE(msg, dwrecvexpect, in.dwRecvExpect, "oAudioRsIn.dwRecvExpect", 500);
  ACCESS_SET_LE(msg, dwrecved, in.dwRecved, "oAudioRsIn.dwRecved", 500);
  ACCESS_SET_LE(msg, dwlosstime, in.dwLossTime, "oAudioRsIn.dwLossTime", 10000);
  ACCESS_SET_LE(msg, dwlossmodel, in.dwLossModel, "oAudioRsIn.dwLossModel", 10000);
  ACCESS_SET_LE(msg, dwdelay, in.dwDelay, "oAudioRsIn.dwDelay", 20000);
  ACCESS_SET_LE(msg, dwbytes, in.dwBytes, "oAudioRsIn.dwBytes", 200);
  ACCESS_SET_LE(msg, dwjitter, in.dwJitter, "oAudioRsIn.dwJitter", 20000);
  // The one field here whose lower bound is above zero, so a status left at 0 is logged.
  ACCESS_SET_RANGE(msg, dwmicstatus, in.dwMicStatus, "oAudioRsIn.dwMicStatus", 1, 3);
  ACCESS_SET_LE(msg, dwquality0, in.dwQuality0, "oAudioRsIn.dwQuality0", 50);
  ACCESS_SET_LE(msg, dwquality1, in.dwQuality1, "oAudioRsIn.dwQuality1", 50);
  // A null array counts as no channels whatever the count says. The added element belongs to
  // `msg`, so nothing needs freeing here.
  for (uint32_t i = 0; in.pChannels && i < in.dwChannelCount; ++i)
    if (!CodeChannelInfo(in.pChannels[i], msg->add_rpt_msg_channel_info())) return 0;
  ACCESS_SET_LE(msg, dwencbr, in.dwEncBr, "oAudioRsIn.dwEncBr", 200);
  ACCESS_SET_LE(msg, dwencpktbr, in.dwEncPktBr, "oAudioRsIn.dwEncPktBr", 200);
  return 1;
}

int CodeVideoEncState(const tagVideoEncState& in, gvacc::VideoEncState* msg) {
  if (!msg) return 0;
  ACCESS_SET_LE(msg, video_strtype, in.video_strtype, "oVESIn.video_strtype", 2);
  ACCESS_SET_LE(msg, enc_width, in.enc_width, "oVESIn.enc_width", 10000);
  ACCESS_SET_LE(msg, enc_height, in.enc_height, "oVESIn.enc_height", 10000);
  ACCESS_SET_LE(msg, capture_fps, in.capture_fps, "oVESIn.capture_fps", 10000);
  ACCESS_SET_LE(msg, enc_fps, in.enc_fps, "oVESIn.enc_fps", 10000);
  ACCESS_SET_LE(msg, enc_br, in.enc_br, "oVESIn.enc_br", 100000);
  ACCESS_SET_LE(msg, enc_pkg_br, in.enc_pkg_br, "oVESIn.enc_pkg_br", 100000);
  ACCESS_SET_LE(msg, cpu_info, in.cpu_info, "oVESIn.cpu_info", 100000);
  ACCESS_SET_LE(msg, hwenc_state, in.hwenc_state, "oVESIn.hwenc_state", 10000);
  ACCESS_SET_LE(msg, enc_raw_br, in.enc_raw_br, "oVESIn.enc_raw_br", 100000);
  return 1;
}

// Codes one received stream; CodeVideoReportState calls it once per decoder entry.
int CodeVideoDecState(const tagVideoDecState& in, gvacc::VideoDecState* msg) {
  if (!msg) return 0;
  // Set directly because the checking macros cast to 32 bits, which would cut off the upper half
  // of the sender id.
  msg->set_uint64_1(in.u64SenderId);
  ACCESS_SET_LE(msg, uint32_video_strtype, in.uint32_video_strtype, "oVDSIn.uint32_video_strtype", 2);
  ACCESS_SET_LE(msg, uint32_dec_width, in.uint32_dec_width, "oVDSIn.uint32_dec_width", 10000);
  ACCESS_SET_LE(msg, uint32_dec_height, in.uint32_dec_height, "oVDSIn.uint32_dec_height", 10000);
  ACCESS_SET_LE(msg, uint32_video_expect_recv_pkg, in.uint32_video_expect_recv_pkg,
                "oVDSIn.uint32_video_expect_recv_pkg", 100000);
  ACCESS_SET_LE(msg, uint32_video_real_recv_pkg, in.uint32_video_real_recv_pkg,
                "oVDSIn.uint32_video_real_recv_pkg", 100000);
  ACCESS_SET_LE(msg, uint32_video_max_oncelost_pkg_num, in.uint32_video_max_oncelost_pkg_num,
                "oVDSIn.uint32_video_max_oncelost_pkg_num", 10000);
  ACCESS_SET_LE(msg, uint32_video_loss_times, in.uint32_video_loss_times,
                "oVDSIn.uint32_video_loss_times", 10000);
  ACCESS_SET_LE(msg, uint32_video_jitter, in.uint32_video_jitter, "oVDSIn.uint32_video_jitter", 100000);
  ACCESS_SET_LE(msg, uint32_video_freeze_count, in.uint32_video_freeze_count,
                "oVDSIn.uint32_video_freeze_count", 10000);
  ACCESS_SET_LE(msg, uint32_video_recv_br, in.uint32_video_recv_br, "oVDSIn.uint32_video_recv_br", 100000);
  ACCESS_SET_LE(msg, uint32_video_recv_fps, in.uint32_video_recv_fps, "oVDSIn.uint32_video_recv_fps", 1000);
  ACCESS_SET_LE(msg, uint32_video_befdec_br, in.uint32_video_befdec_br,
                "oVDSIn.uint32_video_befdec_br", 100000);
  ACCESS_SET_LE(msg, uint32_video_befdec_fps, in.uint32_video_befdec_fps,
                "oVDSIn.uint32_video_befdec_fps", 10000);
  // The bound is ten times that of the bitrate before decoding.
  ACCESS_SET_LE(msg, uint32_video_aftdec_br, in.uint32_video_aftdec_br,
                "oVDSIn.uint32_video_aftdec_br", 1000000);
  ACCESS_SET_LE(msg, uint32_video_aftdec_fps, in.uint32_video_aftdec_fps,
                "oVDSIn.uint32_video_aftdec_fps", 10000);
  ACCESS_SET_LE(msg, uint32_hwdec_state, in.uint32_hwdec_state, "oVDSIn.uint32_hwdec_state", 10000);
  ACCESS_SET_LE(msg, uint32_eva_grade, in.uint32_eva_grade, "oVDSIn.uint32_eva_grade", 50);
  ACCESS_SET_LE(msg, uint32_eva_grade_new, in.uint32_eva_grade_new, "oVDSIn.uint32_eva_grade_new", 50);
  return 1;
}

// Encoder entries are appended first, then decoder entries, then the totals. A failing entry
// returns at once, leaving the totals unset.
int CodeVideoReportState(const tagVideoReportState& in, gvacc::VideoReportState* msg) {
  if (!msg) return 0;
  for (uint32_t i = 0; in.pEncStates && i < in.dwEncCount; ++i)
    if (!CodeVideoEncState(in.pEncStates[i], msg->add_rpt_msg_video_enc_state())) return 0;
  for (uint32_t i = 0; in.pDecStates && i < in.dwDecCount; ++i)
    if (!CodeVideoDecState(in.pDecStates[i], msg->add_rpt_msg_video_dec_state())) return 0;
  ACCESS_SET_LE(msg, uint32_video_total_br, in.uint32_video_total_br,
                "pVideoRsIn->uint32_video_total_br", 100000);
  ACCESS_SET_LE(msg, uint32_video_total_expect_recv_pkg, in.uint32_video_total_expect_recv_pkg,
                "pVideoRsIn->uint32_video_total_expect_recv_pkg", 100000);
  ACCESS_SET_LE(msg, uint32_video_total_real_recv_pkg, in.uint32_video_total_real_recv_pkg,
                "pVideoRsIn->uint32_video_total_real_recv_pkg", 100000);
  // Copied without a bound, so no value of this field is ever logged.
  msg->set_uint32_4(in.dwValue4);
  ACCESS_SET_LE(msg, uint32_video_delay, in.uint32_video_delay, "pVideoRsIn->uint32_video_delay", 100000);
  ACCESS_SET_LE(msg, uint32_video_flow, in.uint32_video_flow, "pVideoRsIn->uint32_video_flow", 100000);
  ACCESS_SET_LE(msg, uint32_jitter, in.uint32_jitter, "pVideoRsIn->uint32_jitter", 100000);
  ACCESS_SET_LE(msg, uint32_up_lost, in.uint32_up_lost, "pVideoRsIn->uint32_up_lost", 10000);
  return 1;
}

#undef ACCESS_SET_LE
#undef ACCESS_SET_RANGE
#undef ACCESS_SET_SIGNED

// The first two fields are required and the third is optional. A result of 0 does not mean `out`
// is unchanged: when only the second field is missing, u64Value has already been overwritten.
int DecodeRoomFields(const gvacc::AccountInfo& msg, tagRoomFields* out) {
  if (!out || !msg.has_uint64_tinyid()) return 0;
  out->u64Value = msg.uint64_tinyid();
  if (!msg.has_uint32_2()) return 0;
  // Keeps the low byte of the message's 32-bit field, so 258 would become 2.
  out->cSecond = static_cast<uint8_t>(msg.uint32_2());
  // When the field is absent, cThird keeps its earlier value, so the caller should initialize it.
  if (msg.has_uint32_3()) out->cThird = static_cast<uint8_t>(msg.uint32_3());
  return 1;
}

// The type is an index into the table: 2 to 7 give 3, 8 to 10 give 2, and 11 to 13 give 4.
// Anything from 14 up gives 0, the same as type 0.
uint32_t AVGConvertNetType(uint32_t type) {
  static constexpr uint32_t kClasses[] = {0, 1, 3, 3, 3, 3, 3, 3, 2, 2, 2, 4, 4, 4};
  return type < sizeof(kClasses) / sizeof(kClasses[0]) ? kClasses[type] : 0;
}

// --- CAVGSDK -----------------------------------------------------------------------

CAVGSDK* CAVGSDK::GetInstance() {
  // Initialization of a local static is thread-safe in C++11 and later. The instance is not
  // deleted here, so it stays usable while other static objects are destroyed at exit.
  static CAVGSDK* instance = new CAVGSDK();
  return instance;
}

// The table holds one reference per distinct object, however often it is added. Adding it again
// takes a new reference and then releases the old one, so the count never touches zero in between.
// Null is ignored.
void CAVGSDK::AddObject(CRefCountSafe* object) {
  if (!object) return;
  object->AddRef();
  CRefCountSafe* previous = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // A new key gets a null slot, which leaves `previous` null and nothing to release.
    CRefCountSafe*& slot = m_objects[object];
    previous = slot;
    slot = object;
  }
  // Runs outside the lock because a last release may destroy an object whose destructor calls back
  // into this table, and std::mutex is not recursive.
  if (previous) previous->Release();
}

// One call undoes any number of adds, and an object not in the table is ignored. The released
// reference may be the last, so a caller without its own must not use the pointer afterwards.
void CAVGSDK::RemoveObject(CRefCountSafe* object) {
  CRefCountSafe* held = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_objects.find(object);
    if (it == m_objects.end()) return;
    held = it->second;
    // Erasing under the lock ensures that, of two threads removing the same object, only one finds
    // the entry and releases it.
    m_objects.erase(it);
  }
  if (held) held->Release();
}

// Counts distinct objects at the moment of the lock; other threads may change the number before
// the caller uses it.
size_t CAVGSDK::ObjectCount() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_objects.size();
}
