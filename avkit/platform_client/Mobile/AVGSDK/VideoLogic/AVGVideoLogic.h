// CAVGVideoLogic: the room's video coordinator. The session creates it on
// first request and drives it: it starts and stops the engine's send
// (stream 1) and receive (stream 2) video streams, keeps one render unit
// (CRenderUint) per remote user and hands decoded pictures to it, passes
// camera pictures to the engine, and turns the room's flow-control pushes,
// hello ends and local abilities into encoder settings (tagVideoQosParam)
// through its QoS strategy before handing them to the engine.
//
// Control work (streams, the 0x1B push) runs on "sdk_task_default": a
// caller on another thread posts a named record holding a reference on the
// logic, dropped when the logic is gone. Camera pictures go straight to the
// engine; decoded pictures arrive on the engine's decode threads and take
// the render lock only for the lookup, the unit's own lock while its sink
// runs, so removing a render waits for a delivery in progress to end.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xpasyncall.h"

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGViewIndexMap.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoRender.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/VideoQosParam.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoSession.h"

class CAVGSubVideoLogic;
class CWorkTaskHelp;
class ICoreSession;
template <class T>
class CRefObjectProxy;
struct tagVideoReportState;
class IMultiMediaEngine;
class IVideoQosStrategy;
struct tagAVGAbilityOption;
struct tagMediaDeviceAbility;

// The audio QoS record the room server sets, zero until it does: the
// fields of the audio parameter record in its order, except that the
// second and third FEC words stand the other way round.
struct tagAudioQosParam {
  uint32_t uiSampleRate = 0;
  uint32_t uiCodecType = 0;
  uint32_t uiChannels = 0;
  uint32_t uiBitRate = 0;
  uint32_t uiPacketMs = 0;
  uint32_t uiFecWord1 = 0;
  uint32_t uiFecWord2 = 0;
  uint32_t uiFecWord3 = 0;
  uint32_t uiArg4 = 0;
  uint32_t uiArg5 = 0;
  uint8_t bAEC = 0;
  uint8_t bAGC = 0;
  uint8_t bNS = 0;
  uint8_t bDTX = 0;
  uint8_t bVAD = 0;
  uint8_t bFB = 0;
};

// The session's side of the video logic.
class IVideoSink {
 public:
  virtual ~IVideoSink() = default;
  virtual void OnDeviceStart(uint32_t value) = 0;
  virtual void OnSendSubVideoData(const unsigned char* data, uint32_t length) = 0;
};

namespace Sc0x11B_0x11C {
struct tagVideoControl;
}

// The camera picture's send statistics that the room's quality report
// reads.
struct tagVideoSendStat {
  uint32_t uiCaptureFps = 0;
  uint32_t uiBigWidth = 0;
  uint32_t uiBigEncFps = 0;
  uint32_t uiBigBitRate = 0;
  uint32_t uiSmallWidth = 0;
  uint32_t uiSmallEncFps = 0;
  uint32_t uiSmallBitRate = 0;
  uint32_t uiQuality = 0;
  uint32_t uiSendLoss = 0;
};

// One received picture's statistics (the main view's or the screen's).
struct tagVideoRecvStat {
  float fLoss = 0;
  uint32_t uiJitter = 0;
  uint32_t uiBitRate = 0;
  uint32_t uiDecodeBitRate = 0;
  uint32_t uiDecodeFps = 0;
};

// The screen picture's send statistics.
struct tagSubVideoSendStat {
  uint32_t uiBitRate = 0;
  uint32_t uiEncFps = 0;
  // The up-link loss of the last hello (0.01 %).
  uint32_t uiSendLoss = 0;
};

// One user's decode entry: the value is the source type handed to that
// user's render (1 when the user has none).
struct tagAVGUserDecodeParam {
  uint64_t uUin = 0;
  uint32_t uValue = 0;
  uint32_t uSpare[2] = {};
};

