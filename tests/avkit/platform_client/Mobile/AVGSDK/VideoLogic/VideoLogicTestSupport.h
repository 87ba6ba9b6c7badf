// Test doubles around the room video logic: a media engine that keeps
// what the logic hands it (streams, settings, pictures, statistics asked),
// a QoS strategy whose answers are scripted (1: the record is filled from
// `fill`), and a render sink that records the pictures it is given.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/ICoreSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosStrategy.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/EngineStat.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosTestSupport.h"

namespace videologictest {

// A record whose main stream is configured with `codec`.
inline tagVideoQosParam recordWith(uint32_t codec, uint32_t width = 640) {
  // Only the big picture's codec and width are set here. Everything else, the small picture
  // included, keeps the record's own defaults, so a test that compares another field must set it
  // itself.
  tagVideoQosParam r;
  r.big.uiCodec = codec;
  r.big.uiWidth = width;
  return r;
}

// Recording methods take the mutex and return 1, because the logic may call them on a work thread
// while the test thread reads. The plain stubs return 0 and keep nothing. A test that reads a
// field directly while such calls can still arrive must hold the mutex too.
class FakeEngine : public IMultiMediaEngine {
 public:
  // Only the format and size of a picture are kept. The pixels are dropped unread, so a test may
  // pass a null data pointer.
  struct Frame {
    int32_t format;
    int32_t width;
    int32_t height;
  };

