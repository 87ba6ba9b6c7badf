// The room session's sinks on the context's side: the fan-out sink the
// context creates the session with (CAVGSessionSinkMgr, which hands each
// event to every sink of its list in list order) and the context's and the
// room's own sinks (CAVGSessionSink<THost>, each event to a member function
// its host hooked); CAVGQualityStatisticsReporter<THost> hands the quality
// statistics' finished reports to its host.
//
// Threads: sinks are added and removed on the main thread while the
// session forwards from its own threads. Each event copies the list (with a
// reference per sink) under the lock and forwards outside it, so a sink
// added or removed meanwhile never disturbs a forwarding in progress.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGHookHolder.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/IAVGSessionSink.h"

namespace corvane::av {

class CAVGSessionSinkMgr : public IAVGSessionSink {
 public:
  using List = const std::vector<uint64_t>&;

  ~CAVGSessionSinkMgr() override {
    for (IAVGSessionSink* sink : sinks_) sink->Release();
  }
  // Adding a sink twice keeps it once.
  void AddSink(IAVGSessionSink* sink) {
    if (!sink) return;
    std::lock_guard<std::mutex> lock(lock_);
    if (std::find(sinks_.begin(), sinks_.end(), sink) != sinks_.end()) return;
    sink->AddRef();
    sinks_.push_back(sink);
  }
  // Removes the first entry of `sink`; an absent one changes nothing.
  void RemoveSink(IAVGSessionSink* sink) {
    IAVGSessionSink* removed = nullptr;
    {
      std::lock_guard<std::mutex> lock(lock_);
      auto it = std::find(sinks_.begin(), sinks_.end(), sink);
      if (it == sinks_.end()) return;
      removed = *it;
      sinks_.erase(it);
    }
    removed->Release();
  }
  size_t SinkCount() const {
    std::lock_guard<std::mutex> lock(lock_);
    return sinks_.size();
  }

