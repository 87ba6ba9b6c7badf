// Test help for the audio devices: a fixture that installs a manual clock,
// a machine description and an engine mode and puts the process-wide
// audio state back afterwards; a graph stand-in (CParserNotify) that hands
// out buffers, records what a capture node delivers and feeds a render
// node's pulls from a queue; and bounded real-time waits.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libOSCpp/local_machine_info_iOS.h"
#include "avkit/comp/libSpeechEngine/AudioUnitGeneric.h"
#include "avkit/comp/libSpeechEngine/KavoAudioSession.h"
#include "avkit/comp/libSpeechEngine/KavoDeviceState.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/AppPaths.h"
#include "platform/AudioSession.h"
#include "platform/AudioUnit.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "platform/NotificationCenter.h"

namespace audio_device_test {

inline LocalMachineInfo Machine(int32_t kind, int32_t generation) {
  LocalMachineInfo m;
  m.modelKind = kind;
  m.modelGeneration = generation;
  return m;
}

// Whether a console line holds `part`.
inline int LoggedCount(const plat::ConsoleLog::Capture& log, const std::string& part) {
  int n = 0;
  for (const auto& m : log.messages()) {
    if (m.find(part) != std::string::npos) ++n;
  }
  return n;
}

// Polls `pred` for up to `realMs` of real time.
inline bool WaitUntil(const std::function<bool()>& pred, int realMs = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    machine_ = Machine(kMachineKindPhone, 6);
    SetKavoDeviceMachineInfoForTesting(&machine_);
    KavoRefreshAudioSessionTableForTesting();
  }
  void TearDown() override {
    Reset();
    SetKavoDeviceMachineInfoForTesting(nullptr);
    KavoRefreshAudioSessionTableForTesting();
  }
  void Reset() {
    AudioUnitGenericImpl::sharedInstance().ResetForTesting();
    CKAVODataObserver::DestroyInstance();
    plat::AudioHardware::sharedInstance().resetForTesting();
    plat::AudioSession::sharedInstance().resetForTesting();
    KavoResetDeviceErrorFlagsForTesting();
    SetKavoEngineMode(0);
  }
  void UseMachine(int32_t kind, int32_t generation) {
    machine_ = Machine(kind, generation);
    KavoRefreshAudioSessionTableForTesting();
  }
  void UseMode(int32_t mode) { SetKavoEngineMode(mode); }
  // Makes the process's observer and switches its loopback source on.
  void EnableLoopback() {
    CKAVODataObserver::CreateInstance()->SetDataSrc(eSrcLoopback, 1);
  }
  plat::AudioSession& Session() { return plat::AudioSession::sharedInstance(); }
  AudioUnitGenericImpl& Unit() { return AudioUnitGenericImpl::sharedInstance(); }
  plat::AudioHardware& Hardware() { return plat::AudioHardware::sharedInstance(); }

  std::shared_ptr<plat::ManualClock> manual_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock clock_{manual_};
  plat::ScopedTestHome home_;
  plat::ConsoleLog::Capture log_;
  LocalMachineInfo machine_;
};

// The graph around one device node (or a network node): hands out
// buffers over blocks of `blockBytes`, records what is delivered (a null
// buffer too, as the network source's time tick) and feeds pulls.
class GraphStandIn : public CParserNotify {
 public:
  // One item of the render node's upstream: samples, or a buffer that
  // announces a media type of (rate, channels).
  struct Pull {
    std::vector<int16_t> samples;
    int32_t announceRate = 0;
    int32_t announceChannels = 0;
  };
  struct Delivered {
    std::vector<int16_t> samples;
    uint32_t flags;
    bool typed;
    bool null = false;
    int64_t timestamp = 0;
  };

  explicit GraphStandIn(int32_t blockBytes = 8192) {
    bufs_ = CDatBufAlloc::Create();
    blocks_ = CDatBlkAlloc::Create();
    blocks_->SetBlockSize(blockBytes, 4);
  }
  ~GraphStandIn() {
    bufs_->Release();
    blocks_->Release();
  }

  int32_t Deliver(int32_t, CDatBuf* buffer) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (buffer == nullptr) {
      delivered_.push_back(Delivered{{}, 0, false, true, 0});
      cond_.notify_all();
      return KAVO_OK;
    }
    const auto* s = reinterpret_cast<const int16_t*>(buffer->Payload());
    delivered_.push_back(Delivered{std::vector<int16_t>(s, s + buffer->length / 2), buffer->flags,
                                   buffer->MediaType() != nullptr, false, buffer->timestamp});
    cond_.notify_all();
    return KAVO_OK;
  }
  int32_t GetOutputBuffer(int32_t, CDatBuf** out) override { return Take(out); }
  int32_t GetInputBuffer(int32_t, CDatBuf** out) override { return Take(out); }
  int32_t PullInput(int32_t, CDatBuf* buffer, uint32_t) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pulls_.empty()) return KAVO_NEED_INPUT;
    Pull next = std::move(pulls_.front());
    pulls_.pop_front();
    ++pulled_;
    if (next.announceRate != 0) {
      CParStrmType* type = nullptr;
      CPCMStrmType::Create(&type, next.announceRate, next.announceChannels, 16, kKavoFrameDuration20ms);
      buffer->SetMediaType(type);
      type->Release();
      buffer->flags |= KAVO_BUF_NEW_FORMAT;
      next.samples.assign(16, 9999);  // not to be played
    }
    std::memcpy(buffer->Payload(), next.samples.data(), next.samples.size() * 2);
    buffer->length = static_cast<int32_t>(next.samples.size() * 2);
    return KAVO_OK;
  }
  int32_t SendUpstreamEvent(int32_t, int32_t, intptr_t, intptr_t) override { return KAVO_OK; }
  int32_t SendDownstreamEvent(int32_t, int32_t, intptr_t, intptr_t) override { return KAVO_OK; }
  int32_t GetDownstreamInputType(int32_t, int32_t, CParStrmType**) override { return KAVO_NO_MORE_ITEM; }

  void Queue(Pull pull) {
    std::lock_guard<std::mutex> lock(mutex_);
    pulls_.push_back(std::move(pull));
  }
  int Pulled() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pulled_;
  }
  bool WaitForDelivered(size_t count, int realMs = 5000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cond_.wait_for(lock, std::chrono::milliseconds(realMs), [&] { return delivered_.size() >= count; });
  }
  std::vector<Delivered> DeliveredFrames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return delivered_;
  }

 private:
  int32_t Take(CDatBuf** out) {
    CDatBuf* buf = bufs_->TakeBuf();
    CDatBlk* block = blocks_->TakeBlock();
    if (buf == nullptr || block == nullptr) return KAVO_OUT_OF_MEMORY;
    buf->SetBlock(block);
    block->Release();
    *out = buf;
    return KAVO_OK;
  }

  CDatBufAlloc* bufs_;
  CDatBlkAlloc* blocks_;
  std::mutex mutex_;
  std::condition_variable cond_;
  std::deque<Pull> pulls_;
  int pulled_ = 0;
  std::vector<Delivered> delivered_;
};

}  // namespace audio_device_test
