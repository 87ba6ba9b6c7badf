// The audio graph's cost per 20 ms frame, beside the codec's. One engine
// pair in voice-chat mode (the media engine's settings: 8000 Hz mono, SILK
// at 15000 bit/s, 20 ms packets) runs headless on hand-driven devices: the
// send side from A's capture device to its network sink, as fast as the
// graph takes the frames; the receive side from B's ReceiveNetPacket to its
// render device, one packet in and one frame out at a time, as a network
// and a device callback would pace them. Each side's figure is the process
// CPU time it took per frame, printed also as a share of one core (a frame
// being 20 ms of audio). The floor, measured in the same run and rounds:
// the graph's encoder and decoder with the graph's settings on the same
// frames (the capture's 16000 Hz converted to 8000 Hz beforehand), alone on
// one thread. Rounds alternate graph and floor so that a load change on the
// machine reaches both; the ratio printed is that of the medians.
//
// Beside it a second floor, the least the graph's rules ask around the
// codec: the same frames through three time-critical threads, each woken
// by the engine's counting semaphore once per packet as the graph's
// capture device, network sink and network source threads are, with the
// two rate conversions the device and codec formats demand (16000 to 8000
// Hz before the encoder, 8000 to 16000 Hz after the decoder) and one queue
// per hand-off; nothing else (no nodes, pools, jitter buffer, mix or
// statistics). The graph's ratio to it is the graph's own cost beside what
// its threads and formats cost at least; its ratio to the codec alone is
// the least the rules allow the graph's figure.
//
//   audio_graph_bench [frames per round (500)] [rounds (7)]
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libKAVO/SpeechEngine.h"
#include "avkit/comp/libKAVO/engine.h"
#include "avkit/comp/libOSCpp/CSysSemaphore.h"
#include "avkit/comp/libOSCpp/CSysThread.h"
#include "avkit/comp/libOSCpp/local_machine_info_iOS.h"
#include "avkit/comp/libSpeechEngine/CNetSrc.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libSpeechEngine/KavoAudioSession.h"
#include "avkit/comp/libSpeechEngine/KavoDeviceState.h"
#include "avkit/comp/libSpeechEngine/PcmFrameConverter.h"
#include "avkit/comp/libSpeechEngine/SILKCodec.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CSafeBufQueue.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/EngineTestDevices.h"

namespace audiographbench {

namespace etd = engine_test_devices;

constexpr int32_t kCaptureRate = 16000;
constexpr int32_t kCodecRate = 8000;
constexpr int32_t kBitRate = 15000;
constexpr double kFrameUs = 20000.0;
constexpr uint32_t kSenderLow = 1001;

double CpuUs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Waits, without spending the CPU it measures, until `done` holds; false
// after `seconds`.
template <class Done>
bool Await(Done done, int seconds = 60) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}

std::vector<int16_t> Voice(int32_t rate, int32_t frames) {
  std::vector<int16_t> s(static_cast<size_t>(rate / 50 * frames));
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    s[i] = static_cast<int16_t>(7000 * std::sin(2 * 3.141592653589793 * 220 * t) +
                                2000 * std::sin(2 * 3.141592653589793 * 1730 * t));
  }
  return s;
}

// A's network sink: keeps every packet for the receive side.
class Collector : public CNetworkSink {
 public:
  int32_t SendAudioPacket(const uint8_t* data, int32_t length, uint32_t) override {
    std::lock_guard<std::mutex> lock(mutex_);
    packets_.emplace_back(data, data + length);
    if (++count_ == awaited_) arrived_.notify_all();
    return 0;
  }
  // Waits, asleep, until `count` packets were sent since the start; false
  // after `seconds`.
  bool AwaitCount(int64_t count, int seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    awaited_ = count;
    return arrived_.wait_for(lock, std::chrono::seconds(seconds), [&] { return count_ >= count; });
  }
  int64_t Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }
  std::vector<std::vector<uint8_t>> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(packets_);
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::vector<uint8_t>> packets_;
  int64_t count_ = 0;
  int64_t awaited_ = -1;
};

