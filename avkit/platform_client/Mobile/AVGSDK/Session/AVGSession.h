// CAVGSession: one room of the AV context. It owns the room logic (always
// behind a CAVGRoomLogicProxy, which hides server redirects), the media
// engine, and the room's audio and video logic, and wires their sinks back
// to itself. Room requests and speaking checks run on the shared
// "sdk_task_default" thread; events for the context are relayed to the
// main thread (each through a tag_ac_CAVGSession..._SafeNotify record that
// holds the session alive until it ran).
//
// Lower objects never hold the session itself: they keep its holder
// (CRefObjectProxy<ICoreSession>), which the destructor empties first.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/IntervalStat.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicProxySinks.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/IAVGSessionSink.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/ICoreSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"

class CAVGRoomLogicProxy;
class CWorkTaskHelp;
class IAVGRoomAcceptCallback;
class IAVGRoomRequestCallback;
struct tagAVGAbilityOption;
struct tagAVGUDTLimits;
struct tagAVGQualityStatisticsRecord;
struct tagAVGRoomQualityParam;
struct tagAudioReportState;

// A sink interface that is also counted, so that its holder can keep
// itself alive across a call.
template <class TInterface>
class CAVGCountedSink : public TInterface, public CRefCountSafe {};

template <class THost>
class CAudioSink : public CAVGHookHolder<THost, CAVGCountedSink<IAudioSink>> {
 public:
  using List = const std::vector<uint64_t>&;
  using CAVGHookHolder<THost, CAVGCountedSink<IAudioSink>>::CAVGHookHolder;
  void Hook_OnDeviceStart(void (THost::*hook)(const char*, int32_t)) { this->SetHook(m_onStart, hook); }
  void Hook_OnDeviceStop(void (THost::*hook)(const char*, int32_t)) { this->SetHook(m_onStop, hook); }
  void Hook_OnUserSwitch(void (THost::*hook)(List, List, List, List)) { this->SetHook(m_onSwitch, hook); }
  void Hook_OnDetectAudioDataIssue(void (THost::*hook)(int32_t)) { this->SetHook(m_onIssue, hook); }
  void OnDeviceStart(const char* deviceId, int32_t retCode) override { this->Fire(m_onStart, deviceId, retCode); }
  void OnDeviceStop(const char* deviceId, int32_t retCode) override { this->Fire(m_onStop, deviceId, retCode); }
  void OnUserSwitch(List a, List b, List c, List d) override { this->Fire(m_onSwitch, a, b, c, d); }
  void OnDetectAudioDataIssue(int32_t kind) override { this->Fire(m_onIssue, kind); }

 private:
  void (THost::*m_onStart)(const char*, int32_t) = nullptr;
  void (THost::*m_onStop)(const char*, int32_t) = nullptr;
  void (THost::*m_onSwitch)(List, List, List, List) = nullptr;
  void (THost::*m_onIssue)(int32_t) = nullptr;
};

template <class THost>
class CVideoSink : public CAVGHookHolder<THost, CAVGCountedSink<IVideoSink>> {
 public:
  using CAVGHookHolder<THost, CAVGCountedSink<IVideoSink>>::CAVGHookHolder;
  void Hook_OnDeviceStart(void (THost::*hook)(uint32_t)) { this->SetHook(m_onStart, hook); }
  void Hook_OnSendSubVideoData(void (THost::*hook)(const unsigned char*, uint32_t)) {
    this->SetHook(m_onSubData, hook);
  }
  void OnDeviceStart(uint32_t value) override { this->Fire(m_onStart, value); }
  void OnSendSubVideoData(const unsigned char* data, uint32_t length) override { this->Fire(m_onSubData, data, length); }

 private:
  void (THost::*m_onStart)(uint32_t) = nullptr;
  void (THost::*m_onSubData)(const unsigned char*, uint32_t) = nullptr;
};

class CAVGSession : public ICoreSession, public IMediaEngineSink, public CAsynCall {
 public:
  CAVGSession();
  CAVGSession(const CAVGSession&) = delete;
  CAVGSession& operator=(const CAVGSession&) = delete;

