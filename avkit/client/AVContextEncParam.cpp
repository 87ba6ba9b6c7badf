// The context's encoding parameters: the control configuration's audio,
// video and net sections turned into the records of the audio logic, the
// video logic and the session's reliable-UDP transport.
#include "avkit/client/AVContextImpl.h"

#include "avkit/client/AVTextUtil.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicTypes.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"

namespace corvane::av {

namespace avcontextencparam_detail {

constexpr const char* kSource = "client/av_context_impl";
constexpr const char* kModule = "Client";
constexpr int kLogDetail = 4;

// A key whose value is no integer, or is -1, is not given.
constexpr int kNotGiven = -1;
// The codec profile 6 goes to the video logic as 5.
constexpr int kCodecProfileMapped = 6;
constexpr int kCodecProfileGiven = 5;

// The transport's fixed values, with the delays of switched-off network
// parameters.
constexpr uint32_t kUdtSendq = 2000;
constexpr uint32_t kUdtMinResend = 200;
constexpr uint32_t kUdtMaxResend = 2000;
constexpr uint32_t kUdtRtt = 150;
constexpr uint32_t kUdtReget1 = 500;
constexpr uint32_t kUdtReget2 = 500;
constexpr uint32_t kUdtTimeout = 2500;
constexpr uint32_t kUdtResendCnt = 5;
constexpr uint32_t kUdtTimerResendCnt = 3;
constexpr uint32_t kUdtSwitch = 1;
// These two serve both cases: as the values when the network parameters are off, and as fallbacks
// when they are on but a delay key is not given.
constexpr uint32_t kUdtDefaultRecvq = 2000;
constexpr uint32_t kUdtDefaultTimeline = 1500;

// The section's integer under `key`, or `fallback` when it is not given.
int Given(const AVConfigValue& section, const char* key, int fallback) {
  // The type is tested before the value is read. For "fps", a missing key, a text value and -1 all
  // yield the fallback, while 0 counts as given and is returned.
  const AVConfigValue value = section.Get(key);
  if (value.GetType() != AVConfigValue::kInt || value.GetInt() == kNotGiven) return fallback;
  return value.GetInt();
}

// Reads `key` into `field` when it is given; keeps the field otherwise.
template <class Field>
void ReadInto(const AVConfigValue& section, const char* key, Field* field) {
  // Unlike Given, this needs no fallback: whatever the field held before the call stays, which
  // lets a record keep its own defaults.
  const AVConfigValue value = section.Get(key);
  if (value.GetType() == AVConfigValue::kInt && value.GetInt() != kNotGiven) *field = static_cast<Field>(value.GetInt());
}

// Leaves dwRecvq, dwFlag and dwTimeline alone; ReadUDTParam sets those three from the
// configuration.
void FillFixedUdt(tagAVGUDTLimits* out) {
  out->dwSendq = kUdtSendq;
  out->dwMinResend = kUdtMinResend;
  out->dwMaxResend = kUdtMaxResend;
  out->dwRtt = kUdtRtt;
  out->dwReget1 = kUdtReget1;
  out->dwReget2 = kUdtReget2;
  out->dwTimeout = kUdtTimeout;
  out->dwResendCnt = kUdtResendCnt;
  out->dwTimerResendCnt = kUdtTimerResendCnt;
  out->dwSwitch = kUdtSwitch;
}

}  // namespace avcontextencparam_detail

namespace acep = avcontextencparam_detail;

// The function name is fixed, so lines logged from HandOverEncParams also appear under
// PrepareEncParam. __LINE__ expands where the macro is used and gives the real place.
#define AVCONTEXT_ENC_LOG(level, ...) \
  LogWriter::Print(LogWriter::Instance(), level, acep::kModule, acep::kSource, __LINE__, "PrepareEncParam", __VA_ARGS__)

// Looks the role up first and falls back to the default entry. A role that has audio and video but
// no net section gets all three sections from the default entry.
AVContextImpl::EncSections AVContextImpl::ChooseEncSections(const AVConfigValue& tree, const std::string& role) {
  EncSections sections;
  // With an empty role the sections stay as constructed, and the check below then picks the
  // default entry.
  if (!role.empty()) {
    sections.audio = GetRoleAudioConfig(tree, role);
    sections.video = GetRoleVideoConfig(tree, role);
    sections.net = GetRoleNetConfig(tree, role);
  }
  // A role entry is taken whole or not at all: it is never mixed with the
  // default entry.
  if (sections.audio.GetType() == AVConfigValue::kNone || sections.video.GetType() == AVConfigValue::kNone ||
      sections.net.GetType() == AVConfigValue::kNone) {
    sections.audio = GetDefaultAudioConfig(tree);
    sections.video = GetDefaultVideoConfig(tree);
    sections.net = GetDefaultNetConfig(tree);
  }
  return sections;
}

// Fills a local record and copies it out only at the end, so `out` is untouched when the result is
// false. Keys that are not given keep the defaults of AudioSpeciLimit.
bool AVContextImpl::ReadAudParam(const AVConfigValue& audio, AudioSpeciLimit* out) {
  if (!out || audio.GetType() != AVConfigValue::kMap) return false;
  AudioSpeciLimit param;
  acep::ReadInto(audio, "aec", &param.Aec);
  acep::ReadInto(audio, "agc", &param.Agc);
  acep::ReadInto(audio, "ans", &param.Ans);
  acep::ReadInto(audio, "frame", &param.Duration);
  acep::ReadInto(audio, "silence_detect", &param.Vad);
  acep::ReadInto(audio, "anti_dropout", &param.Fec);
  acep::ReadInto(audio, "sample_rate", &param.Fs);
  acep::ReadInto(audio, "channel", &param.Ch);
  acep::ReadInto(audio, "codec_prof", &param.Codec);
  // Kilobits per second in the configuration, bits per second here.
  acep::ReadInto(audio, "kbps", &param.Bitrate);
  // Runs whether or not "kbps" was given, so the record's default is scaled too. A configured 24
  // becomes 24000.
  param.Bitrate *= 1000u;
  *out = param;
  return true;
}

// Differs from the audio reader: a key that is not given is written as -1 over the record's
// default, so the video logic receives -1 for it. The bit rates are passed on as configured,
// without the scaling used for audio.
bool AVContextImpl::ReadVideoParam(const AVConfigValue& video, tagCustomVideoCodecParam* out) {
  if (!out || video.GetType() != AVConfigValue::kMap) return false;
  tagCustomVideoCodecParam param;
  param.dwClaritySwitch = acep::Given(video, "radoda", acep::kNotGiven);
  param.dwProto = acep::Given(video, "codec_prof", acep::kNotGiven);
  // Only 6 is changed; other profiles, and -1 for a missing one, pass through.
  if (param.dwProto == acep::kCodecProfileMapped) param.dwProto = acep::kCodecProfileGiven;
  param.dwFecswh = acep::Given(video, "anti_dropout", acep::kNotGiven);
  param.dwFps = acep::Given(video, "fps", acep::kNotGiven);
  param.dwMaxqp = acep::Given(video, "maxqp", acep::kNotGiven);
  param.dwMinqp = acep::Given(video, "minqp", acep::kNotGiven);
  param.dwMaxbitrate = acep::Given(video, "maxkbps", acep::kNotGiven);
  param.dwMinbitrate = acep::Given(video, "minkbps", acep::kNotGiven);
  // A single rate is set only when both limits agree: 800 and 800 give 800, while 300 and 800 give
  // -1. If neither is given, both are -1 and so is the result.
  param.dwBitrate = param.dwMaxbitrate == param.dwMinbitrate ? param.dwMaxbitrate : acep::kNotGiven;
  param.dwGop = acep::Given(video, "fqueue_time", acep::kNotGiven);
  param.dwSmallVideSwh = acep::Given(video, "small_video_upload", acep::kNotGiven);
  param.dwAnchorType = acep::Given(video, "live_adapt", acep::kNotGiven);
  param.dwWidth = acep::Given(video, "format_fix_width", acep::kNotGiven);
  param.dwHeight = acep::Given(video, "format_fix_height", acep::kNotGiven);
  param.dwMaxwidth = acep::Given(video, "format_max_width", acep::kNotGiven);
  param.dwMaxheight = acep::Given(video, "format_max_height", acep::kNotGiven);
  // Fixed at 0 and not read from the configuration.
  param.dwClarityGrade = 0;
  *out = param;
  return true;
}

// False, with `out` untouched, for a null `out` or a section that is no map. Otherwise the fixed
// values are filled in first and "rc_anti_dropout" decides how the remaining three fields are set.
bool AVContextImpl::ReadUDTParam(const AVConfigValue& net, tagAVGUDTLimits* out) {
  if (!out || net.GetType() != AVConfigValue::kMap) return false;
  tagAVGUDTLimits param;
  acep::FillFixedUdt(&param);
  const int anti_dropout = acep::Given(net, "rc_anti_dropout", acep::kNotGiven);
  // A missing key, -1 and 0 all mean off; another integer means on. The two delay keys are not
  // even read when off.
  if (anti_dropout == acep::kNotGiven || anti_dropout == 0) {
    // The network parameters are switched off.
    param.dwRecvq = acep::kUdtDefaultRecvq;
    param.dwFlag = 0;
    param.dwTimeline = acep::kUdtDefaultTimeline;
  } else {
    // For example, "rc_anti_dropout" 1 with "rc_max_delay" 3000 and no "rc_init_delay" gives
    // dwRecvq 3000, dwFlag 1 and dwTimeline 1500.
    param.dwRecvq = static_cast<uint32_t>(acep::Given(net, "rc_max_delay", static_cast<int>(acep::kUdtDefaultRecvq)));
    param.dwFlag = 1;
    param.dwTimeline =
        static_cast<uint32_t>(acep::Given(net, "rc_init_delay", static_cast<int>(acep::kUdtDefaultTimeline)));
  }
  *out = param;
  return true;
}

// Reads the configuration afresh on each call, so a changed role or configuration takes effect
// only when this runs again. Without a session nothing is handed over.
void AVContextImpl::PrepareEncParam() {
  AVConfigValue tree;
  control_config_->GetValue(&tree);
  const EncSections sections = ChooseEncSections(tree, av_control_role_);
  if (session_) HandOverEncParams(sections, session_, av_room_multi_ != nullptr);
}

// Hands over the three sections independently: a missing logic or an unusable section skips that
// part and the next one still runs. For audio and video, skipping means the setter is not called
// and the logic keeps what it had.
void AVContextImpl::HandOverEncParams(const EncSections& sections, CAVGSession* session, bool has_room) {
  if (!session) return;
  CAVGAudioLogic* audio_logic = nullptr;
  AudioSpeciLimit audio;
  if (session->QueryCoreAudioLogic(&audio_logic)) {
    if (ReadAudParam(sections.audio, &audio)) {
      // The formatted text is a temporary that lives until the end of this statement, so its
      // c_str() may be used only inside the call.
      AVCONTEXT_ENC_LOG(acep::kLogDetail, "PrepareEncParam %s",
                        AVFormatText("tagAudParam. dwAecFlag:%d, dwAgcFlag:%d, dwAnsFlag:%d, dwVadFlag:%d, "
                                     "dwFecFlag:%d, dwDuration:%d, dwFs:%d, dwCh:%d, dwCodec:%d, dwBitrate:%d.",
                                     static_cast<int>(audio.Aec), static_cast<int>(audio.Agc),
                                     static_cast<int>(audio.Ans), static_cast<int>(audio.Vad),
                                     static_cast<int>(audio.Fec), static_cast<int>(audio.Duration),
                                     static_cast<int>(audio.Fs), static_cast<int>(audio.Ch),
                                     static_cast<int>(audio.Codec), static_cast<int>(audio.Bitrate))
                            .c_str());
      audio_logic->SetAudioSpeciLimit(audio);
    }
    // Balances the successful query, so it must run even when the section could not be read.
    audio_logic->Release();
  }

  CAVGVideoLogic* video_logic = nullptr;
  tagCustomVideoCodecParam video;
  if (session->QueryCoreVideoLogic(&video_logic)) {
    if (ReadVideoParam(sections.video, &video)) {
      AVCONTEXT_ENC_LOG(
          acep::kLogDetail, "PrepareEncParam %s",
          AVFormatText("tagVideoParam. dwRAdodagrade:%d, dwRAdodaswh:%d, dwProto:%d, dwFecswh:%d, dwFps:%d, "
                       "dwMaxqp:%d, dwMinqp:%d, dwMaxbitrate:%d, dwMinbitrate:%d, dwBitrate:%d, dwGop:%d, "
                       "dwSmallVideSwh:%d, dwAnchorType:%d, dwWidth:%d, dwHeight:%d, dwMaxwidth:%d, dwMaxheight:%d.",
                       video.dwClarityGrade, video.dwClaritySwitch, video.dwProto, video.dwFecswh, video.dwFps,
                       video.dwMaxqp, video.dwMinqp, video.dwMaxbitrate, video.dwMinbitrate, video.dwBitrate,
                       video.dwGop, video.dwSmallVideSwh, video.dwAnchorType, video.dwWidth, video.dwHeight,
                       video.dwMaxwidth, video.dwMaxheight)
              .c_str());
      // Receives the address of a local record that ends with this function.
      video_logic->SetCustomVideoCodecParam(&video);
    }
    video_logic->Release();
  }

  // Without a room the session's transport limits stay as they are, so a call made before the room
  // exists does not set them.
  if (!has_room) return;
  tagAVGUDTLimits limits;
  if (!ReadUDTParam(sections.net, &limits)) {
    // An unreadable net section is passed on as null rather than skipped, unlike the audio and
    // video sections.
    session->SetUDTLimits(nullptr);
    return;
  }
  // This choice affects only the log text. The limits are handed over in both cases, and dwSwitch
  // is 1 even when dwFlag is 0.
  if (limits.dwFlag == 0) {
    AVCONTEXT_ENC_LOG(acep::kLogDetail, "PrepareEncParam: net params is closed, set dwSwitch=%d, dwFlag=%d",
                      static_cast<int>(limits.dwSwitch), static_cast<int>(limits.dwFlag));
  } else {
    AVCONTEXT_ENC_LOG(acep::kLogDetail, "PrepareEncParam %s",
                      AVFormatText("tagSpeciUDTParam. dwSwitch:%d, dwRecvq:%d, dwTimelineDelta:%d.",
                                   static_cast<int>(limits.dwSwitch), static_cast<int>(limits.dwRecvq),
                                   static_cast<int>(limits.dwTimeline))
                          .c_str());
  }
  session->SetUDTLimits(&limits);
}

}  // namespace corvane::av
