// The room layer's access coders: the audio and video report states the
// newer hello carries, moved into their group-video access messages with
// every value range-checked (an out-of-range value is logged and sent as
// it is), the member reader of an AccountInfo, the device network type's
// room class, and the kit object CAVGSDK that makes sessions and keeps room
// objects alive while their rooms quit.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "avkit/XPlatform/xputil/xprefcount.h"

namespace corvane::im::groupvideo::access {
class AccountInfo;
class AudioReportState;
class ChannelInfo;
class VideoDecState;
class VideoEncState;
class VideoReportState;
}  // namespace corvane::im::groupvideo::access

// One audio channel of the audio report state (oCiIn).
struct tagAudioChannelInfo {
  uint32_t dwValue1 = 0;
  uint32_t dwValue2 = 0;
  int32_t nJitterms = 0;
  uint32_t dwUnsent[3] = {};
  int32_t ucLossCnt = 0;
  int32_t ucLossTimes = 0;
  uint32_t audio_quality = 0;
  uint32_t audio_qualityeva = 0;
  int32_t nEstJitterMs = 0;
  int32_t nTgtJitterMs = 0;
  int32_t nCurBufferMs = 0;
  int32_t nAcceRate = 0;
  int32_t nPreemRate = 0;
  int32_t nPlcRate = 0;
  int32_t nLossRate = 0;
  int32_t nFECOkRate = 0;
  int32_t nFECUseRate = 0;
  int32_t nFECLossRate = 0;
  uint32_t dwUnsentTail[2] = {};
};

// The audio report state (oAudioRsIn) the session fills for each hello:
// the interval's audio receive figures and one record per receive channel
// (owned: the record frees them).
struct tagAudioReportState {
  tagAudioReportState() = default;
  virtual ~tagAudioReportState() = default;
  tagAudioReportState(const tagAudioReportState&) = delete;
  tagAudioReportState& operator=(const tagAudioReportState&) = delete;

  // `count` zeroed channel records in place of the ones held.
  void SetChannelCount(uint32_t count);

  uint32_t dwRecvExpect = 0;
  uint32_t dwRecved = 0;
  uint32_t dwLossTime = 0;
  uint32_t dwLossModel = 0;
  uint32_t dwDelay = 0;
  uint32_t dwBytes = 0;
  uint32_t dwJitter = 0;
  uint32_t dwMicStatus = 0;
  uint32_t dwQuality0 = 0;
  uint32_t dwQuality1 = 0;
  std::unique_ptr<tagAudioChannelInfo[]> pChannels;
  uint32_t dwChannelCount = 0;
  uint32_t dwEncBr = 0;
  uint32_t dwEncPktBr = 0;
};

// One encoder of the video report state (oVESIn).
struct tagVideoEncState {
  uint32_t video_strtype = 0;
  uint32_t enc_width = 0;
  uint32_t enc_height = 0;
  uint32_t capture_fps = 0;
  uint32_t enc_fps = 0;
  uint32_t enc_br = 0;
  uint32_t enc_pkg_br = 0;
  uint32_t cpu_info = 0;
  uint32_t dwUnsent = 0;
  uint32_t hwenc_state = 0;
  uint32_t enc_raw_br = 0;
};

// One decoder of the video report state (oVDSIn).
struct tagVideoDecState {
  uint64_t u64SenderId = 0;
  uint32_t uint32_video_strtype = 0;
  uint32_t uint32_dec_width = 0;
  uint32_t uint32_dec_height = 0;
  uint32_t uint32_video_expect_recv_pkg = 0;
  uint32_t uint32_video_real_recv_pkg = 0;
  uint32_t uint32_video_max_oncelost_pkg_num = 0;
  uint32_t uint32_video_loss_times = 0;
  uint32_t uint32_video_jitter = 0;
  uint32_t uint32_video_freeze_count = 0;
  uint32_t uint32_video_recv_br = 0;
  uint32_t uint32_video_recv_fps = 0;
  uint32_t uint32_video_befdec_br = 0;
  uint32_t uint32_video_befdec_fps = 0;
  uint32_t uint32_video_aftdec_br = 0;
  uint32_t uint32_video_aftdec_fps = 0;
  uint32_t uint32_hwdec_state = 0;
  uint32_t uint32_eva_grade = 0;
  uint32_t uint32_eva_grade_new = 0;
};