  // The sink is kept as a bare pointer and the fake never calls it. A test that wants engine
  // callbacks calls through this field itself.
  int32_t SetSink(IMediaEngineSink* s) override {
    std::lock_guard<std::mutex> lock(mutex);
    sink = s;
    return 1;
  }
  // Starting a type that already runs is accepted: the count in starts grows while running still
  // holds the type once. Tests can therefore tell a repeated start from a single one.
  int32_t StartStream(int32_t type, const tagAudioDeviceArg*) override {
    std::lock_guard<std::mutex> lock(mutex);
    ++starts[type];
    // A type stays in this set after it is stopped, so membership means that at least one start of
    // it came in on workHelp's thread, not that the latest one did.
    if (workHelp.IsWorkThread()) startsOnWorkThread.insert(type);
    running.insert(type);
    changed.notify_all();
    return 1;
  }
  // A stop without a start is counted as well and still returns 1, since erasing an absent type
  // does nothing. Compare starts with stops to check pairing.
  int32_t StopStream(int32_t type) override {
    std::lock_guard<std::mutex> lock(mutex);
    ++stops[type];
    running.erase(type);
    changed.notify_all();
    return 1;
  }
  int32_t IsStreamStarted(int32_t type) override {
    std::lock_guard<std::mutex> lock(mutex);
    return running.count(type) ? 1 : 0;
  }
  // This does not signal the condition, so a waitFor on frames alone may notice the picture only
  // when something else notifies or when the bound runs out.
  int32_t SendFrameToEnc(int32_t format, uint8_t*, int32_t width, int32_t height, int32_t) override {
    std::lock_guard<std::mutex> lock(mutex);
    frames.push_back({format, width, height});
    return 1;
  }
  // The record is copied, so the caller may reuse or change its own afterwards. The pointer is
  // dereferenced unchecked and must not be null.
  int32_t SetVidParam(const tagVideoQosParam* param) override {
    std::lock_guard<std::mutex> lock(mutex);
    params.push_back(*param);
    changed.notify_all();
    return 1;
  }
  int32_t SetHwCodecFlag(uint32_t mask) override {
    std::lock_guard<std::mutex> lock(mutex);
    hwFlags.push_back(mask);
    return 1;
  }
  // Without a scripted entry for this index the answer is 0 and the output is left alone, which
  // lets a test check how the logic treats a channel that has no statistics.
  int32_t GetRecvVideoStat(int32_t index, void* out) override {
    std::lock_guard<std::mutex> lock(mutex);
    auto found = recvStats.find(index);
    if (found == recvStats.end()) return 0;
    *static_cast<tagRecvVideoStat*>(out) = found->second;
    return 1;
  }
  // The stream statistics words the engine writes (words 3 to 19 of a
  // decoder entry, 0 to 10 of an encoder entry but 8).
  int32_t GetRecvStreamStat(int32_t index, void* out) override {
    std::lock_guard<std::mutex> lock(mutex);
    auto found = recvStreamStats.find(index);
    if (found == recvStreamStats.end()) return 0;
    auto* words = static_cast<uint32_t*>(out);
    // The first three words are the caller's and are not touched, so entries 0 to 2 of the
    // scripted array have no effect. The output must have room for 20 words.
    for (int i = 3; i < 20; ++i) words[i] = found->second[static_cast<size_t>(i)];
    return 1;
  }
  int32_t GetEncStreamStat(void* out, int32_t small) override {
    std::lock_guard<std::mutex> lock(mutex);
    // The lookup uses the value of small exactly as passed. An entry scripted under 1 does not
    // answer a call made with 2.
    auto found = encStreamStats.find(small);
    if (found == encStreamStats.end()) return 0;
    auto* words = static_cast<uint32_t*>(out);
    for (int i = 0; i < 11; ++i)
      if (i != 8) words[i] = found->second[static_cast<size_t>(i)];
    return 1;
  }
  int32_t GetVideoStat(void* out) override {
    std::lock_guard<std::mutex> lock(mutex);
    if (!encStat) return 0;
    *static_cast<tagVideoEncStat*>(out) = *encStat;
    return 1;
  }
  // Each buffer gets a different first byte, so a test sees at once if the two were swapped. A
  // null buffer is skipped, and no lock is needed because no member is touched.
  int32_t GetLossHistograms(void* first, void* second) override {
    if (first) static_cast<uint8_t*>(first)[0] = 61;
    if (second) static_cast<uint8_t*>(second)[0] = 62;
    return 1;
  }
  int32_t EnableOptionBlock() override {
    std::lock_guard<std::mutex> lock(mutex);
    ++optionBlocks;
    return 1;
  }
  // Just the number of entries is kept. The entries themselves are never read, so this shows how
  // many the logic passed, not what they held.
  int32_t SetUserDecodeParams(const tagUserDecodeParam*, int32_t count) override {
    std::lock_guard<std::mutex> lock(mutex);
    decodeParamCounts.push_back(count);
    return 1;
  }
  int32_t SetDecodeOption(uint16_t option) override {
    std::lock_guard<std::mutex> lock(mutex);
    decodeOptions.push_back(option);
    return 1;
  }
  // The untyped pointer is read as a tagLossSample and copied. It must point to one and must not
  // be null.
  int32_t AddLossSample(const void* sample) override {
    std::lock_guard<std::mutex> lock(mutex);
    lossSamples.push_back(*static_cast<const tagLossSample*>(sample));
    return 1;
  }
  // From here to GetDeviceAbility the methods are stubs that answer 0, false or null, except
  // ReceiveNetData and SetEncMode, which record their calls.
  int32_t SetSelfUin(uint64_t) override { return 0; }
  int32_t GetDeviceCount(int32_t, int32_t*) override { return 0; }
  int32_t GetDeviceName(int32_t, int32_t, xp::strutf16*, xp::strutf16*) override { return 0; }
  int32_t GetDeviceLevel(int32_t, int32_t*) override { return 0; }
  int32_t GetDeviceVolume(int32_t, int32_t*) override { return 0; }
  int32_t SetDeviceVolume(int32_t, int32_t) override { return 0; }
  int32_t GetCurrentDevice(int32_t, xp::strutf16*) override { return 0; }
  int32_t SetOption(int32_t, int32_t) override { return 0; }
  int32_t SelectDevice(int32_t, int32_t) override { return 0; }
  int32_t SelectDevice(int32_t, const xp::strutf16&) override { return 0; }
  int32_t GetQualityStat(tagQualityStat*) override { return 0; }
  int32_t SetAudParam(const AudioParam*) override { return 0; }
  int32_t ReapplyAudParam() override { return 0; }
  int32_t SetAudCodec(int32_t, int32_t, int32_t, int32_t) override { return 0; }
  int32_t SetAudFecArg(int32_t, int32_t, int32_t) override { return 0; }
  int32_t SetVidFecArg(const tagVidFecArg*) override { return 0; }
  // The index, the uin and the length are kept, while the third argument and the bytes are
  // dropped. An empty list shows that no packet took the way through this engine.
  int32_t ReceiveNetData(int32_t index, uint64_t uin, uint32_t, const uint8_t*, int32_t length) override {
    std::lock_guard<std::mutex> lock(mutex);
    received.push_back({index, uin, length});
    return 1;
  }
  int32_t SetVidDecHwFlag(int32_t, long) override { return 0; }
  int32_t GetEngineStat(void*, void*) override { return 0; }
  int32_t CallMethod(int32_t, unsigned long) override { return 0; }
  int32_t GetAudioStat(void*, int32_t) override { return 0; }
  int32_t SetAudioStatInfo(uint32_t, uint32_t) override { return 0; }
  int32_t SetEncFitInside(uint8_t) override { return 0; }
  int32_t SetSmoothSend(bool) override { return 0; }
  int32_t SetEncRateValue(uint32_t) override { return 0; }
  int32_t ReselectAudioDevice(int32_t) override { return 0; }
  int32_t SetEncMode(int32_t mode) override {
    std::lock_guard<std::mutex> lock(mutex);
    encModes.push_back(mode);
    return 1;
  }
  int32_t GetAudioAbility(int32_t *) override { return 0; }
  CKAVOInstance* GetAudioEngine() override { return nullptr; }
  int32_t SetOptionFlag(uint8_t) override { return 0; }
  uint8_t GetOptionFlag() override { return 0; }
  int32_t GetAudioQualityHistogram(uint64_t*) override { return 0; }
  int32_t IsAgcEnabled() override { return 0; }
  int32_t EnableMicAGC(uint32_t) override { return 0; }
  int32_t EnableNS(uint32_t) override { return 0; }
  int32_t IsNSEnabled() override { return 0; }
  int32_t EnableAEC(uint32_t) override { return 0; }
  int32_t IsAECEnabled() override { return 0; }
  int32_t SetOptionValue(uint32_t) override { return 0; }
  int32_t SetDeviceNameLists(int32_t, const xp::strutf16*, int32_t, const xp::strutf16*) override { return 0; }
  int32_t SetAudioRoute(int32_t) override { return 0; }
  int32_t UpdateUpLinkStat(const void*) override { return 0; }
  int32_t IsAudioAlert() override { return 0; }
  int32_t RegistAudioDataCallback(int32_t, CKAVODataInterface::DataCallback, void*) override { return 0; }
  int32_t UnregistAudioDataCallback(int32_t, CKAVODataInterface::DataCallback) override { return 0; }
  int32_t UnregistAllAudioDataCallback(int32_t) override { return 0; }
  int32_t SetAudioDataSource(int32_t, int32_t) override { return 0; }
  int32_t GetAudioDataSource(int32_t) override { return 0; }
  int32_t SetAudioDataFormat(int32_t, const CKAVODataInterface::audio_param*) override { return 0; }
  int32_t GetAudioDataFormat(int32_t, CKAVODataInterface::audio_param*) override { return 0; }
  int32_t SetAudioDataVolume(int32_t, CKAVODataInterface::DataCallback, double) override { return 0; }
  int32_t GetAudioDataVolume(int32_t, CKAVODataInterface::DataCallback, float*) override { return 0; }
  int32_t EnableLoopback(int32_t) override { return 0; }
  int32_t AddFrameTime(int32_t, uint32_t) override { return 0; }
  int32_t GetVidFluEvaStat(int32_t, void*) override { return 0; }
  int32_t InitAudEngine() override { return 0; }
  int32_t UnInitAudEngine() override { return 0; }
  int32_t CreateVidEncArg(const tagVidEncArg*) override { return 0; }
  int32_t CreateVidSmallEncArg(const tagVidEncArg*) override { return 0; }
  bool GetDeviceAbility(tagMediaDeviceAbility*) override { return false; }