// The application's custom codec parameters and the local limits record
// (the same layout). -1 reads "not set".
struct tagCustomVideoCodecParam {
  int32_t dwProto = 0;
  int32_t dwWidth = 0;
  int32_t dwHeight = 0;
  int32_t dwFps = 0;
  int32_t dwBitrate = 0;
  int32_t dwMaxqp = 0;
  int32_t dwMinqp = 0;
  int32_t dwGop = 0;
  int32_t dwClaritySwitch = 0;
  int32_t dwClarityGrade = 0;
  int32_t dwFecswh = 0;
  int32_t dwMaxwidth = 0;
  int32_t dwMaxheight = 0;
  int32_t dwMaxbitrate = 0;
  int32_t dwMinbitrate = 0;
  int32_t dwSmallVideSwh = 0;
  int32_t dwAnchorType = 0;
  bool operator==(const tagCustomVideoCodecParam&) const = default;
};

// The external capture description the application gives.
struct tagExternalCapAbility {
  std::string strDeviceId;
  uint32_t uiWidth = 0;
  uint32_t uiHeight = 0;
  uint32_t uiFps = 0;
};

// One receive channel's figures for the caller's lists: width, bitrate
// and frame rate.
struct tagVideoChannelFigures {
  uint32_t uiWidth = 0;
  uint32_t uiBitRate = 0;
  uint32_t uiFps = 0;
};

// The averages over all receive channels: the engine's receive record
// averaged (its width is not averaged), the two quality values and
// whether any channel gave one.
struct tagVideoAvgRecvStat {
  tagRecvVideoStat avg;
  uint32_t uiQuality[2] = {};
  uint8_t bAvailable = 0;
  uint32_t uiChannels = 0;
};

// A flow-control push's stream block (a view record's values): its common
// fields into words 16-29, 32, 34, 35, 40 and 41 of `out` (the clarity
// words and the common quantisers are left), and its picture words.
void CopyVideoBlockCommon(const uint32_t* block, tagVideoQosParam* out);
tagVideoQosParam::Picture VideoBlockPicture(const uint32_t* block);

// The mode flag of the session behind `holder` (a reference the caller
// holds); false when there is no holder or its session is gone.
bool SessionUsesPBProtocol(CRefObjectProxy<ICoreSession>* holder);

// Where the screen stream's packets go (the room video logic).
class IAVGSubVideoSink {
 public:
  virtual ~IAVGSubVideoSink() = default;
  virtual void OnSendSubVideoData(const unsigned char* data, uint32_t length) = 0;
};

class CAVGVideoLogic : public CRefCountSafe, public CAsynCall, public IAVGSubVideoSink {
 public:
  CAVGVideoLogic();

  // ---- The screen stream (CAVGSubVideoLogic) ----
  // Start and stop run on the work thread (posted from any other).
  void StartSubEncode();
  void StopSubEncode();
  void StartSubDecode();
  void StopSubDecode();
  void EnableSubHDMode(bool on);
  bool SetSubVideoRender(uint64_t tinyId, IAVVideoRender* sink);
  bool SetSubEncodeParam(uint32_t width, uint32_t height, uint32_t fps, uint32_t mode);
  uint32_t GetSubEnable();
  void SetSubEnable(uint32_t word);
  void SetSubLocalPreview(bool on);
  void SetSubUserDecodeParams(const tagAVGUserDecodeParam* entries, uint32_t count);
  // The screen stream's logic (with a reference), null before Create.
  CScopePtr<CAVGSubVideoLogic> SubLogic();
  // Packets of the screen stream to the session's video sink.
  void OnSendSubVideoData(const unsigned char* data, uint32_t length) override;
  void StartSubEncodeBody(CScopePtr<CAVGVideoLogic> self);
  void StopSubEncodeBody(CScopePtr<CAVGVideoLogic> self);
  void StartSubDecodeBody(CScopePtr<CAVGVideoLogic> self);
  void StopSubDecodeBody(CScopePtr<CAVGVideoLogic> self);
  void EnableSubHDModeBody(CScopePtr<CAVGVideoLogic> self, bool on);

