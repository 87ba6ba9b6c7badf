// CAVGVideoLogic: the room's video logic as the room layer calls it, with
// the encoder settings (tagVideoQosParam) and the flow-control parameter
// record (tagAudioQosParam) it keeps.
//
// It owns the camera picture's QoS strategy (made by Create), which writes
// the video limits into room requests and turns QoS pushes and hello ends
// into encoder settings; the logic keeps the settings last produced. For
// now it sends and renders no video; it keeps the members' view indexes
// (CAVGViewIndexMap) and their video sequence values as the room asks. Created with one reference; used on the room's task
// thread.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGViewIndexMap.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/VideoQosParam.h"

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
};

class CAVGVideoLogic : public CRefCountSafe {
 public:
  CAVGVideoLogic();

  bool Create(IMultiMediaEngine* engine, CRefCount* sessionHolder, IVideoSink* sink);
  void Destroy();

  // The strategy's video limits into `option` (no codec limit list: the
  // engine describes none); false before Create or for a null option.
  bool FillVideoLimit(const tagMediaDeviceAbility* ability, tagAVGAbilityOption* option);
  // The QoS push and the hello values, through the strategy; true when
  // they produced new encoder settings.
  bool OnRecv0x1BScPush(const tagAVGAbilityOption* push);
  bool OnHelloEnd(uint32_t ping, uint32_t upLoss);
  // The encoder settings last produced (the constructor's until then).
  const tagVideoQosParam& encoderSettings() const { return encoderSettings_; }
  IVideoQosStrategy* qosStrategy() const { return qosStrategy_; }
  void FillShareValue(uint32_t* out);

  // 1-based index of the member's view, 0 when none.
  uint32_t GetViewIndex(uint64_t tinyId);
  // The member's index: the one it has, else the first free entry, else a
  // new one at the end.
  uint32_t AddViewIndex(uint64_t tinyId);
  void SetUserVideoSeq(uint64_t tinyId, uint32_t value);
  // The value last set for the member, 0 when none.
  uint32_t GetUserVideoSeq(uint64_t tinyId) const;

  bool IsVideoEncRunning() const { return false; }
  // The smallest size classes: no picture is sent.
  uint32_t GetMainSizeClass() const { return 1; }
  uint32_t GetSubSizeClass() const { return 1; }

  // False for an unknown view or a format kind other than 0 and 3.
  bool OnRecvVideoFrame(uint32_t viewIndex, uint32_t kind, const unsigned char* pixels,
                        uint32_t width, uint32_t height, uint8_t extra);
  int PullMediaPCM(void* a, void* b, void* c, void* d, void* e);

  // The video controls of the protobuf QoS push; the encoder settings are
  // not built from them yet (false: nothing new).
  bool OnRecvVidQosPush(const Sc0x11B_0x11C::tagVideoControl* video);
  // The server's hardware-codec flag; no hardware codec is used yet.
  void OnRecvHwCodecFlag(uint32_t flag);
  // The statistics of the pictures sent and received; nothing is sent or
  // decoded yet, so they stay zero (false).
  bool GetSendVideoStat(tagVideoSendStat* out);
  bool GetRecvVideoStat(tagVideoRecvStat* out);
  bool GetSubVideoStat(tagSubVideoSendStat* send, tagVideoRecvStat* recv);
  // The main view's two averaged receive-quality values (0 without one).
  void GetAvgRecvStat(uint32_t* first, uint32_t* second);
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

 protected:
  ~CAVGVideoLogic() override;

 private:
  IMultiMediaEngine* engine_ = nullptr;
  IVideoSink* sink_ = nullptr;
  CAVGViewIndexMap views_;
  std::map<uint64_t, uint32_t> videoSeqs_;
  tagAudioQosParam flowControl_[2];
  uint32_t encodeAbilityH264_ = 0;
  uint32_t encodeAbilityVP8_ = 0;
  IVideoQosStrategy* qosStrategy_ = nullptr;
  tagVideoQosParam encoderSettings_;
};