  void RoomLogic_OnStateChanged(uint32_t oldState, uint32_t newState) override {
    ForEach([&](IAVGSessionSink* s) { s->RoomLogic_OnStateChanged(oldState, newState); });
  }
  void RoomLogic_OnUserDelete(bi_array* users) override {
    ForEach([&](IAVGSessionSink* s) { s->RoomLogic_OnUserDelete(users); });
  }
  void RoomLogic_OnUserInfoUpdate(bi_array* users) override {
    ForEach([&](IAVGSessionSink* s) { s->RoomLogic_OnUserInfoUpdate(users); });
  }
  void RoomLogic_OnUserJoin(bi_array* users) override {
    ForEach([&](IAVGSessionSink* s) { s->RoomLogic_OnUserJoin(users); });
  }
  void RoomLogic_OnUserPosChanged(bi_array* users) override {
    ForEach([&](IAVGSessionSink* s) { s->RoomLogic_OnUserPosChanged(users); });
  }
  void RoomLogic_OnUserVideoStateChanged(Sc0x4F_0x50::tagDataRecv* states) override {
    ForEach([&](IAVGSessionSink* s) { s->RoomLogic_OnUserVideoStateChanged(states); });
  }
  void RoomLogic_OnRecvOtherScPush(uint16_t subCmd, uint8_t channelMark, const uint8_t* body, uint32_t length,
                                   tagScPushDataReply** reply) override {
    ForEach([&](IAVGSessionSink* s) { s->RoomLogic_OnRecvOtherScPush(subCmd, channelMark, body, length, reply); });
  }
  void RoomLogic_OnHelloBegin(uint32_t* clock, uint16_t* processCpu, uint16_t* totalCpu) override {
    ForEach([&](IAVGSessionSink* s) { s->RoomLogic_OnHelloBegin(clock, processCpu, totalCpu); });
  }
  void RoomLogic_OnServerRefused(uint16_t subCmd, int32_t code) override {
    ForEach([&](IAVGSessionSink* s) { s->RoomLogic_OnServerRefused(subCmd, code); });
  }
  void RoomLogic_OnConnectBreakup() override {
    ForEach([&](IAVGSessionSink* s) { s->RoomLogic_OnConnectBreakup(); });
  }
  void RoomLogic_OnServerKickOut(uint8_t clientType) override {
    ForEach([&](IAVGSessionSink* s) { s->RoomLogic_OnServerKickOut(clientType); });
  }
  void RoomLogic_OnSelfAudioBeSelected(bool selected) override {
    ForEach([&](IAVGSessionSink* s) { s->RoomLogic_OnSelfAudioBeSelected(selected); });
  }
  void RoomLogic_OnRecvStream6(uint64_t sender, uint32_t seq, const uint8_t* body, uint32_t length) override {
    ForEach([&](IAVGSessionSink* s) { s->RoomLogic_OnRecvStream6(sender, seq, body, length); });
  }
  void RoomLogic_OnRecvStream9(uint64_t sender, uint32_t seq, const uint8_t* body, uint32_t length) override {
    ForEach([&](IAVGSessionSink* s) { s->RoomLogic_OnRecvStream9(sender, seq, body, length); });
  }
  void RoomLogic_OnUserNetStateNotify(bi_array* states) override {
    ForEach([&](IAVGSessionSink* s) { s->RoomLogic_OnUserNetStateNotify(states); });
  }
  void RoomLogic_OnGroupVideoSecuritySet(uint8_t value) override {
    ForEach([&](IAVGSessionSink* s) { s->RoomLogic_OnGroupVideoSecuritySet(value); });
  }
  // The by-reference arguments below are copied once per sink: a sink
  // that changes its copy does not change what the next one hears.
  void RoomLogic_OnIpRedirect(const tag_bi_buf* addresses, uint32_t value, uint32_t reserved) override {
    ForEach([&](IAVGSessionSink* s) {
      if (!addresses) {
        s->RoomLogic_OnIpRedirect(nullptr, value, reserved);
        return;
      }
      tag_bi_buf copy(*addresses);
      s->RoomLogic_OnIpRedirect(&copy, value, reserved);
    });
  }
  void RoomLogic_OnIpRedirectStatus(uint32_t error, uint32_t status) override {
    ForEach([&](IAVGSessionSink* s) { s->RoomLogic_OnIpRedirectStatus(error, status); });
  }
  void AudioLogic_OnDeviceStart(const char* deviceId, int32_t retCode) override {
    ForEach([&](IAVGSessionSink* s) {
      const std::string copy = deviceId ? deviceId : "";
      s->AudioLogic_OnDeviceStart(deviceId ? copy.c_str() : nullptr, retCode);
    });
  }
  void AudioLogic_OnDeviceStop(const char* deviceId, int32_t retCode) override {
    ForEach([&](IAVGSessionSink* s) {
      const std::string copy = deviceId ? deviceId : "";
      s->AudioLogic_OnDeviceStop(deviceId ? copy.c_str() : nullptr, retCode);
    });
  }
  void AudioLogic_OnUserSwitch(List started, List stopped, List blacklisted, List unblacklisted) override {
    ForEach([&](IAVGSessionSink* s) {
      const std::vector<uint64_t> a(started), b(stopped), c(blacklisted), d(unblacklisted);
      s->AudioLogic_OnUserSwitch(a, b, c, d);
    });
  }
  void AudioLogic_OnDetectAudioDataIssue(int32_t kind) override {
    ForEach([&](IAVGSessionSink* s) { s->AudioLogic_OnDetectAudioDataIssue(kind); });
  }
  void VideoLogic_OnDeviceStart(uint32_t value) override {
    ForEach([&](IAVGSessionSink* s) { s->VideoLogic_OnDeviceStart(value); });
  }
  void RoomLogic_OnRecvQosPush(ICoreRoomLogic* room, const Sc0x11B_0x11C::tagAudioControl* audio,
                               const Sc0x11B_0x11C::tagVideoControl* video) override {
    ForEach([&](IAVGSessionSink* s) { s->RoomLogic_OnRecvQosPush(room, audio, video); });
  }

 private:
  template <class F>
  void ForEach(F&& call) {
    std::vector<IAVGSessionSink*> copy;
    {
      std::lock_guard<std::mutex> lock(lock_);
      copy = sinks_;
      for (IAVGSessionSink* sink : copy) sink->AddRef();
    }
    for (IAVGSessionSink* sink : copy) {
      call(sink);
      sink->Release();
    }
  }

  mutable std::mutex lock_;
  std::vector<IAVGSessionSink*> sinks_;
};

}  // namespace corvane::av

