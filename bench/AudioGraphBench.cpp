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
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libKAVO/SpeechEngine.h"
#include "avkit/comp/libKAVO/engine.h"
#include "avkit/comp/libOSCpp/local_machine_info_iOS.h"
#include "avkit/comp/libSpeechEngine/CNetSrc.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libSpeechEngine/KavoAudioSession.h"
#include "avkit/comp/libSpeechEngine/KavoDeviceState.h"
#include "avkit/comp/libSpeechEngine/PcmFrameConverter.h"
#include "avkit/comp/libSpeechEngine/SILKCodec.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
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
              "encoder settings), same frames, measured in this run\n",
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
    std::fprintf(stderr, "the engines did not get ready\n");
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
  std::unique_ptr<CEncBase> enc(CSILKEnc::Create(b::kCodecRate, 1, kAudioFrameTicks, kAudioCodecSILK, b::kBitRate, 1));
  enc->SetBitRate(b::kBitRate);
  enc->SetMaxInternalSampleRate(0);
  enc->SetComplexity(1);
  enc->SetFramesPerPacket(1);
  enc->SetPacketLossPercentage(0);
  enc->SetRedundancy(0, 0, b::kBitRate);
  std::unique_ptr<CDecBase> dec(CSILKDec::Create(b::kCodecRate, 1, kAudioFrameTicks, kAudioCodecSILK));

  b::etd::TestCaptureDevice* capture = b::etd::TestCaptureOf(a->Topo());
  b::etd::TestRenderDevice* render = b::etd::TestRenderOf(r->Topo());
  CNetSrc* source = r->Topo()->NetSrc();
  std::vector<double> sendUs, receiveUs, codecUs, ratios;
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
  }

  std::printf("%d rounds of %ld frames; packets sent %ld%s, frames played %ld\n", rounds, frames, sentTotal,
              sendTimedOut ? " (not all: timed out)" : "", playedTotal);
  b::Line("graph send", sendUs);
  b::Line("graph receive", receiveUs);
  b::Line("codec alone (floor)", codecUs);
  const double ratio = (b::Median(sendUs) + b::Median(receiveUs)) / b::Median(codecUs);
  std::printf("graph (send + receive) / codec alone: %.2f (rounds %.2f to %.2f)\n", ratio,
              *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));

  a->StopEngine();
  r->StopEngine();
  a->SetNetworkSink(nullptr);
  KavoReleaseInstance(a);
  KavoReleaseInstance(r);
  SetKavoDeviceMachineInfoForTesting(nullptr);
  return 0;
}