  // The session is reached through its holder (which answers nothing once
  // the session is gone): its mode flag, its receive-video flag.
  bool Create(IMultiMediaEngine* engine, CRefObjectProxy<ICoreSession>* sessionHolder,
              IVideoSink* sink);
  void Destroy();
  void ResetState();
  // Replaces the QoS strategy (one reference taken); Create keeps it.
  void SetQosStrategy(IVideoQosStrategy* strategy);

  // ---- Streams ----
  void StartSend() { AsynStartStream(kStreamSend); }
  void StopSend() { AsynStopStream(kStreamSend); }
  bool IsSending();
  // Also set the session's receive-video flag (1, 0).
  void StartRecv();
  void StopRecv();
  bool IsReceiving();
  // Bit 0: send stream 1, bit 1: receive stream 2. Off the work thread the
  // call is posted there.
  static constexpr uint32_t kStreamSend = 1;
  static constexpr uint32_t kStreamRecv = 2;
  void AsynStartStream(uint32_t flags);
  void AsynStopStream(uint32_t flags);

  // ---- Renders and pictures ----
  // With a sink: adds (replaces) the user's render; without: removes it.
  bool SetVideoRender(uint64_t tinyId, IAVVideoRender* sink);
  void ClearVideoRender();
  // A camera picture (colour 9 biplanar, 2 I420; size {width, height}).
  int SendFrameToEnc(uint32_t clrFmt, uint8_t* picture, uint32_t width, uint32_t height,
                     int32_t rotation, uint32_t srcType);
  void SetUserDecodeParams(const tagAVGUserDecodeParam* entries, uint32_t count);
  uint32_t GetCaptureSourceMode() const { return captureSourceMode_; }
  void SetCaptureSourceMode(uint32_t mode) { captureSourceMode_ = mode; }
  void GetLastCaptureSize(uint32_t* width, uint32_t* height);

  // ---- Flow control ----
  // The strategy's video limits into `option`; false before Create or for
  // a null option.
  bool FillVideoLimit(const tagMediaDeviceAbility* ability, tagAVGAbilityOption* option);
  // In capture source mode 5: the option's external-capture part, with one
  // entry {width, height, frame rate} and the device's name (240 x 320 at
  // 15, "external_device" without a description). False otherwise.
  bool FillExternalDeviceAbility(tagAVGAbilityOption* option);
  // The 0x1B push; runs on the work thread (posted with a copy). True when
  // it ran here and produced settings.
  bool OnRecv0x1BScPush(const tagAVGAbilityOption* push);
  bool OnHelloEnd(uint32_t ping, uint32_t upLoss);
  // The flow-control push's views 1 (main), 2 (small), 3 (sub); true when
  // a record reached the engine.
  bool OnRecvVidQosPush(const Sc0x11B_0x11C::tagVideoControl* video);
  // High: 1920 x 1200 at 5 fps, level 1; else 960 x 720 at 10, level 2.
  bool SetCaptureAbility(bool high);
  void SetCPUVideoAbility(uint16_t ability);
  // 0 for none (the old record stays).
  int SetCustomVideoCodecParam(const tagCustomVideoCodecParam* param);
  bool GetCustomVideoCodecParam(tagCustomVideoCodecParam* out);
  // The local limits, made with their defaults on first use.
  const tagCustomVideoCodecParam& GetLocalLimits();
  // With none, clears the description.
  void SetExternalCapAbility(const tagExternalCapAbility* ability);
  // The current main settings (last record handed over for a push).
  const tagVideoQosParam& encoderSettings() const { return encoderSettings_; }
  IVideoQosStrategy* qosStrategy() const { return qosStrategy_; }
  void FillShareValue(uint32_t* out);
  // The screen stream's current settings.
  tagVideoQosParam GetSubQosParam();
  // The engine's two loss histograms (shares), forwarded.
  bool GetLossHistograms(uint8_t* first, uint8_t* second);
  // A picture of the external capture: handed on (I420) only in capture
  // source mode 5 and with a picture and a size.
  int SendExternalFrame(uint8_t* picture, uint32_t width, uint32_t height, int32_t rotation);
  // A flag the application may set; nothing reads it.
  void SetReservedFlag(uint32_t flag) { reservedFlag_ = flag; }

