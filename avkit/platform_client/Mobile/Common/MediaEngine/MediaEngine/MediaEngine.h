// CMultiMediaEngine: the one object through which the room side of the AV
// kit drives media. It owns the audio engine instance and its interfaces,
// the video encode session and one video receive session per remote user
// index. Outgoing audio leaves through the audio network sink to the
// owner's IMediaEngineSink; incoming packets from the room transport enter
// through ReceiveNetData, which routes audio to the audio engine and video
// to the receive session of the sending user. Device control, processing
// switches, audio data taps and statistics are forwarded to the audio
// engine.
//
// Created by CreateMultiMediaEngine with one reference; the owner then sets
// its sink and its own user id. Operations come from the room's task
// thread; ReceiveNetData (transport) and SendFrameToEnc (capture) may run on
// other threads: the receive sessions are kept under the session lock and
// shared with the packet in flight, the encode side under the encode lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/XPlatform/xputil/xpstring.h"
#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/IntervalStat.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/EngineStat.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineSink.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoSessionSink.h"

class CKAVOInstance;
class CSpeechEngine;
class CSpeakerControl;
class CMicControl;
class CKAVOiOSAudioRoute;
class CKAVOAECMAEC;
class CNetWorkSinkImp;
class CSpeechNotifyImp;
class CVideoSession;
class CVideoEncSession;
class VidConvertProc;
struct tagVideoQosParam;
struct tagVidEncCmd;

// The arguments of an encoder create or reset command.
struct tagVidEncArg {
  uint32_t uCodecType = 0;
  uint32_t uWidth = 0;
  uint32_t uHeight = 0;
  uint32_t uFps = 0;
  uint32_t uBitrate = 0;  // kbit/s
  uint32_t uGopDuration = 0;
  uint32_t uGopType = 0;  // the encoder's temporal mode
  uint32_t uMaxQp = 0;
  uint32_t uMinQp = 0;
  uint32_t uEncMode = 0;  // not put into the command
  uint32_t uHardware = 0;
  uint32_t uRcVbvRate = 0;
  uint32_t uFecOutBand = 0;
};