  virtual void SetAudioCategory(int32_t category, int32_t flag);
  // Keeps a copy of the limits (null drops it) and hands it to the room.
  virtual int32_t SetUDTLimits(const tagAVGUDTLimits* limits);
  virtual bool Request(uint32_t roomId, const tagAVGServerAddr* servers, uint32_t count, tagAVGAbilityOption* ability,
                       const uint8_t* key, uint32_t keyLength, IAVGRoomRequestCallback* callback, uint32_t lastValue);
  virtual bool Accept(uint32_t roomId, const tagAVGServerAddr* servers, uint32_t count, tagAVGAbilityOption* ability,
                      const uint8_t* key, uint32_t keyLength, IAVGRoomAcceptCallback* callback);
  virtual void InitMediaEngine();
  virtual void Close(uint32_t reason, IAVGRoomQuitCallback* callback);
  virtual bool GetRoomLogic(ICoreRoomLogic** out);
  // Untyped forms of the typed getters below.
  virtual bool GetAudioLogic(void** out);
  virtual bool QueryAudioLogic(void** out);
  virtual bool GetVideoLogic(void** out);
  virtual bool QueryVideoLogic(void** out);
  virtual bool RoomRedirect(uint32_t roomId, const tagAVGServerAddr* servers, uint32_t count,
                            tagAVGAbilityOption* request, const uint8_t* key, uint32_t keyLength);
  virtual uint32_t GetEngineQTVersion();
  virtual void GetSpeechBreakState(uint32_t* first, uint32_t* second);
  virtual uint32_t GetEngineRsFecState();
  virtual void SetUsePBProtocol(uint8_t value);
  uint8_t IsUsePBProtocol() override;
  int32_t GetAudioCategory() override;
  virtual void FillEngineConnectStat();
  virtual void FillEngineAudioQualityRate();
  virtual int32_t Create(IAVGSessionSink* sink);
  // Creating forms make the logic on first use; Query forms only hand out
  // an existing one. Each hands out a reference.
  virtual bool GetCoreAudioLogic(CAVGAudioLogic** out);
  virtual bool QueryCoreAudioLogic(CAVGAudioLogic** out);
  virtual bool GetCoreVideoLogic(CAVGVideoLogic** out);
  virtual bool QueryCoreVideoLogic(CAVGVideoLogic** out);
  bool GetMediaEngine(IMultiMediaEngine** out) override;
  void SetVideoForwarding(uint8_t value) override;

  // ICoreSession's typed getters (for the proxy).
  bool GetAudioLogic(CAVGAudioLogic** out) override { return GetCoreAudioLogic(out); }
  bool GetVideoLogic(CAVGVideoLogic** out) override { return GetCoreVideoLogic(out); }

  // IMediaEngineSink.
  int32_t SendPacket(const uint8_t* data, int32_t length) override;
  int32_t OnEvent(int32_t reserved, int32_t code, int32_t reserved2, void* param) override;
  int32_t OnDecodedPicture(int32_t index, int32_t format, uint8_t* picture, int32_t width, int32_t height,
                           int32_t rotation) override;
  int32_t GetRenderFormat(int32_t* format, int32_t* width, int32_t* height, int32_t rotation) override;
  int32_t OnVideoLogicNotify(int32_t code, void* param) override;

  // Tests put an engine of their own in place of the real one; null
  // restores the real factory.
  using MediaEngineCreate = int32_t (*)(const tag_bi_stru16& dataDir, IMultiMediaEngine** out, int32_t category);
  static void SetMediaEngineFactoryForTesting(MediaEngineCreate create);

  // Completes the option from the local devices; 0 when it could not.
  bool FillAbilityOption(tagAVGAbilityOption* ability);
  void CloseAV();

  // What the holders hand on; the room logic and the tests read them.
  CRefObjectProxy<ICoreSession>* SessionHolder() const { return m_pSessionHolder; }
  IAVGRoomSink* RoomSink() const { return m_pRoomSink; }
  IAudioSink* AudioSink() const { return m_pAudioSink; }
  IVideoSink* VideoSink() const { return m_pVideoSink; }
  CAVGRoomLogicProxy* Proxy() const { return m_pProxy; }
  CXPTaskBase* GetWorkTask() const;
  CIntervalStat& ReceiveCounter() { return m_recvStat; }
  uint8_t VideoForwarding() const { return m_cVideoForwarding; }

