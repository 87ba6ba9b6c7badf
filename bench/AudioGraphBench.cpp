// The audio graph's cost per 20 ms frame, beside the codec's. One engine
// pair in voice-chat mode (the media engine's settings: 8000 Hz mono, SILK
// at 15000 bit/s, 20 ms packets) runs headless and unpaced on hand-driven
// devices: the send side from A's capture device to its network sink, the
// receive side from B's ReceiveNetPacket to its render device. Each side's
// figure is the process CPU time it took per frame, printed also as a share
// of one core (the frame being 20 ms of audio). The floor, measured in the
// same run: the graph's encoder and decoder alone on the same frames (the
// capture's 16000 Hz converted to 8000 Hz as the echo node does).
//
//   audio_graph_bench [frames (1500)]
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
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
    count_.store(static_cast<int64_t>(packets_.size()));
    return 0;
  }
  int64_t Count() const { return count_.load(); }
  std::vector<std::vector<uint8_t>> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(packets_);
  }

 private:
  std::mutex mutex_;
  std::vector<std::vector<uint8_t>> packets_;
  std::atomic<int64_t> count_{0};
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

void Line(const char* name, double us, long frames) {
  const double perFrame = us / static_cast<double>(frames);
  std::printf("%-22s %9.2f us/frame  %6.2f %% of one core\n", name, perFrame, 100.0 * perFrame / kFrameUs);
}

}  // namespace audiographbench

int main(int argc, char** argv) {
  namespace b = audiographbench;
  const long frames = argc > 1 ? std::max(10L, std::atol(argv[1])) : 1500L;
  plat::ConsoleLog::setSink([](std::string_view, std::string_view) {});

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

  // Send: every frame into A's capture, as fast as the graph takes them.
  b::etd::TestCaptureDevice* capture = b::etd::TestCaptureOf(a->Topo());
  const double sendStart = b::CpuUs();
  for (long f = 0; f < frames; ++f) {
    capture->PushFrame(std::vector<int16_t>(voice.begin() + f * captureFrame, voice.begin() + (f + 1) * captureFrame));
  }
  // The echo node's conversion holds back at most one frame.
  const bool sent = b::Await([&] { return collector.Count() >= frames - 1; });
  const double sendUs = b::CpuUs() - sendStart;
  const std::vector<std::vector<uint8_t>> packets = collector.Take();

  // Receive: the packets into B and one frame out of its render device per
  // packet, a second of packets at a time (the jitter buffer keeps one).
  b::etd::TestRenderDevice* render = b::etd::TestRenderOf(r->Topo());
  CNetSrc* source = r->Topo()->NetSrc();
  std::vector<int16_t> out;
  long played = 0;
  const double receiveStart = b::CpuUs();
  for (size_t at = 0; at < packets.size();) {
    const size_t end = std::min(packets.size(), at + 50);
    for (; at < end; ++at) {
      r->ReceiveNetPacket(packets[at].data(), static_cast<int32_t>(packets[at].size()), b::kSenderLow, 0);
    }
    b::Await([&] { return source->Delivered() == source->Queued(); });
    while (played < static_cast<long>(at) && render->PullFrame(&out)) ++played;
  }
  const double receiveUs = b::CpuUs() - receiveStart;

  // Floor: the encoder and decoder on the same frames.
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
  uint8_t packet[420];
  std::vector<uint8_t> pcm(640);
  const double codecStart = b::CpuUs();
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
  const double codecUs = b::CpuUs() - codecStart;

  std::printf("frames %ld, packets sent %zu%s, frames played %ld\n", frames, packets.size(),
              sent ? "" : " (not all: timed out)", played);
  b::Line("graph send", sendUs, frames);
  b::Line("graph receive", receiveUs, static_cast<long>(std::max<size_t>(packets.size(), 1)));
  b::Line("codec alone", codecUs, static_cast<long>(std::max<size_t>(codecFrames.size(), 1)));
  const double graph = sendUs / static_cast<double>(frames) +
                       receiveUs / static_cast<double>(std::max<size_t>(packets.size(), 1));
  const double codec = codecUs / static_cast<double>(std::max<size_t>(codecFrames.size(), 1));
  std::printf("graph (send + receive) / codec alone: %.2f\n", graph / codec);

  a->StopEngine();
  r->StopEngine();
  a->SetNetworkSink(nullptr);
  KavoReleaseInstance(a);
  KavoReleaseInstance(r);
  SetKavoDeviceMachineInfoForTesting(nullptr);
  return 0;
}