  // The camera's events: a non-zero event is logged and ignored; event 0
  // carries a zero-terminated UTF-16 text at `param1`, logged (as an
  // error when `param0` is 0).
  void OnCaptureEvent(uint32_t event, uint64_t param0, uint64_t param1);

  // The per-user time map. With `current` the monotonic time in ms is
  // answered instead; 0 for a user without one.
  void SetUserTime(uint64_t tinyId, uint64_t time);
  uint64_t GetUserTime(uint64_t tinyId, bool current);
  // Two values set and read as a pair; true when either is not 0.
  void SetValuePair(uint32_t first, uint32_t second);
  bool GetValuePair(uint32_t* first, uint32_t* second);

  // 1-based index of the member's view, 0 when none.
  uint32_t GetViewIndex(uint64_t tinyId);
  // The member's index: the one it has, else the first free entry, else a
  // new one at the end.
  uint32_t AddViewIndex(uint64_t tinyId);
  void RemoveViewIndex(uint64_t tinyId);
  void SetUserVideoSeq(uint64_t tinyId, uint32_t value);
  // The value last set for the member, 0 when none.
  uint32_t GetUserVideoSeq(uint64_t tinyId);

  bool IsVideoEncRunning() { return IsSending(); }
  // The smallest size classes: no picture is sent.
  uint32_t GetMainSizeClass() const { return 1; }
  uint32_t GetSubSizeClass() const { return 1; }

  // A decoded picture of the user at `viewIndex` (format 0 I420, 3
  // biplanar); false when it reached no render.
  bool OnRecvVideoFrame(uint32_t viewIndex, uint32_t kind, const unsigned char* pixels,
                        uint32_t width, uint32_t height, uint8_t extra);
  int PullMediaPCM(void* a, void* b, void* c, void* d, void* e);

  void OnRecvHwCodecFlag(uint32_t flag);
  // The engine's encode statistics with the last up-link loss; `size`
  // (when given) gets the last capture size, width in the low half.
  bool GetSendVideoStat(tagVideoSendStat* out, uint64_t* size = nullptr);
  // The engine's receive record of the user's channel.
  bool GetUserRecvVideoStat(uint64_t tinyId, tagRecvVideoStat* out);
  // The receive averages over the main channels; `channels` (when given)
  // gets each answering channel's figures. False without one.
  bool GetRecvVideoStat(tagVideoRecvStat* out, std::vector<tagVideoChannelFigures>* channels = nullptr);
  bool GetSubVideoStat(tagSubVideoSendStat* send, tagVideoRecvStat* recv);
  // The averages over the receive channels into `stat` (fields without an
  // answering channel keep their values); `wide` and `narrow` get the
  // average frame rates of the channels wider than 319 and the others.
  void GetAvgRecvStat(tagVideoAvgRecvStat* stat, uint32_t* wide, uint32_t* narrow);
  void GetAvgRecvStat(uint32_t* wide, uint32_t* narrow);
  // The room's video report: one decoder entry per main and screen
  // receive channel, the main, small and screen encoder entries, and the
  // totals with the last hello values.
  bool FillVideoReportState(tagVideoReportState* out);
  // A received screen-video packet; no screen picture is decoded yet.
  void RecvSubVideoData(uint64_t sender, uint32_t value, const unsigned char* data, uint32_t length);

  const tagAudioQosParam& flowControl(int which) const { return flowControl_[which & 1]; }