CEngine* VoiceChatEngine(uint32_t idLow) {
  CKAVOInstance* instance = KavoCreateInstanceWithMode(nullptr, 0);
  auto* engine = static_cast<CEngine*>(instance);
  void* qt = nullptr;
  engine->QueryInterface("kavo_qt", &qt);
  engine->InitEngine();
  engine->SetUserID(idLow, 0);
  engine->SetAudioFormat(kCodecRate, 1);
  engine->SetBitRate(kBitRate, 0);
  engine->SetCodecType(kAudioCodecSILK, 0);
  engine->SetPacketSpan(20);
  return engine;
}

CDatBuf* Block(const uint8_t* bytes, int32_t length) {
  auto* buf = new CDatBuf();
  buf->AddRef();
  auto* block = new CDatBlk(std::max(length, 1));
  std::memcpy(block->Data(), bytes, static_cast<size_t>(length));
  buf->SetBlock(block);
  buf->length = length;
  return buf;
}

std::unique_ptr<CEncBase> GraphEncoder() {
  std::unique_ptr<CEncBase> enc(CSILKEnc::Create(kCodecRate, 1, kAudioFrameTicks, kAudioCodecSILK, kBitRate, 1));
  enc->SetBitRate(kBitRate);
  enc->SetMaxInternalSampleRate(0);
  enc->SetComplexity(1);
  enc->SetFramesPerPacket(1);
  enc->SetPacketLossPercentage(0);
  enc->SetRedundancy(0, 0, kBitRate);
  return enc;
}

std::unique_ptr<CDecBase> GraphDecoder() {
  return std::unique_ptr<CDecBase>(CSILKDec::Create(kCodecRate, 1, kAudioFrameTicks, kAudioCodecSILK));
}

// A thread of the hand-off floor, at the graph threads' priority.
class FloorThread : public CSysThread {
 public:
  explicit FloorThread(std::function<void()> body) : body_(std::move(body)) {}
  ~FloorThread() override { Join(); }
  void Start() {
    if (Create() == 0) TimeCriticalPriority();
  }

 protected:
  int32_t Run() override {
    body_();
    return 0;
  }

 private:
  std::function<void()> body_;
};

// The hand-off floor (see the top): a capture thread that converts and
// encodes each frame a device hands it, a sink thread that passes each
// packet to the collector, a source thread that moves each received packet
// to where the player's pull decodes and converts it.
class HandoffFloor {
 public:
  explicit HandoffFloor(Collector* collector)
      : collector_(collector), enc_(GraphEncoder()), dec_(GraphDecoder()), capture_([this] { CaptureLoop(); }),
        sink_([this] { SinkLoop(); }), source_([this] { SourceLoop(); }) {
    toCodec_.SetTarget(kCodecRate, 1);
    toDevice_.SetTarget(kCaptureRate, 1);
    capture_.Start();
    sink_.Start();
    source_.Start();
  }
  ~HandoffFloor() {
    stop_.store(true);
    captureSem_.Signal();
    sinkSem_.Signal();
    sourceSem_.Signal();
    capture_.Join();
    sink_.Join();
    source_.Join();
    sinkQueue_.Clear();
    sourceQueue_.Clear();
    for (CDatBuf* packet : arrived_) packet->Release();
  }

  // The device's side: one captured frame, and a signal.
  void PushFrame(std::vector<int16_t> frame) {
    {
      std::lock_guard<std::mutex> lock(deviceMutex_);
      frames_.push_back(std::move(frame));
    }
    captureSem_.Signal();
  }
  // The network's side: one received packet, copied into a block, and a
  // signal.
  void ReceivePacket(const std::vector<uint8_t>& packet) {
    CDatBuf* block = Block(packet.data(), static_cast<int32_t>(packet.size()));
    sourceQueue_.Push(block);
    block->Release();
    queued_.fetch_add(1);
    sourceSem_.Signal();
  }
  int64_t Queued() const { return queued_.load(); }
  int64_t Delivered() const { return delivered_.load(); }
  // The player's side: the oldest packet decoded and converted into one
  // device frame.
  bool PullFrame(std::vector<int16_t>* out) {
    CDatBuf* packet = nullptr;
    {
      std::lock_guard<std::mutex> lock(playMutex_);
      if (arrived_.empty()) return false;
      packet = arrived_.front();
      arrived_.pop_front();
    }
    dec_->SetInput(packet);
    packet->Release();
    DecodeStatus status;
    const int32_t n = dec_->GetFrame(pcm_, sizeof(pcm_), &status);
    if (n > 0) toDevice_.Push(pcm_, n, kCodecRate, 1);
    out->resize(static_cast<size_t>(toDevice_.FrameBytes() / 2));
    return toDevice_.Pop(reinterpret_cast<uint8_t*>(out->data()));
  }