// The video report state (pVideoRsIn) the session fills for each hello:
// the interval's video totals, one record per encoder and one per decoder
// (owned: the record frees them).
struct tagVideoReportState {
  tagVideoReportState() = default;
  virtual ~tagVideoReportState() = default;
  tagVideoReportState(const tagVideoReportState&) = delete;
  tagVideoReportState& operator=(const tagVideoReportState&) = delete;

  // `count` zeroed encoder (decoder) records in place of the ones held.
  void SetEncCount(uint32_t count);
  void SetDecCount(uint32_t count);

  uint32_t uint32_video_total_br = 0;
  uint32_t uint32_video_total_expect_recv_pkg = 0;
  uint32_t uint32_video_total_real_recv_pkg = 0;
  uint32_t dwValue4 = 0;
  uint32_t uint32_video_delay = 0;
  uint32_t uint32_video_flow = 0;
  uint32_t uint32_jitter = 0;
  uint32_t uint32_up_lost = 0;
  std::unique_ptr<tagVideoEncState[]> pEncStates;
  uint32_t dwEncCount = 0;
  std::unique_ptr<tagVideoDecState[]> pDecStates;
  uint32_t dwDecCount = 0;
};

// A member as DecodeRoomFields reads it from an AccountInfo: the tiny id
// and the member's two state bytes.
struct tagRoomFields {
  uint64_t u64Value = 0;
  uint8_t cSecond = 0;
  uint8_t cThird = 0;
};


// Each answers 1, or 0 for a null message (or a nested coder that failed).
int CodeAudioReportState(const tagAudioReportState& in, corvane::im::groupvideo::access::AudioReportState* msg);
int CodeChannelInfo(const tagAudioChannelInfo& in, corvane::im::groupvideo::access::ChannelInfo* msg);
int CodeVideoReportState(const tagVideoReportState& in, corvane::im::groupvideo::access::VideoReportState* msg);
int CodeVideoEncState(const tagVideoEncState& in, corvane::im::groupvideo::access::VideoEncState* msg);
int CodeVideoDecState(const tagVideoDecState& in, corvane::im::groupvideo::access::VideoDecState* msg);
inline int CheckReportPart() { return 1; }

// The two receive quality grades of `count` streams averaged over the
// streams that have one: each sum divided by its count of non-zero grades
// (both left undivided when no first grade is set), then held to 5 .. 50,
// and `*available` set to 1. All grades 0: the outputs are 0 and
// `*available` is left as it was.
void AVGAverageRecvQuality(uint32_t count, const uint32_t* first, const uint32_t* second, uint32_t* available,
                           uint32_t* firstAverage, uint32_t* secondAverage);

// 0 when the tiny id (field 1) or the state byte (field 2) is missing (the
// tiny id is copied when only the state byte is); field 3 is optional.
int DecodeRoomFields(const corvane::im::groupvideo::access::AccountInfo& msg, tagRoomFields* out);

// Device network types 0 to 13 to the room protocol's network classes.
uint32_t AVGConvertNetType(uint32_t type);

class CAVGSession;
struct tagAVGSessionParam;

class IAVGSDK {
 public:
  virtual int CreateSession(const tagAVGSessionParam* param, CAVGSession** out) = 0;

 protected:
  virtual ~IAVGSDK() = default;
};

// The process's kit object: made once with `new` and never destroyed, as
// room threads that are never joined may still add and remove objects
// while the process's statics go away.
class CAVGSDK : public IAVGSDK {
 public:
  static CAVGSDK* GetInstance();

  // A new session with one reference for the caller; 0 for a null out.
  // (Defined with the session.)
  int CreateSession(const tagAVGSessionParam* param, CAVGSession** out) override;
  // Keeps `object` referenced until RemoveObject (adding it again keeps
  // one reference).
  void AddObject(CRefCountSafe* object);
  void RemoveObject(CRefCountSafe* object);
  size_t ObjectCount();

 private:
  CAVGSDK() = default;
  ~CAVGSDK() override = default;

  std::mutex m_lock;
  std::map<CRefCountSafe*, CRefCountSafe*> m_objects;
};