  // The encode abilities (table-row masks) the camera strategy worked out
  // for this device; kept for the encoder.
  void SetEncodeAbility(uint32_t h264Mask, uint32_t vp8Mask) {
    encodeAbilityH264_ = h264Mask;
    encodeAbilityVP8_ = vp8Mask;
  }
  uint32_t encodeAbilityH264() const { return encodeAbilityH264_; }
  uint32_t encodeAbilityVP8() const { return encodeAbilityVP8_; }

  // The posted bodies.
  void AsynStartStreamBody(CScopePtr<CAVGVideoLogic> self, uint32_t flags);
  void AsynStopStreamBody(CScopePtr<CAVGVideoLogic> self, uint32_t flags);
  void AsynHandle0x1BScPush(CScopePtr<CAVGVideoLogic> self,
                            std::shared_ptr<tagAVGAbilityOption> push);

 protected:
  ~CAVGVideoLogic() override;

 private:
  CScopePtr<IMultiMediaEngine> Engine();
  // The QoS strategy with a reference: ResetState may let go of it while
  // a hello end or a push is using it on another thread.
  CScopePtr<IVideoQosStrategy> Strategy();
  bool SendStarted(IMultiMediaEngine* engine);
  // Hands the record to the engine when its send stream runs, marking the
  // time point when a codec is configured.
  bool ApplyRecord(const tagVideoQosParam& record);
  bool Handle0x1BScPush(const tagAVGAbilityOption& push);
  void StopStreamsAndRelease();
  void DestroySubLogic();
  uint32_t UserDecodeValue(uint64_t tinyId);
  // The session's mode flag (false when the session is gone).
  bool SessionModeFlag();
  void SetSessionRecvVideo(uint8_t on);
  // The averaging over `channels` of `engine`; the number that answered.
  // Rates of answering channels wider than 319 (and the others) add up in
  // `wide` (`narrow`) with their counts.
  uint32_t AverageRecvStats(IMultiMediaEngine* engine, const std::map<uint64_t, uint32_t>& channels,
                            tagRecvVideoStat* avg, std::vector<tagVideoChannelFigures>* figures,
                            uint64_t wide[2], uint64_t narrow[2]);

  std::unique_ptr<CWorkTaskHelp> workTask_;
  std::mutex stateLock_;
  IMultiMediaEngine* engine_ = nullptr;
  IVideoSink* sink_ = nullptr;
  CRefObjectProxy<ICoreSession>* session_ = nullptr;
  CAVGViewIndexMap views_;
  std::map<uint64_t, uint32_t> videoSeqs_;
  std::map<uint64_t, uint64_t> userTimes_;
  uint32_t valuePair_[2] = {};
  uint32_t reservedFlag_ = 0;
  tagAudioQosParam flowControl_[2];
  uint32_t encodeAbilityH264_ = 0;
  uint32_t encodeAbilityVP8_ = 0;
  IVideoQosStrategy* qosStrategy_ = nullptr;
  tagVideoQosParam encoderSettings_;

  CRenderTable renders_;
  CAVGSubVideoLogic* subLogic_ = nullptr;
  std::vector<tagAVGUserDecodeParam> decodeParams_;
  uint32_t lastCaptureWidth_ = 0;
  uint32_t lastCaptureHeight_ = 0;
  std::atomic<uint32_t> captureSourceMode_{0};
  uint32_t hwCodecFlag_ = 0;
  bool haveSavedMain_ = false;
  bool haveSavedSmall_ = false;
  tagVideoQosParam::Picture savedMain_;
  tagVideoQosParam::Picture savedSmall_;
  std::unique_ptr<tagCustomVideoCodecParam> customParam_;
  std::unique_ptr<tagCustomVideoCodecParam> localLimits_;
  std::unique_ptr<tagExternalCapAbility> externalCap_;
  uint16_t lastUpLoss_ = 0;
  uint32_t lastHello_ = 0;
};