#define AVCLIENT_SINK_HOOK(Name, Params, Args)                                            \
 public:                                                                                  \
  void Hook_##Name(void (THost::*hook) Params) { this->SetHook(m_##Name, hook); }        \
  void Name Params override { this->Fire(m_##Name AVCLIENT_SINK_UNPAREN Args); }          \
                                                                                          \
 private:                                                                                 \
  void (THost::*m_##Name) Params = nullptr;
#define AVCLIENT_SINK_UNPAREN(...) __VA_OPT__(, ) __VA_ARGS__

// One member-function hook per session event; an event whose host or hook
// is unset does nothing. The host clears itself (ClearHost) before it goes,
// so an event in flight finds nobody.
template <class THost>
class CAVGSessionSink : public CAVGHookHolder<THost, IAVGSessionSink> {
 public:
  using List = const std::vector<uint64_t>&;
  using CAVGHookHolder<THost, IAVGSessionSink>::CAVGHookHolder;
  THost* GetHost() const { return this->m_pHost; }

  AVCLIENT_SINK_HOOK(RoomLogic_OnStateChanged, (uint32_t oldState, uint32_t newState), (oldState, newState))
  AVCLIENT_SINK_HOOK(RoomLogic_OnUserDelete, (bi_array * users), (users))
  AVCLIENT_SINK_HOOK(RoomLogic_OnUserInfoUpdate, (bi_array * users), (users))
  AVCLIENT_SINK_HOOK(RoomLogic_OnUserJoin, (bi_array * users), (users))
  AVCLIENT_SINK_HOOK(RoomLogic_OnUserPosChanged, (bi_array * users), (users))
  AVCLIENT_SINK_HOOK(RoomLogic_OnUserVideoStateChanged, (Sc0x4F_0x50::tagDataRecv * states), (states))
  AVCLIENT_SINK_HOOK(RoomLogic_OnRecvOtherScPush,
                     (uint16_t subCmd, uint8_t channelMark, const uint8_t* body, uint32_t length,
                      tagScPushDataReply** reply),
                     (subCmd, channelMark, body, length, reply))
  AVCLIENT_SINK_HOOK(RoomLogic_OnHelloBegin, (uint32_t * clock, uint16_t* processCpu, uint16_t* totalCpu),
                     (clock, processCpu, totalCpu))
  AVCLIENT_SINK_HOOK(RoomLogic_OnServerRefused, (uint16_t subCmd, int32_t code), (subCmd, code))
  AVCLIENT_SINK_HOOK(RoomLogic_OnConnectBreakup, (), ())
  AVCLIENT_SINK_HOOK(RoomLogic_OnServerKickOut, (uint8_t clientType), (clientType))
  AVCLIENT_SINK_HOOK(RoomLogic_OnSelfAudioBeSelected, (bool selected), (selected))
  AVCLIENT_SINK_HOOK(RoomLogic_OnRecvStream6, (uint64_t sender, uint32_t seq, const uint8_t* body, uint32_t length),
                     (sender, seq, body, length))
  AVCLIENT_SINK_HOOK(RoomLogic_OnRecvStream9, (uint64_t sender, uint32_t seq, const uint8_t* body, uint32_t length),
                     (sender, seq, body, length))
  AVCLIENT_SINK_HOOK(RoomLogic_OnUserNetStateNotify, (bi_array * states), (states))
  AVCLIENT_SINK_HOOK(RoomLogic_OnGroupVideoSecuritySet, (uint8_t value), (value))
  AVCLIENT_SINK_HOOK(RoomLogic_OnIpRedirect, (const tag_bi_buf* addresses, uint32_t value, uint32_t reserved),
                     (addresses, value, reserved))
  AVCLIENT_SINK_HOOK(RoomLogic_OnIpRedirectStatus, (uint32_t error, uint32_t status), (error, status))
  AVCLIENT_SINK_HOOK(AudioLogic_OnDeviceStart, (const char* deviceId, int32_t retCode), (deviceId, retCode))
  AVCLIENT_SINK_HOOK(AudioLogic_OnDeviceStop, (const char* deviceId, int32_t retCode), (deviceId, retCode))
  AVCLIENT_SINK_HOOK(AudioLogic_OnUserSwitch, (List started, List stopped, List blacklisted, List unblacklisted),
                     (started, stopped, blacklisted, unblacklisted))
  AVCLIENT_SINK_HOOK(AudioLogic_OnDetectAudioDataIssue, (int32_t kind), (kind))
  AVCLIENT_SINK_HOOK(VideoLogic_OnDeviceStart, (uint32_t value), (value))
  AVCLIENT_SINK_HOOK(RoomLogic_OnRecvQosPush,
                     (ICoreRoomLogic * room, const Sc0x11B_0x11C::tagAudioControl* audio,
                      const Sc0x11B_0x11C::tagVideoControl* video),
                     (room, audio, video))
};

// The quality statistics' report event, handed to the host's hook.
template <class THost>
class CAVGQualityStatisticsReporter : public CAVGHookHolder<THost, IAVGQualityStatisticsReporter> {
 public:
  using CAVGHookHolder<THost, IAVGQualityStatisticsReporter>::CAVGHookHolder;
  AVCLIENT_SINK_HOOK(OnReport, (const unsigned char* data, uint32_t length), (data, length))
};

#undef AVCLIENT_SINK_HOOK
#undef AVCLIENT_SINK_UNPAREN