 private:
  void CaptureLoop() {
    std::vector<uint8_t> frame(static_cast<size_t>(toCodec_.FrameBytes()));
    uint8_t packet[1275];
    while (!stop_.load()) {
      if (!captureSem_.Wait(500)) continue;
      for (;;) {
        std::vector<int16_t> captured;
        {
          std::lock_guard<std::mutex> lock(deviceMutex_);
          if (frames_.empty()) break;
          captured = std::move(frames_.front());
          frames_.pop_front();
        }
        toCodec_.Push(reinterpret_cast<const uint8_t*>(captured.data()), static_cast<int32_t>(captured.size() * 2),
                      kCaptureRate, 1);
        while (toCodec_.Pop(frame.data())) {
          CDatBuf* in = Block(frame.data(), static_cast<int32_t>(frame.size()));
          enc_->SetInput(in);
          in->Release();
          const int32_t n = enc_->GetEncoded(packet, sizeof(packet));
          CDatBuf* out = Block(packet, std::max(n, 0));
          sinkQueue_.Push(out);
          out->Release();
          sinkSem_.Signal();
        }
      }
    }
  }
  void SinkLoop() {
    for (;;) {
      sinkSem_.Wait();
      if (stop_.load()) return;
      CDatBuf* block = nullptr;
      while (sinkQueue_.Pop(&block), block != nullptr) {
        collector_->SendAudioPacket(block->Payload(), block->length, 0);
        block->Release();
        block = nullptr;
      }
    }
  }
  void SourceLoop() {
    while (!stop_.load()) {
      if (!sourceSem_.Wait(8000)) continue;
      CDatBuf* block = nullptr;
      sourceQueue_.Pop(&block);
      if (block == nullptr) continue;
      {
        std::lock_guard<std::mutex> lock(playMutex_);
        arrived_.push_back(block);
      }
      delivered_.fetch_add(1);
    }
  }

  Collector* collector_;
  std::unique_ptr<CEncBase> enc_;
  std::unique_ptr<CDecBase> dec_;
  PcmFrameConverter toCodec_;
  PcmFrameConverter toDevice_;
  uint8_t pcm_[640];
  std::mutex deviceMutex_;
  std::deque<std::vector<int16_t>> frames_;
  CSysSemaphore captureSem_, sinkSem_, sourceSem_;
  CSafeBufQueue sinkQueue_{64}, sourceQueue_{64};
  std::mutex playMutex_;
  std::deque<CDatBuf*> arrived_;
  std::atomic<int64_t> queued_{0}, delivered_{0};
  std::atomic<bool> stop_{false};
  FloorThread capture_, sink_, source_;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// The median of the rounds' figures per frame, and their range.
void Line(const char* name, const std::vector<double>& perFrame) {
  const double m = Median(perFrame);
  std::printf("%-22s %9.2f us/frame  %6.2f %% of one core  (rounds %.2f to %.2f)\n", name, m, 100.0 * m / kFrameUs,
              *std::min_element(perFrame.begin(), perFrame.end()), *std::max_element(perFrame.begin(), perFrame.end()));
}

}  // namespace audiographbench