  // The steps of one hello's sampling that depend only on what the video
  // logic and the room answered.
  struct tagHelloVideoState {
    bool sending = false;
    uint32_t mainClass = 0;
    uint32_t subClass = 0;
  };
  // Session flags bits 0 and 1 and the two flags words' resolution bits.
  static void FillHelloVideo(const tagHelloVideoState& state, tagHelloSend* hello);
  // The time spent sending each size class (ConnectInfo 15, 17, 19, 20).
  static void AddVideoClassTimes(const tagHelloVideoState& state, tagAVGQualityStatisticsRecord* record);
  static void SampleVideoStat(bool sending, const tagVideoSendStat& send, const tagVideoRecvStat& recv,
                              const tagSubVideoSendStat& subSend, const tagVideoRecvStat& subRecv,
                              tagAVGQualityStatisticsRecord* record);
  // The newer hello's audio report state: the engine's audio figures, one
  // channel record per received stream (owned by the report state), and
  // the mic status (1 while the capture stream runs, else 3).
  static void FillAudioReportState(const tagAudioStat& stat, bool capturing, tagAudioReportState* out);
  // The mean loss weighted by the packet rates, the round trip and the
  // sample count (ConnectInfo 34, 35).
  static void AddConnectionSample(const tagAVGRoomQualityParam& quality, tagAVGQualityStatisticsRecord* record);

  // Room sink hooks.
  void Room_OnStateChanged(ICoreRoomLogic* room, uint32_t oldState, uint32_t newState);
  void Room_OnUserDelete(ICoreRoomLogic* room, bi_array* users);
  void Room_OnUserInfoUpdate(ICoreRoomLogic* room, bi_array* users);
  void Room_OnUserJoin(ICoreRoomLogic* room, bi_array* users);
  void Room_OnUserPosChanged(ICoreRoomLogic* room, bi_array* users);
  void Room_OnUsertVideoStateChanged(ICoreRoomLogic* room, Sc0x4F_0x50::tagDataRecv* states);
  bool Room_OnChangeAbilityOption(ICoreRoomLogic* room, tagAVGAbilityOption* option);
  // Fills the session's part of the hello and takes one sample of the
  // room's quality measures (one hello period, 2000 ms).
  void Room_OnHelloBegin(ICoreRoomLogic* room, tagHelloSend* hello);
  void Room_OnHelloEnd(ICoreRoomLogic* room, uint32_t a, uint32_t b);
  void Room_OnRecv0x1BScPush(ICoreRoomLogic* room, tagAVGAbilityOption* push);
  void Room_OnRecvQosPush(ICoreRoomLogic* room, const Sc0x11B_0x11C::tagAudioControl* audio, const Sc0x11B_0x11C::tagVideoControl* video);
  void Room_OnUserNetStateNotify(ICoreRoomLogic* room, bi_array* states);
  void Room_OnSelfAudioBeSelected(ICoreRoomLogic* room, bool selected);
  void Room_OnRecvOtherScPush(ICoreRoomLogic* room, tagScPushPacketRecv* push);
  void Room_OnRecvStream(ICoreRoomLogic* room, tagStreamPacket* packet);
  void Room_OnServerRefused(ICoreRoomLogic* room, uint16_t subCmd, int32_t code);
  void Room_OnConnectBreakup(ICoreRoomLogic* room);
  void Room_OnServerKickOut(ICoreRoomLogic* room, uint8_t clientType);
  void Room_OnRecvHwCodecFlag(uint32_t flag);
  void Room_OnGroupVideoSecuritySet(ICoreRoomLogic* room, uint8_t value);
  void Room_OnRecvIpRedirectScPush(ICoreRoomLogic* room, const tag_bi_buf* data, uint32_t value, uint32_t reserved);
  void Room_OnIpRedirectStatus(uint32_t error, uint32_t status);
  // Audio, video, enumeration and quit hooks.
  void Audio_OnDeviceStart(const char* deviceId, int32_t retCode);
  void Audio_OnDeviceStop(const char* deviceId, int32_t retCode);
  void Audio_OnUserSwitch(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b,
                          const std::vector<uint64_t>& c, const std::vector<uint64_t>& d);
  void Audio_OnDetectAudioDataIssue(int32_t kind);
  void Video_OnDeviceStart(uint32_t value);
  void Video_OnSendSubVideoData(const unsigned char* data, uint32_t length);
  void OnEnumDeviceCallback();
  void OnCallback(int32_t result, tagCsCmdDataReply* reply, uint32_t roomId);

  // The hops to the session's task thread.
  void AsynRequest(CScopePtr<CAVGSession> self, CScopePtr<tagAVGAbilityOption> ability,
                   CScopePtr<IAVGRoomRequestCallback> callback, uint32_t lastValue);
  void AsynAccept(CScopePtr<CAVGSession> self, CScopePtr<tagAVGAbilityOption> ability,
                  CScopePtr<IAVGRoomAcceptCallback> callback);
  void AsynCheckUserAudio(CScopePtr<CAVGSession> self, uint64_t tinyId);