  // Waits (bounded, for a broken build only) until `done` holds.
  bool waitFor(const std::function<bool()>& done) {
    // The condition runs with the mutex held, so it must read the fields directly. Calling
    // paramCount() or IsStreamStarted() from it would lock the same non-recursive mutex twice.
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), done);
  }
  size_t paramCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return params.size();
  }
  // Puts a stream into the running state as a starting condition for a test. It leaves starts
  // unchanged and wakes no waiter, so later counts show only what the logic did.
  void setRunning(int32_t type) {
    std::lock_guard<std::mutex> lock(mutex);
    running.insert(type);
  }

  std::mutex mutex;
  std::condition_variable changed;
  // StartStream compares the calling thread with this helper's thread. Tests can also run a job on
  // its task to get behind work that was queued earlier.
  CWorkTaskHelp workHelp{kWorkTaskDefault};
  IMediaEngineSink* sink = nullptr;
  std::map<int32_t, int> starts, stops;
  std::set<int32_t> running, startsOnWorkThread;
  std::vector<Frame> frames;
  std::vector<tagVideoQosParam> params;
  std::vector<uint32_t> hwFlags;
  std::map<int32_t, tagRecvVideoStat> recvStats;
  // The array index is the word number in the engine's entry, so a value meant for word 7 goes to
  // position 7 without any shift.
  std::map<int32_t, std::array<uint32_t, 20>> recvStreamStats;
  std::map<int32_t, std::array<uint32_t, 11>> encStreamStats;
  // While this is empty GetVideoStat returns 0 and writes nothing. Assign a value to make the
  // engine answer.
  std::optional<tagVideoEncStat> encStat;
  int optionBlocks = 0;
  std::vector<int32_t> decodeParamCounts;
  std::vector<uint16_t> decodeOptions;
  std::vector<tagLossSample> lossSamples;
  struct Received {
    int32_t index;
    uint64_t uin;
    int32_t length;
  };
  std::vector<Received> received;
  std::vector<int32_t> encModes;
};