int main(int argc, char** argv) {
  namespace b = audiographbench;
  const long frames = argc > 1 ? std::max(10L, std::atol(argv[1])) : 500L;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  plat::ConsoleLog::setSink([](std::string_view, std::string_view) {});
  std::printf("floor: SILK encode + decode alone on one thread (8000 Hz mono, %d bit/s, 20 ms, the graph's "
              "encoder settings), same frames, measured in this run; beside it the hand-off floor: that codec, the "
              "two rate conversions and three time-critical threads woken by the engine's semaphore once a packet\n",
              b::kBitRate);

  LocalMachineInfo phone;
  phone.modelKind = kMachineKindPhone;
  phone.modelGeneration = 6;
  SetKavoDeviceMachineInfoForTesting(&phone);
  KavoRefreshAudioSessionTableForTesting();
  b::etd::ScopedTestDevices devices;
  b::etd::NextDevices().format = b::etd::TestFormat{b::kCaptureRate, 1};

  CEngine* a = b::VoiceChatEngine(b::kSenderLow);
  CEngine* r = b::VoiceChatEngine(2002);
  b::Collector collector;
  a->SetNetworkSink(&collector);
  a->StartEngine();
  r->StartEngine();
  if (!b::Await([&] { return a->IsEngineReady() && r->IsEngineReady(); }, 10)) {
    std::fprintf(stderr, "error: the engines did not get ready\n");
    return 1;
  }
  const std::vector<int16_t> voice = b::Voice(b::kCaptureRate, static_cast<int32_t>(frames));
  const int32_t captureFrame = b::kCaptureRate / 50;

  // The floor's frames and codec, made once.
  PcmFrameConverter toCodec;
  toCodec.SetTarget(b::kCodecRate, 1);
  std::vector<std::vector<uint8_t>> codecFrames;
  std::vector<uint8_t> frame(static_cast<size_t>(toCodec.FrameBytes()));
  for (long f = 0; f < frames; ++f) {
    toCodec.Push(reinterpret_cast<const uint8_t*>(voice.data() + f * captureFrame), captureFrame * 2, b::kCaptureRate, 1);
    if (toCodec.Pop(frame.data())) codecFrames.push_back(frame);
  }
  std::unique_ptr<CEncBase> enc = b::GraphEncoder();
  std::unique_ptr<CDecBase> dec = b::GraphDecoder();
  b::Collector floorCollector;
  b::HandoffFloor handoff(&floorCollector);
  int64_t floorPushed = 0;
  long floorPlayed = 0;

  b::etd::TestCaptureDevice* capture = b::etd::TestCaptureOf(a->Topo());
  b::etd::TestRenderDevice* render = b::etd::TestRenderOf(r->Topo());
  CNetSrc* source = r->Topo()->NetSrc();
  std::vector<double> sendUs, receiveUs, codecUs, ratios, handoffSendUs, handoffReceiveUs, handoffRatios;
  long sentTotal = 0, playedTotal = 0;
  int64_t pushed = 0;
  bool sendTimedOut = false;
  std::vector<int16_t> out;
  for (int round = 0; round < rounds; ++round) {
    // Send: every frame into A's capture, as fast as the graph takes them.
    double t = b::CpuUs();
    for (long f = 0; f < frames; ++f) {
      capture->PushFrame(std::vector<int16_t>(voice.begin() + f * captureFrame, voice.begin() + (f + 1) * captureFrame));
    }
    pushed += frames;
    // The graph may hold back a frame or two (the echo node's conversion).
    if (!collector.AwaitCount(pushed - 2, 10)) sendTimedOut = true;
    sendUs.push_back((b::CpuUs() - t) / static_cast<double>(frames));
    const std::vector<std::vector<uint8_t>> packets = collector.Take();
    sentTotal += static_cast<long>(packets.size());

    // Receive: each packet into B and one frame out of B's render device.
    // The frame is pulled once the packet before last reached the jitter
    // buffer, which the network source's thread has mostly done by then.
    t = b::CpuUs();
    for (const std::vector<uint8_t>& packet : packets) {
      r->ReceiveNetPacket(packet.data(), static_cast<int32_t>(packet.size()), b::kSenderLow, 0);
      b::Await([&] { return source->Delivered() + 2 >= source->Queued(); }, 10);
      if (render->PullFrame(&out)) ++playedTotal;
    }
    b::Await([&] { return source->Delivered() == source->Queued(); }, 10);
    receiveUs.push_back((b::CpuUs() - t) / static_cast<double>(std::max<size_t>(packets.size(), 1)));

    // Floor: the encoder and decoder on the same frames.
    uint8_t packet[420];
    std::vector<uint8_t> pcm(640);
    t = b::CpuUs();
    for (const std::vector<uint8_t>& f : codecFrames) {
      CDatBuf* in = b::Block(f.data(), static_cast<int32_t>(f.size()));
      enc->SetInput(in);
      in->Release();
      const int32_t n = enc->GetEncoded(packet, sizeof(packet));
      CDatBuf* p = b::Block(packet, std::max(n, 0));
      dec->SetInput(p);
      p->Release();
      DecodeStatus status;
      dec->GetFrame(pcm.data(), static_cast<int32_t>(pcm.size()), &status);
    }
    codecUs.push_back((b::CpuUs() - t) / static_cast<double>(std::max<size_t>(codecFrames.size(), 1)));
    ratios.push_back((sendUs.back() + receiveUs.back()) / codecUs.back());

    // Hand-off floor: the same frames and packets, paced the same way.
    t = b::CpuUs();
    for (long f = 0; f < frames; ++f) {
      handoff.PushFrame(std::vector<int16_t>(voice.begin() + f * captureFrame, voice.begin() + (f + 1) * captureFrame));
    }
    floorPushed += frames;
    if (!floorCollector.AwaitCount(floorPushed - 2, 10)) sendTimedOut = true;
    handoffSendUs.push_back((b::CpuUs() - t) / static_cast<double>(frames));
    const std::vector<std::vector<uint8_t>> floorPackets = floorCollector.Take();
    t = b::CpuUs();
    for (const std::vector<uint8_t>& packet : floorPackets) {
      handoff.ReceivePacket(packet);
      b::Await([&] { return handoff.Delivered() + 2 >= handoff.Queued(); }, 10);
      if (handoff.PullFrame(&out)) ++floorPlayed;
    }
    b::Await([&] { return handoff.Delivered() == handoff.Queued(); }, 10);
    handoffReceiveUs.push_back((b::CpuUs() - t) / static_cast<double>(std::max<size_t>(floorPackets.size(), 1)));
    handoffRatios.push_back((sendUs.back() + receiveUs.back()) / (handoffSendUs.back() + handoffReceiveUs.back()));
  }

  std::printf("%d rounds of %ld frames; packets sent %ld%s, frames played %ld\n", rounds, frames, sentTotal,
              sendTimedOut ? " (not all: timed out)" : "", playedTotal);
  b::Line("graph send", sendUs);
  b::Line("graph receive", receiveUs);
  b::Line("codec alone (floor)", codecUs);
  b::Line("hand-off floor send", handoffSendUs);
  b::Line("hand-off floor receive", handoffReceiveUs);
  const double graph = b::Median(sendUs) + b::Median(receiveUs);
  const double handoffFloor = b::Median(handoffSendUs) + b::Median(handoffReceiveUs);
  std::printf("graph (send + receive) / codec alone: %.2f (rounds %.2f to %.2f)\n", graph / b::Median(codecUs),
              *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
  std::printf("graph / hand-off floor: %.2f (rounds %.2f to %.2f); hand-off floor / codec alone: %.2f "
              "(floor frames played %ld)\n",
              graph / handoffFloor, *std::min_element(handoffRatios.begin(), handoffRatios.end()),
              *std::max_element(handoffRatios.begin(), handoffRatios.end()), handoffFloor / b::Median(codecUs),
              floorPlayed);

  a->StopEngine();
  r->StopEngine();
  a->SetNetworkSink(nullptr);
  KavoReleaseInstance(a);
  KavoReleaseInstance(r);
  SetKavoDeviceMachineInfoForTesting(nullptr);
  return 0;
}