// The arguments of the FEC command: GOP duration, packet size limits and
// the nine FEC values (key, reference, predicted percentages; their
// minimum parity packets; their minimum slice bytes).
struct tagVidFecArg {
  uint32_t uGopDuration = 0;
  uint32_t uPkgSize[3] = {0, 0, 0};
  uint32_t uFec[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// The device ability the room's request and its audio and video limits are
// filled from: the device part of the quality record (the running device's
// row of the capability table), the machine name and the audio engine's
// capability blob.
struct tagMediaDeviceAbility {
  uint32_t uiCpuCount = 0;
  uint32_t uiCpuMhz = 0;
  std::string strMachine;
  // The audio engine's codec capability blob (empty without one).
  std::vector<uint8_t> audioCaps;
};

// The audio encoder and processing settings the room's audio logic hands
// to SetAudParam: the fields of the 71-byte audio record in its order (the
// byte offsets are noted), compared field by field, so every byte of the
// record counts. The structure keeps its natural alignment rather than
// the record's packing: nothing reads it as bytes, and packed words at
// offsets 46 to 62 could not be bound by reference. The first FEC
// argument is the in-band FEC percentage, the second and third the
// redundancy code's data and parity packet counts; arguments 4 and 5 are
// values the speech engine takes as they come. The DSP word carries the
// gain dynamics (bits 31-24), the voice-activity kind (bits 23-16) and the
// maximum volume x 1000 (bits 15-0), 0 leaving the DSP settings alone; the
// jitter values are the maximum-delay lower bound, upper bound and
// percent and the minimum-delay base. The last five bytes travel with the
// record and are not applied.
struct AudioParam {
  uint32_t uiSampleRate = 8000;     // offset 0
  uint32_t uiCodecType = 4102;      // 4
  uint32_t uiChannels = 1;          // 8
  uint32_t uiBitRate = 15000;       // 12
  uint32_t uiPacketMs = 20;         // 16
  uint32_t uiFecArg1 = 0;           // 20
  uint32_t uiFecArg2 = 0;           // 24
  uint32_t uiFecArg3 = 0;           // 28
  uint32_t uiArg4 = 0;              // 32
  uint32_t uiArg5 = 0;              // 36
  uint8_t bAEC = 0;                 // 40
  uint8_t bAGC = 0;                 // 41
  uint8_t bNS = 1;                  // 42
  uint8_t bDTX = 0;                 // 43
  uint8_t bVAD = 1;                 // 44
  uint8_t bFB = 1;                  // 45
  uint32_t uiDspWord = 0;           // 46
  uint32_t uiJitterMaxLower = 0;    // 50
  uint32_t uiJitterMaxUpper = 0;    // 54
  uint32_t uiJitterMaxPercent = 0;  // 58
  uint32_t uiJitterMinDelay = 0;    // 62
  uint8_t reserved[5] = {0, 0, 0, 0, 0};  // 66

  bool operator==(const AudioParam&) const = default;
};

// Stream types.
enum enMEStream : int32_t {
  enMEStream_None = 0,
  enMEStream_VideoEnc = 1,  // GVStream_VideoEnc
  enMEStream_VideoDec = 2,  // GVStream_VideoDec
  enMEStream_AudioEnc = 3,  // GVStream_AudioEnc
  enMEStream_AudioDec = 4,  // GVStream_AudioDec
  enMEStream_Count = 5,
};

// The audio devices a stream start names.
struct tagAudioDeviceArg {
  uint32_t nRecDevId = 0;
  xp::strutf16 strRecDevId;
  uint32_t nPlayDevId = 0;
  xp::strutf16 strPlayDevId;
};

// One entry of the per-user decode table.
struct tagUserDecodeParam {
  uint64_t uUin;
  uint32_t uValue;
  uint8_t bFlag;
};

// The quality record's device part, the two configuration blobs of the
// speech engine, the video ability table (VideoAbility.h) and the client
// strings: vendor, system name (twice), machine name and system version.
struct tagQualityStat {
  uint32_t uiCpuMHz;
  uint32_t uiCpuCores;
  uint32_t uiCpuFlag;
  uint8_t* pAudioCaps;
  int32_t nAudioCapsLen;
  uint8_t* pAudioCapsExt;
  int32_t nAudioCapsExtLen;
  uint32_t stVideoAbility[16][9];
  xp::strutf16 strVendor;
  xp::strutf16 strOs;
  xp::strutf16 strOsType;
  xp::strutf16 strMachine;
  xp::strutf16 strOsVersion;
};

// Commands of CallMethod.
inline constexpr int32_t MECmd_SkipFrame = 4;
inline constexpr int32_t MECmd_Probe = 9;
// Kinds of SetOption and GetCurrentDevice.
inline constexpr int32_t MEOption_OptionFlag = 6;
inline constexpr int32_t MEOption_InitAudio = 10;
inline constexpr int32_t MEDevice_Mic = 7;
inline constexpr int32_t MEDevice_Speaker = 8;

class IMultiMediaEngine : public CRefCountSafe {
 public:
  virtual int32_t SetSink(IMediaEngineSink* sink) = 0;
  virtual int32_t SetSelfUin(uint64_t uin) = 0;
  virtual int32_t StartStream(int32_t type, const tagAudioDeviceArg* device) = 0;
  virtual int32_t StopStream(int32_t type) = 0;
  virtual int32_t IsStreamStarted(int32_t type) = 0;
  virtual int32_t SendFrameToEnc(int32_t format, uint8_t* data, int32_t width, int32_t height,
                                 int32_t rotation) = 0;
  virtual int32_t GetDeviceCount(int32_t playback, int32_t* count) = 0;
  virtual int32_t GetDeviceName(int32_t playback, int32_t index, xp::strutf16* name, xp::strutf16* id) = 0;
  virtual int32_t GetDeviceLevel(int32_t playback, int32_t* level) = 0;
  virtual int32_t GetDeviceVolume(int32_t playback, int32_t* volume) = 0;
  virtual int32_t SetDeviceVolume(int32_t playback, int32_t volume) = 0;
  virtual int32_t GetCurrentDevice(int32_t kind, xp::strutf16* id) = 0;
  virtual int32_t SetOption(int32_t kind, int32_t value) = 0;
  virtual int32_t SelectDevice(int32_t playback, int32_t index) = 0;
  virtual int32_t SelectDevice(int32_t playback, const xp::strutf16& id) = 0;
  virtual int32_t GetQualityStat(tagQualityStat* out) = 0;
  virtual int32_t SetAudParam(const AudioParam* param) = 0;
  virtual int32_t ReapplyAudParam() = 0;
  virtual int32_t SetVidParam(const tagVideoQosParam* param) = 0;
  virtual int32_t SetAudCodec(int32_t codec, int32_t sampleRate, int32_t channels, int32_t bitrate) = 0;
  virtual int32_t SetAudFecArg(int32_t a, int32_t b, int32_t c) = 0;
  virtual int32_t SetVidFecArg(const tagVidFecArg* arg) = 0;
  virtual int32_t ReceiveNetData(int32_t index, uint64_t uin, uint32_t arrival, const uint8_t* data,
                                 int32_t length) = 0;
  virtual int32_t SetVidDecHwFlag(int32_t hwDec, long outMode) = 0;
  virtual int32_t SetHwCodecFlag(uint32_t mask) = 0;
  virtual int32_t GetVideoStat(void* out) = 0;
  virtual int32_t GetRecvVideoStat(int32_t index, void* out) = 0;
  virtual int32_t GetEngineStat(void* a, void* b) = 0;
  virtual int32_t CallMethod(int32_t command, unsigned long value) = 0;
  virtual int32_t GetAudioStat(void* out, int32_t refresh) = 0;
  virtual int32_t SetAudioStatInfo(uint32_t a, uint32_t b) = 0;
  virtual int32_t SetEncFitInside(uint8_t on) = 0;
  virtual int32_t EnableOptionBlock() = 0;
  virtual int32_t SetSmoothSend(bool on) = 0;
  virtual int32_t SetEncRateValue(uint32_t value) = 0;
  virtual int32_t ReselectAudioDevice(int32_t playback) = 0;
  virtual int32_t SetEncMode(int32_t mode) = 0;
  virtual int32_t GetAudioAbility(int32_t out[4]) = 0;
  virtual CKAVOInstance* GetAudioEngine() = 0;
  virtual int32_t SetOptionFlag(uint8_t flag) = 0;
  virtual uint8_t GetOptionFlag() = 0;
  virtual int32_t GetAudioQualityHistogram(uint64_t* out) = 0;
  virtual int32_t IsAgcEnabled() = 0;
  virtual int32_t EnableMicAGC(uint32_t on) = 0;
  virtual int32_t EnableNS(uint32_t on) = 0;
  virtual int32_t IsNSEnabled() = 0;
  virtual int32_t EnableAEC(uint32_t on) = 0;
  virtual int32_t IsAECEnabled() = 0;
  virtual int32_t SetOptionValue(uint32_t value) = 0;
  virtual int32_t SetDeviceNameLists(int32_t firstCount, const xp::strutf16* first, int32_t secondCount,
                                     const xp::strutf16* second) = 0;
  virtual int32_t SetUserDecodeParams(const tagUserDecodeParam* entries, int32_t count) = 0;
  virtual int32_t SetAudioRoute(int32_t route) = 0;
  virtual int32_t UpdateUpLinkStat(const void* report) = 0;
  virtual int32_t IsAudioAlert() = 0;
  virtual int32_t SetDecodeOption(uint16_t option) = 0;
  virtual int32_t GetEncStreamStat(void* out, int32_t small) = 0;
  virtual int32_t GetRecvStreamStat(int32_t index, void* out) = 0;
  virtual int32_t GetLossHistograms(void* first, void* second) = 0;
  virtual int32_t AddLossSample(const void* report) = 0;
  virtual int32_t RegistAudioDataCallback(int32_t src, CKAVODataInterface::DataCallback callback,
                                          void* context) = 0;
  virtual int32_t UnregistAudioDataCallback(int32_t src, CKAVODataInterface::DataCallback callback) = 0;
  virtual int32_t UnregistAllAudioDataCallback(int32_t src) = 0;
  virtual int32_t SetAudioDataSource(int32_t src, int32_t on) = 0;
  virtual int32_t GetAudioDataSource(int32_t src) = 0;
  virtual int32_t SetAudioDataFormat(int32_t src, const CKAVODataInterface::audio_param* format) = 0;
  virtual int32_t GetAudioDataFormat(int32_t src, CKAVODataInterface::audio_param* format) = 0;
  virtual int32_t SetAudioDataVolume(int32_t src, CKAVODataInterface::DataCallback callback,
                                     double volume) = 0;
  virtual int32_t GetAudioDataVolume(int32_t src, CKAVODataInterface::DataCallback callback,
                                     float* volume) = 0;
  virtual int32_t EnableLoopback(int32_t on) = 0;
  virtual int32_t AddFrameTime(int32_t key, uint32_t time) = 0;
  virtual int32_t GetVidFluEvaStat(int32_t ignored, void* out) = 0;
  virtual int32_t InitAudEngine() = 0;
  virtual int32_t UnInitAudEngine() = 0;
  virtual int32_t CreateVidEncArg(const tagVidEncArg* arg) = 0;
  virtual int32_t CreateVidSmallEncArg(const tagVidEncArg* arg) = 0;
  // Copies the device ability; false for a null out.
  virtual bool GetDeviceAbility(tagMediaDeviceAbility* out) = 0;
};

class CMultiMediaEngine : public IMultiMediaEngine, public IVideoSessionSink {
 public:
  // The audio engine factory (a mode from the process-wide audio category)
  // and its release; tests put a fake engine in place.
  using AudioEngineCreate = CKAVOInstance* (*)(int32_t category);
  using AudioEngineRelease = void (*)(CKAVOInstance* instance);
  static void SetAudioEngineFactoryForTesting(AudioEngineCreate create, AudioEngineRelease release);

  // The process-wide values set by creation and SetSink.
  static int32_t AudioCategory();
  static IMediaEngineSink* ProcessSink();

  explicit CMultiMediaEngine(const tag_bi_stru16& text);

  int32_t SetSink(IMediaEngineSink* sink) override;
  int32_t SetSelfUin(uint64_t uin) override;
  int32_t StartStream(int32_t type, const tagAudioDeviceArg* device) override;
  int32_t StopStream(int32_t type) override;
  int32_t IsStreamStarted(int32_t type) override;
  int32_t SendFrameToEnc(int32_t format, uint8_t* data, int32_t width, int32_t height,
                         int32_t rotation) override;
  int32_t GetDeviceCount(int32_t playback, int32_t* count) override;
  int32_t GetDeviceName(int32_t playback, int32_t index, xp::strutf16* name, xp::strutf16* id) override;
  int32_t GetDeviceLevel(int32_t playback, int32_t* level) override;
  int32_t GetDeviceVolume(int32_t playback, int32_t* volume) override;
  int32_t SetDeviceVolume(int32_t playback, int32_t volume) override;
  int32_t GetCurrentDevice(int32_t kind, xp::strutf16* id) override;
  int32_t SetOption(int32_t kind, int32_t value) override;
  int32_t SelectDevice(int32_t playback, int32_t index) override;
  int32_t SelectDevice(int32_t playback, const xp::strutf16& id) override;
  int32_t GetQualityStat(tagQualityStat* out) override;
  int32_t SetAudParam(const AudioParam* param) override;
  int32_t ReapplyAudParam() override;
  int32_t SetVidParam(const tagVideoQosParam* param) override;
  int32_t SetAudCodec(int32_t codec, int32_t sampleRate, int32_t channels, int32_t bitrate) override;
  int32_t SetAudFecArg(int32_t a, int32_t b, int32_t c) override;
  int32_t SetVidFecArg(const tagVidFecArg* arg) override;
  int32_t ReceiveNetData(int32_t index, uint64_t uin, uint32_t arrival, const uint8_t* data,
                         int32_t length) override;
  int32_t SetVidDecHwFlag(int32_t hwDec, long outMode) override;
  int32_t SetHwCodecFlag(uint32_t mask) override;
  int32_t GetVideoStat(void* out) override;
  int32_t GetRecvVideoStat(int32_t index, void* out) override;
  int32_t GetEngineStat(void* a, void* b) override;
  int32_t CallMethod(int32_t command, unsigned long value) override;
  int32_t GetAudioStat(void* out, int32_t refresh) override;
  int32_t SetAudioStatInfo(uint32_t a, uint32_t b) override;
  int32_t SetEncFitInside(uint8_t on) override;
  int32_t EnableOptionBlock() override;
  int32_t SetSmoothSend(bool on) override;
  int32_t SetEncRateValue(uint32_t value) override;
  int32_t ReselectAudioDevice(int32_t playback) override;
  int32_t SetEncMode(int32_t mode) override;
  int32_t GetAudioAbility(int32_t out[4]) override;
  CKAVOInstance* GetAudioEngine() override;
  int32_t SetOptionFlag(uint8_t flag) override;
  uint8_t GetOptionFlag() override;
  int32_t GetAudioQualityHistogram(uint64_t* out) override;
  int32_t IsAgcEnabled() override;
  int32_t EnableMicAGC(uint32_t on) override;
  int32_t EnableNS(uint32_t on) override;
  int32_t IsNSEnabled() override;
  int32_t EnableAEC(uint32_t on) override;
  int32_t IsAECEnabled() override;
  int32_t SetOptionValue(uint32_t value) override;
  int32_t SetDeviceNameLists(int32_t firstCount, const xp::strutf16* first, int32_t secondCount,
                             const xp::strutf16* second) override;
  int32_t SetUserDecodeParams(const tagUserDecodeParam* entries, int32_t count) override;
  int32_t SetAudioRoute(int32_t route) override;
  int32_t UpdateUpLinkStat(const void* report) override;
  int32_t IsAudioAlert() override;
  int32_t SetDecodeOption(uint16_t option) override;
  int32_t GetEncStreamStat(void* out, int32_t small) override;
  int32_t GetRecvStreamStat(int32_t index, void* out) override;
  int32_t GetLossHistograms(void* first, void* second) override;
  int32_t AddLossSample(const void* report) override;
  int32_t RegistAudioDataCallback(int32_t src, CKAVODataInterface::DataCallback callback,
                                  void* context) override;
  int32_t UnregistAudioDataCallback(int32_t src, CKAVODataInterface::DataCallback callback) override;
  int32_t UnregistAllAudioDataCallback(int32_t src) override;
  int32_t SetAudioDataSource(int32_t src, int32_t on) override;
  int32_t GetAudioDataSource(int32_t src) override;
  int32_t SetAudioDataFormat(int32_t src, const CKAVODataInterface::audio_param* format) override;
  int32_t GetAudioDataFormat(int32_t src, CKAVODataInterface::audio_param* format) override;
  int32_t SetAudioDataVolume(int32_t src, CKAVODataInterface::DataCallback callback,
                             double volume) override;
  int32_t GetAudioDataVolume(int32_t src, CKAVODataInterface::DataCallback callback,
                             float* volume) override;
  int32_t EnableLoopback(int32_t on) override;
  int32_t AddFrameTime(int32_t key, uint32_t time) override;
  int32_t GetVidFluEvaStat(int32_t ignored, void* out) override;
  int32_t InitAudEngine() override;
  int32_t UnInitAudEngine() override;
  int32_t CreateVidEncArg(const tagVidEncArg* arg) override;
  int32_t CreateVidSmallEncArg(const tagVidEncArg* arg) override;
  bool GetDeviceAbility(tagMediaDeviceAbility* out) override;

  int32_t OnRemoteKeyFrame(int32_t index, uint32_t captureTime) override;
  int32_t OnDecodedKeyFrame(int32_t index, uint32_t value) override;
  int32_t OnKeyFrameNeeded(int32_t gopIndex, uint32_t value) override;

  // The audio engine's log lines, written as "AudioEngineLog %s".
  static void MultiSpeechEngineLog(const char* line);

  // What the engine holds, for its callers' tests.
  uint64_t SelfUin() const { return m_uSelfUin; }
  IMediaEngineSink* Sink() const { return m_pSink.load(); }
  size_t SessionCount();
  std::shared_ptr<CVideoSession> SessionOf(int32_t index);
  uint8_t EncFitInside() const { return m_uEncFitInside; }
  uint8_t OptionBlock() const { return m_uOptionBlock.load(); }
  uint8_t SmoothSend() const { return m_uSmoothSend; }
  uint32_t EncRateValue() const { return m_uEncRateValue; }
  uint32_t SkipFrame() const { return m_uSkipFrame.load(); }
  CNetWorkSinkImp* NetworkSink() const { return m_pNetSink.get(); }
  CVideoEncSession* EncSession() const { return m_pVideoEncSess.get(); }
  uint8_t HwDecFlag() const { return m_uHwDecAllowed.load(); }
  uint8_t HwEncFlag() const { return m_uHwEnc.load(); }
  uint32_t VidQosValue() const { return m_uVidQosValue; }

  // The other encoder commands (create, reset and close of either stream);
  // 0 when the video encode stream is not started or, for the closes, when
  // there is no encode session.
  int32_t ReSetVidEncArg(const tagVidEncArg* arg);
  int32_t ReSetVidSmallEncArg(const tagVidEncArg* arg);
  int32_t CloseVidEnc();
  int32_t CloseVidSmallEnc();
  // Applies the audio record to the speech engine and its feature
  // interfaces unless it equals the cached record and no re-apply was
  // forced; the record becomes the cache. 0 without speech engine or
  // record.
  int32_t InternalSetAudParam(const AudioParam* param);
  // The audio record last applied, false when there is none.
  bool CachedAudParam(AudioParam* out) const;
  const tag_bi_stru16& Text() const { return m_text; }

 protected:
  ~CMultiMediaEngine() override;

 private:
  // Creates the audio engine instance when missing (0 on failure), then
  // asks it for the named interface (*out stays null without it); 1.
  int32_t GetEngineInterface(const char* name, void** out);
  void FetchEngineBlobs();
  void FreeEngineBlobs();
  CKAVODataInterface* DataObserver();
  // Fills the quality record's video ability table and client strings
  // from the capabilities of this terminal's codecs.
  void DetectAbility();
  bool Started(int32_t type) const;
  // Builds the command record and hands it to the encode session, made
  // first for the create and reset commands.
  int32_t SendEncCommand(uint32_t command, const tagVidEncArg* arg, const tagVidFecArg* fec);
  // Makes and starts the encode session with the cached options (under
  // the encode lock).
  void EnsureEncSessionLocked();
  void ResetVideoCaches();
  void ClearHistograms();
  // Rebuilds the audio record's per-stream list and speech score and feeds
  // the speech histogram (statistics lock held).
  void RefreshAudioStreams(uint32_t recvBitsPerSecond);
  void SetStarted(int32_t type, bool on);

  // Flags.
  uint8_t m_uLoopback = 0;
  uint8_t m_uOptionFlag = 0;
  // Set by ReapplyAudParam and kept for the engine's life: every later
  // audio record is applied even when unchanged.
  uint8_t m_uForceAudParam = 0;

  // Audio engine and its interfaces.
  CKAVOInstance* m_pAudioEngine = nullptr;
  CSpeechEngine* m_pSpeechEngine = nullptr;
  // The speech engine as the transport's receive path reads it.
  std::atomic<CSpeechEngine*> m_pRecvSpeech{nullptr};
  CKAVOiOSAudioRoute* m_pAudioRoute = nullptr;
  CKAVOAECMAEC* m_pAecmAec = nullptr;
  CKAVODataInterface* m_pDataObserver = nullptr;
  CSpeakerControl* m_pSpeakerCtrl = nullptr;
  CMicControl* m_pMicCtrl = nullptr;
  std::unique_ptr<CNetWorkSinkImp> m_pNetSink;
  std::unique_ptr<CSpeechNotifyImp> m_pNotify;
  int32_t m_nInitResult = 0;

  // The audio record last applied (none before the first and after the
  // audio engine was taken down).
  AudioParam m_audParamCache;
  bool m_bAudParamCached = false;

  // Audio devices.
  tagAudioDeviceArg m_argAudio;
  std::vector<xp::strutf16> m_firstNames;
  std::vector<xp::strutf16> m_secondNames;

  std::atomic<uint64_t> m_uSelfUin{0};
  std::atomic<IMediaEngineSink*> m_pSink{nullptr};

  // The five stream flags.
  std::atomic<uint8_t> m_streams[enMEStream_Count] = {};

  // Video encode side, under the encode lock.
  std::mutex m_encLock;
  std::unique_ptr<VidConvertProc> m_pEncConvert;
  std::unique_ptr<CVideoEncSession> m_pVideoEncSess;
  std::atomic<uint8_t> m_uHwDecAllowed{0};
  std::atomic<uint8_t> m_uHwEnc{0};
  // The video parameter caches: each stream's eight words as last sent
  // (codec 1, closed, at the start) and the FEC part (words 16 to 41).
  uint32_t m_bigCache[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  uint32_t m_smallCache[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  uint32_t m_fecCache[26] = {};
  uint32_t m_uVidQosValue = 0;
  std::atomic<uint32_t> m_uSkipFrame{0};

  // Receive sessions by 1-based user index, and the per-user decode table,
  // under the session lock.
  std::mutex m_sessionLock;
  std::map<int32_t, std::shared_ptr<CVideoSession>> m_sessions;
  std::vector<tagUserDecodeParam> m_userDecode;

  // Encoder options applied to every new encode session.
  uint8_t m_uEncFitInside = 0;
  std::atomic<uint8_t> m_uOptionBlock{0};
  uint8_t m_uSmoothSend = 0;
  uint32_t m_uEncRateValue = 150;
  uint32_t m_uOptionValue = 0;
  std::atomic<uint16_t> m_uDecodeOption{0};

  // Statistics: the quality record, the captured-frame and received-audio
  // counters and the two values reported in the audio statistics.
  tagQualityStat m_quality{};
  CIntervalStat m_capturedFrames{1};
  CIntervalStat m_recvAudioBytes{0};
  uint32_t m_uAudioStatA = 0;
  uint32_t m_uAudioStatB = 0;
  // The fluency map (its own lock) and the time of the last GetVideoStat.
  CVideoFluencyMap m_fluency;
  uint32_t m_uVideoStatTime = 0;
  bool m_bVideoStatTimed = false;
  // Under the statistics lock: histograms, up-link means, thresholds and
  // the audio record last built.
  std::mutex m_statLock;
  CValueHistogram m_speechHist;
  CValueHistogram m_lossHist[2];
  uint32_t m_uUpLoss = 0;
  uint32_t m_uUpDelay = 0;
  tagAlertThresholds m_thresholds;
  tagAudioStat m_audioStat;

  tag_bi_stru16 m_text;
};

// Writes the 108-byte encoder command record of `command` from the create
// or reset arguments and the FEC arguments (either may be null).
void BuildVidEncCmd(uint32_t command, const tagVidEncArg* arg, const tagVidFecArg* fec, tagVidEncCmd* out);

// Creates the engine with one reference into *out and stores the audio
// category process-wide; 1, or 0 for a null out.
int32_t CreateMultiMediaEngine(const tag_bi_stru16& text, IMultiMediaEngine** out, int32_t audioCategory);
