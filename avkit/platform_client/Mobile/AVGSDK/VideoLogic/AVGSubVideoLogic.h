// CAVGSubVideoLogic: the room's screen-sharing stream (source type 2)
// beside the camera streams. It runs a media engine of its own, made with
// the process's SDK environment and the session's audio category, whose
// sink it is: the encode stream sends the shared screen in encode mode 2
// with the quantisers fixed at 37 (the engine marks such packets as stream
// type 7), the decode stream shows other users' screens through their
// sub-video renders.
//
// Lives inside the room video logic, which forwards the screen operations
// to it; start and stop of encoding and decoding and the HD mode run on the
// room video logic's work thread, packets arrive on the transport thread
// and pictures from the screen capture (the engine lock covers picture
// hand-over and statistics). Created with one reference.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGViewIndexMap.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoRender.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineSink.h"

class IMultiMediaEngine;
class IVideoQosStrategy;
class tag_bi_stru16;
struct tagSubVideoParam;

class CAVGSubVideoLogic : public IMediaEngineSink, public CRefCountSafe {
 public:
  using EngineFactory = int32_t (*)(const tag_bi_stru16& text, IMultiMediaEngine** out,
                                    int32_t audioCategory);
  // Tests put their own engines in place (null: the real one).
  static void SetEngineFactoryForTesting(EngineFactory factory);
  // The strategy Create makes next (null: a conference strategy); tests
  // script it.
  static void SetStrategyForTesting(IVideoQosStrategy* strategy);

  CAVGSubVideoLogic();

  // IMediaEngineSink
  int32_t SendPacket(const uint8_t* data, int32_t length) override;
  int32_t OnEvent(int32_t reserved, int32_t code, int32_t reserved2, void* param) override;
  int32_t OnDecodedPicture(int32_t index, int32_t format, uint8_t* picture, int32_t width,
                           int32_t height, int32_t rotation) override;
  int32_t GetRenderFormat(int32_t* format, int32_t* width, int32_t* height,
                          int32_t rotation) override;
  int32_t OnVideoLogicNotify(int32_t code, void* param) override;

  // Keeps the session holder and the sink, makes the engine with the
  // session's audio category and the strategy; false without a session or
  // an engine.
  bool Create(CRefObjectProxy<ICoreSession>* sessionHolder, IAVGSubVideoSink* sink);
  // Forgets the sink, stops both streams and releases the engine.
  void DestroyPipeline();

  // Encoding needs a non-zero enable word.
  uint32_t GetEnable() const { return enable_; }
  void SetEnable(uint32_t word) { enable_ = word; }
  void StartEncode();
  void StopEncode();
  void StartDecode();
  void StopDecode();
  bool IsEncoding();
  bool IsDecoding();

  // A screen packet of `tinyId`: the user gets a channel, decoding starts.
  void RecvSubVideoData(uint64_t tinyId, uint32_t seq, const unsigned char* data, uint32_t length);
  // With a sink: the user's screen render (and channel); without: both go.
  bool SetSubVideoRender(uint64_t tinyId, IAVVideoRender* sink);
  uint32_t GetViewIndex(uint64_t tinyId) { return views_.Find(tinyId); }
  void CopyViewMap(std::map<uint64_t, uint32_t>& out) { views_.CopyMap(out); }
  CScopePtr<IMultiMediaEngine> GetEngine();
  bool SetSubEncodeParam(uint32_t width, uint32_t height, uint32_t fps, uint32_t mode);
  // On: 1920 x 1200 at 5 fps, level 1; off: 960 x 720 at 10, level 2.
  bool EnableSubHDMode(bool on);
  // A screen picture from capture: colour 8 biplanar, 2 I420.
  int SendFrameToEnc(uint32_t clrFmt, uint8_t* picture, uint32_t width, uint32_t height,
                     int32_t rotation);
  void SetLocalPreview(bool on) { preview_ = on; }
  void SetUserDecodeParams(const tagAVGUserDecodeParam* entries, uint32_t count);

  void OnRecvVidQosPush(const Sc0x11B_0x11C::tagVideoControl* video);
  void OnRecv0x1BScPush(const tagAVGAbilityOption* push);
  void OnHelloEnd(uint32_t ping, uint32_t upLoss);
  void SetHwCodecFlag(uint32_t flag);
  void SetCPUVideoAbility(uint16_t ability);
  tagVideoQosParam CurrentRecord();

  // ---- Statistics (under the engine lock) ----
  // The screen picture's send figures with the up-link loss of the last
  // hello, when the engine has encode figures; when `recv` is given, the
  // receive figures of the lowest screen channel, when the engine has
  // them. Each record is written only when its figures exist; true when
  // either was.
  bool GetSubVideoStat(tagSubVideoSendStat* send, tagVideoRecvStat* recv);

 protected:
  ~CAVGSubVideoLogic() override;

 private:
  CScopePtr<IMultiMediaEngine> Engine();
  bool SendStarted(IMultiMediaEngine* engine);
  // The record with both common quantiser bounds at 37, to the engine.
  void ApplyFixedQp(IMultiMediaEngine* engine, tagVideoQosParam record);
  bool ApplyEncodeSize(const tagSubVideoParam& size);
  // The session's mode flag (false when the session is gone).
  bool SessionModeFlag();

  std::mutex lock_;
  std::mutex engineLock_;
  IMultiMediaEngine* engine_ = nullptr;
  IAVGSubVideoSink* sink_ = nullptr;
  CRefObjectProxy<ICoreSession>* session_ = nullptr;
  IVideoQosStrategy* strategy_ = nullptr;
  CRenderTable renders_;
  CAVGViewIndexMap views_;
  // Set and read from any thread.
  std::atomic<uint32_t> enable_{0};
  std::vector<tagAVGUserDecodeParam> decodeParams_;
  std::atomic<bool> preview_{false};
  uint32_t hwCodecFlag_ = 0;
  uint32_t lastUpLoss_ = 0;
  tagVideoQosParam current_;
};