// The session's video sink: keeps the screen packets it is handed.
class RecordingVideoSink : public IVideoSink {
 public:
  void OnDeviceStart(uint32_t) override {}
  // The bytes are copied because the pointer is only known to be good during the call. No lock
  // guards the list, so read packets once no other thread can still be sending.
  void OnSendSubVideoData(const unsigned char* data, uint32_t length) override {
    packets.emplace_back(data, data + length);
  }
  std::vector<std::vector<unsigned char>> packets;
};

// Answers as scripted; an answer of 1 copies `fill` into the record.
class ScriptedStrategy : public IVideoQosStrategy {
 public:
  void SetCameraAbility(uint16_t) override {}
  void SetCPUVideoAbility(uint16_t ability) override { cpuAbility = ability; }
  void SetVideoLogic(CRefCountSafe*) override {}
  // The scripted answer is returned without touching the option. A test that needs masks or limits
  // in it has to use the real strategy.
  int FillVideoLimit(const tagAVGVideoCodecLimit*, tagAVGAbilityOption*, CRefCountSafe*) override {
    return answer;
  }
  // The mode is recorded before the answer is given, so modes also holds the calls that were
  // answered with nothing.
  int GetVideoQosParam(tagVideoQosParam* out, bool mode) override {
    modes.push_back(mode);
    return give(out);
  }
  int OnHelloEnd(int32_t ping, int32_t upLoss, tagVideoQosParam* out) override {
    lastHello = {ping, upLoss};
    return give(out);
  }
  int OnRecv0x1BScPush(const tagAVGAbilityOption*, tagVideoQosParam* out) override {
    ++pushes;
    return give(out);
  }
  int UpdateEncodeSize(const tagVideoEncodeSize& size, tagVideoQosParam* out) override {
    sizes.push_back(size);
    return give(out);
  }
  int GetEncodeSize(tagVideoQosParam*) override { return 0; }
  int GetAdjustState(uint32_t*) override { return 0; }

  // With an answer other than 1 the output is left untouched, as the real strategy does when a
  // hello end brings nothing new. The logic under test must not read the record then.
  int give(tagVideoQosParam* out) {
    if (answer == 1) *out = fill;
    return answer;
  }

  // The default answer is 1, so a strategy that no one scripted already hands out the default
  // record. Set 0 to make it stay silent.
  int answer = 1;
  tagVideoQosParam fill;
  uint16_t cpuAbility = 0;
  std::pair<int32_t, int32_t> lastHello{};
  int pushes = 0;
  std::vector<tagVideoEncodeSize> sizes;
  std::vector<bool> modes;
};

class RecordingRender : public IAVVideoRender {
 public:
  struct Picture {
    uint64_t tinyId;
    uint32_t srcType;
    uint32_t length;
    tagAVGRenderFrameDesc desc;
    uint32_t userValue;
  };
  void DoRender(uint64_t tinyId, uint32_t srcType, const unsigned char*, uint32_t length,
                     const tagAVGRenderFrameDesc& desc, int32_t, uint32_t userValue) override {
    // The hook runs before the lock is taken and before the picture is stored. It may therefore
    // call count(), which does not yet include the current picture. Set it before pictures can
    // arrive, since it is read without the lock.
    if (onFrame) onFrame();
    std::lock_guard<std::mutex> lock(mutex);
    pictures.push_back({tinyId, srcType, length, desc, userValue});
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(mutex);
    return pictures.size();
  }
  std::function<void()> onFrame;
  std::mutex mutex;
  std::vector<Picture> pictures;
};

}  // namespace videologictest

namespace videologictest {

// A session with a scripted mode flag and audio category that records the
// receive-video flags it is told.
class RecordingSession : public ICoreSession {
 public:
  uint8_t IsUsePBProtocol() override { return mode; }
  int32_t GetAudioCategory() override { return category; }
  void SetVideoForwarding(uint8_t value) override { forwarding.push_back(value); }
  uint8_t mode = 1;
  int32_t category = 0;
  std::vector<uint8_t> forwarding;
};

// The holder the logics are made with, holding a recording session for the
// life of the test.
struct SessionHolder {
  SessionHolder() { holder->SetRefObject(session.get()); }
  ~SessionHolder() {
    // The reference is cleared before the holder is released, because others may keep the holder
    // alive longer than this object. They then find no session instead of one that is about to be
    // destroyed.
    holder->SetRefObject(nullptr);
    holder->Release();
  }
  // Copying is ruled out because both copies would release the same holder in their destructors.
  SessionHolder(const SessionHolder&) = delete;
  SessionHolder& operator=(const SessionHolder&) = delete;
  videoqostest::Counted<RecordingSession> session;
  // Made with new and given up with Release(), not delete, because the holder counts its
  // references and the logics under test may share it.
  CRefObjectProxy<ICoreSession>* holder = new CRefObjectProxy<ICoreSession>();
};

}  // namespace videologictest