  // The relays to the main thread (a call off it posts itself there).
  using Self = CScopePtr<CAVGSession>;
  void RoomLogic_OnStateChanged_SafeNotify(Self self, uint32_t oldState, uint32_t newState);
  void RoomLogic_OnUserDelete_SafeNotify(Self self, CScopePtr<bi_array> users);
  void RoomLogic_OnUserInfoUpdate_SafeNotify(Self self, CScopePtr<bi_array> users);
  void RoomLogic_OnUserJoin_SafeNotify(Self self, CScopePtr<bi_array> users);
  void RoomLogic_OnUserPosChanged_SafeNotify(Self self, CScopePtr<bi_array> users);
  void RoomLogic_OnUserVideoStateChanged_SafeNotify(Self self, CScopePtr<Sc0x4F_0x50::tagDataRecv> states);
  void RoomLogic_OnRecvOtherScPush_SafeNotify(Self self, CScopePtr<tagScPushPacketRecv> push);
  void RoomLogic_OnServerRefused_SafeNotify(Self self, uint16_t subCmd, int32_t code);
  void RoomLogic_OnConnectBreakup_SafeNotify(Self self);
  void RoomLogic_OnUserNetStateNotify_SafeNotify(Self self, CScopePtr<bi_array> states);
  void RoomLogic_OnServerKickOut_SafeNotify(Self self, uint8_t clientType);
  void RoomLogic_OnSelfAudioBeSelected_SafeNotify(Self self, bool selected);
  void RoomLogic_OnGroupVideoSecuritySet_SafeNotify(Self self, uint8_t value);
  void RoomLogic_OnRecvIpRedirectScPush_SafeNotify(Self self, tag_bi_buf data, uint32_t value, uint32_t reserved);
  void RoomLogic_OnIpRedirectStatus_SafeNotify(Self self, uint32_t error, uint32_t status);
  void AudioLogic_OnDeviceStart_SafeNotify(Self self, std::string deviceId, int32_t retCode);
  void AudioLogic_OnDeviceStop_SafeNotify(Self self, std::string deviceId, int32_t retCode);
  void AudioLogic_OnUserSwitch_SafeNotify(Self self, std::vector<uint64_t> a, std::vector<uint64_t> b,
                                          std::vector<uint64_t> c, std::vector<uint64_t> d);
  void AudioLogic_OnDetectAudioDataIssue_SafeNotify(Self self, int32_t kind);
  void VideoLogic_OnDeviceStart_SafeNotify(Self self, uint32_t value);

 protected:
  ~CAVGSession() override;

 private:
  IAVGSessionSink* Sink() const { return m_pSessionSink; }
  // The first steps of a request or an accept: a new proxy (kept), then
  // its room logic with a reference; null when any step fails.
  ICoreRoomLogic* OpenRoom(uint32_t roomId, const tagAVGServerAddr* servers, uint32_t count,
                           const tagAVGAbilityOption* ability, const uint8_t* key, uint32_t keyLength);

  std::mutex m_roomLock;
  CAVGRoomLogicProxy* m_pProxy = nullptr;
  IAVGRoomQuitCallback* m_pQuitCallback = nullptr;
  CAVGRoomQuitCallback<CAVGSession>* m_pQuitCallbackHolder;
  CAVGRoomSink<CAVGSession>* m_pRoomSink;
  std::mutex m_audioLock;
  CAVGAudioLogic* m_pAudioLogic = nullptr;
  CAudioSink<CAVGSession>* m_pAudioSink;
  std::mutex m_videoLock;
  CAVGVideoLogic* m_pVideoLogic = nullptr;
  CVideoSink<CAVGSession>* m_pVideoSink;
  CAVGEnumDeviceCallback<CAVGSession>* m_pEnumDeviceCallback;
  CRefObjectProxy<ICoreSession>* m_pSessionHolder;
  std::mutex m_engineLock;
  IMultiMediaEngine* m_pMediaEngine = nullptr;
  IAVGSessionSink* m_pSessionSink = nullptr;
  CWorkTaskHelp* m_pTaskHelp;
  uint8_t m_cUsePBProtocol = 1;
  uint8_t m_cVideoForwarding = 1;
  tagAVGUDTLimits* m_pUDTLimits = nullptr;
  int32_t m_nAudioCategory = 0;
  int32_t m_nAudioCategoryFlag = 0;
  CIntervalStat m_recvStat{0};
  // The reference Close holds until the quit answer.
  std::atomic<bool> m_bQuitHold{false};
};
