// The capture and render nodes on the stand-in hardware: microphone
// samples from a WAV file become 20 ms frames in order; pulled frames fill
// the speaker buffers in order, across buffer ends; format announcements;
// the capture ring's overrun; device names, volumes and format checks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/comp/libKAVO/CExtLog.h"
#include "avkit/comp/libSpeechEngine/CAudioUnitCapture.h"
#include "avkit/comp/libSpeechEngine/CAudioUnitRender.h"
#include "platform/WavFile.h"
#include "tests/avkit/comp/libSpeechEngine/AudioDeviceTestSupport.h"

namespace au_node_test {

using audio_device_test::AudioDeviceTest;
using audio_device_test::GraphStandIn;
using audio_device_test::LoggedCount;
using audio_device_test::WaitUntil;

using AudioDeviceNodeTest = AudioDeviceTest;

std::vector<int16_t> Ramp(int first, size_t count) {
  std::vector<int16_t> v(count);
  for (size_t i = 0; i < count; ++i) v[i] = static_cast<int16_t>(first + static_cast<int>(i));
  return v;
}

template <class Node>
void UseOwnType(Node& node, bool input) {
  CParStrmType* type = nullptr;
  if (input) {
    ASSERT_EQ(node.GetInputType(0, 0, &type), KAVO_OK);
    ASSERT_EQ(node.SetInputType(0, type), KAVO_OK);
  } else {
    ASSERT_EQ(node.GetOutputType(0, 0, &type), KAVO_OK);
    ASSERT_EQ(node.SetOutputType(0, type), KAVO_OK);
  }
  type->Release();
}

// Stands in for the engine: the capture thread's start event.
class CaptureStartSink : public CEngineEventSink {
 public:
  int32_t OnEngineEvent(int32_t code, int32_t, int32_t) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (code == kKavoEventCaptureStarted) started_ = true;
    cond_.notify_all();
    return 0;
  }
  bool WaitForStarted() {
    std::unique_lock<std::mutex> lock(mutex_);
    return cond_.wait_for(lock, std::chrono::seconds(5), [&] { return started_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool started_ = false;
};

// Holds the microphone's start at its last step, when the unit already runs
// and says it records but the start still holds the audio unit, until the
// test waits for the capture to start or the unit has run a hardware buffer:
// the latest a start can end. A buffer that falls due before it ends is lost
// (the unit's callback never waits for the lock), so a test that moves the
// clock as soon as the unit records loses its first frame.
std::atomic<bool> gTestWaitsForStart{false};
void HoldTheMicrophoneStart(const char* line) {
  if (std::strstr(line, "[Method - AudioUnitGenericImpl::StartRecording]") == nullptr) return;
  WaitUntil([] {
    return gTestWaitsForStart.load() || plat::AudioHardware::sharedInstance().cycles() > 0;
  });
}
struct HeldMicrophoneStart {
  HeldMicrophoneStart() {
    gTestWaitsForStart.store(false);
    SetLogCallback(&HoldTheMicrophoneStart);
  }
  ~HeldMicrophoneStart() { SetLogCallback(nullptr); }
};

TEST_F(AudioDeviceNodeTest, ACaptureNodeFedFromAWavGivesTwentyMillisecondFramesInOrder) {
  HeldMicrophoneStart slowStart;
  plat::WavData wav;
  wav.sampleRate = 16000;
  wav.channels = 1;
  wav.samples = Ramp(1, 3200);
  const std::string path = home_.path() + "/mic.wav";
  ASSERT_TRUE(plat::writeWavFile(path, wav));
  ASSERT_TRUE(Hardware().setInputWavFile(path));

  GraphStandIn graph;
  CaptureStartSink events;
  CAudioUnitCapture capture;
  capture.SetNotify(&graph);
  capture.SetEngineSink(&events);
  UseOwnType(capture, false);
  ASSERT_EQ(capture.Prepare(), KAVO_OK);
  ASSERT_EQ(capture.Start(), KAVO_OK);
  // The clock moves once the capture thread has started the unit, not as
  // soon as the unit records.
  gTestWaitsForStart.store(true);
  ASSERT_TRUE(events.WaitForStarted());
  EXPECT_TRUE(Unit().IsRecording());
  for (size_t i = 1; i <= 5; ++i) {
    manual_->advance(plat::millis(20));
    ASSERT_TRUE(graph.WaitForDelivered(i)) << i;
  }
  ASSERT_EQ(capture.Stop(), KAVO_OK);
  EXPECT_FALSE(Unit().IsRecording());
  EXPECT_FALSE(Unit().IsInitialized());

  const auto frames = graph.DeliveredFrames();
  ASSERT_EQ(frames.size(), 6u);  // five frames and the end of the stream
  // Each frame is its stretch of the ramp less the capture base's running
  // DC estimate: one offset for the whole frame (within the rounding).
  for (size_t i = 0; i < 5; ++i) {
    ASSERT_EQ(frames[i].samples.size(), 320u);
    const std::vector<int16_t> ramp = Ramp(1 + static_cast<int>(i) * 320, 320);
    const int offset = ramp[0] - frames[i].samples[0];
    EXPECT_GT(offset, 0) << i;
    for (size_t k = 0; k < 320; ++k) EXPECT_NEAR(ramp[k] - frames[i].samples[k], offset, 1) << i << " " << k;
  }
  EXPECT_NE(frames[0].flags & KAVO_BUF_NEW_FORMAT, 0u);
  EXPECT_TRUE(frames[0].typed);
  EXPECT_EQ(frames[1].flags & KAVO_BUF_NEW_FORMAT, 0u);
  EXPECT_NE(frames[5].flags & KAVO_BUF_END_OF_STREAM, 0u);
  EXPECT_TRUE(frames[5].samples.empty());
}

TEST_F(AudioDeviceNodeTest, TheRenderNodeFillsEachSpeakerBufferAcrossFrames) {
  // 30 ms hardware buffers at 16000 Hz: 480 samples, a frame and a half.
  ASSERT_TRUE(Session().setPreferredIOBufferDuration(0.03));
  const std::string path = home_.path() + "/speaker.wav";
  Hardware().setOutputWavFile(path);
  GraphStandIn graph;
  for (int f = 0; f < 6; ++f) graph.Queue(GraphStandIn::Pull{Ramp(1 + f * 320, 320)});

  CAudioUnitRender render;
  render.SetNotify(&graph);
  UseOwnType(render, true);
  ASSERT_EQ(render.Prepare(), KAVO_OK);
  ASSERT_EQ(render.Start(), KAVO_OK);
  ASSERT_TRUE(WaitUntil([&] { return render.GetState() == CAudRndBase::STARTED; }));
  manual_->advance(plat::millis(30));
  ASSERT_TRUE(Hardware().waitForCycles(1, plat::seconds(5)));
  EXPECT_EQ(graph.Pulled(), 2);
  EXPECT_EQ(render.CarriedBytes(), 320);  // the second frame's tail waits
  for (int64_t n = 2; n <= 4; ++n) {
    manual_->advance(plat::millis(30));
    ASSERT_TRUE(Hardware().waitForCycles(n, plat::seconds(5)));
  }
  ASSERT_EQ(render.Stop(), KAVO_OK);
  EXPECT_EQ(render.GetState(), CAudRndBase::STOPPED);
  EXPECT_EQ(graph.Pulled(), 6);
  EXPECT_EQ(Hardware().outputSamples(), Ramp(1, 1920));
  auto played = plat::readWavFile(path);
  ASSERT_TRUE(played);
  EXPECT_EQ(played->sampleRate, 16000);
  EXPECT_EQ(played->samples, Ramp(1, 1920));
  EXPECT_EQ(LoggedCount(log_, "[INFO] AudRnd -- State Change [STARTING -> STARTED ]"), 1);
}

TEST_F(AudioDeviceNodeTest, FormatAnnouncementsAreSkippedOrEndTheFill) {
  GraphStandIn graph;
  CAudioUnitRender render;
  render.SetNotify(&graph);
  UseOwnType(render, true);
  std::vector<int16_t> out(640, 0);
  // Not started: nothing is filled.
  EXPECT_EQ(render.FillPlayout(reinterpret_cast<uint8_t*>(out.data()), 1280), -1);
  ASSERT_EQ(render.Start(), KAVO_OK);
  ASSERT_TRUE(WaitUntil([&] { return render.GetState() == CAudRndBase::STARTED; }));

  graph.Queue(GraphStandIn::Pull{std::vector<int16_t>(320, 5)});
  graph.Queue(GraphStandIn::Pull{{}, 16000, 1});  // the same format
  graph.Queue(GraphStandIn::Pull{std::vector<int16_t>(320, 6)});
  ASSERT_EQ(render.FillPlayout(reinterpret_cast<uint8_t*>(out.data()), 1280), 0);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[319], 5);
  EXPECT_EQ(out[320], 6);
  EXPECT_EQ(out[639], 6);

  std::fill(out.begin(), out.end(), 0);
  graph.Queue(GraphStandIn::Pull{std::vector<int16_t>(100, 7)});
  graph.Queue(GraphStandIn::Pull{{}, 48000, 2});  // another rate
  graph.Queue(GraphStandIn::Pull{std::vector<int16_t>(320, 8)});
  EXPECT_EQ(render.FillPlayout(reinterpret_cast<uint8_t*>(out.data()), 1280), -1);
  EXPECT_EQ(out[99], 7);
  EXPECT_EQ(out[100], 0);  // the rest stays silent
  EXPECT_EQ(out[639], 0);
  // The frame after the announcement is still there; then upstream has
  // nothing and the fill fails.
  EXPECT_EQ(render.FillPlayout(reinterpret_cast<uint8_t*>(out.data()), 1280), -1);
  EXPECT_EQ(out[0], 8);
  EXPECT_EQ(out[319], 8);
  ASSERT_EQ(render.Stop(), KAVO_OK);
}

TEST_F(AudioDeviceNodeTest, AnOverrunDropsTheOldestCapturedBytes) {
  CAudioUnitCapture capture;
  ASSERT_EQ(capture.OpenDevice(), 0);
  std::vector<int16_t> block(500);
  int16_t value = 0;
  for (int b = 0; b < 100; ++b) {  // 100000 bytes into a 96000-byte ring
    for (auto& s : block) s = value++;
    plat::AudioUnitBufferList list;
    list.count = 1;
    list.buffers[0] = plat::AudioUnitBuffer{1, 1000, block.data()};
    capture.OnRenderCallback(nullptr, nullptr, 1, 500, &list);
  }
  EXPECT_EQ(capture.OverrunBytes(), 4000u);
  std::vector<int16_t> frame(320);
  ASSERT_EQ(capture.ReadCapturedData(reinterpret_cast<uint8_t*>(frame.data()), 640), 640);
  EXPECT_EQ(frame[0], 2000);  // the first 2000 samples were dropped
  EXPECT_EQ(frame[319], 2319);
  int frames = 1;
  while (capture.ReadCapturedData(reinterpret_cast<uint8_t*>(frame.data()), 640) == 640) ++frames;
  EXPECT_EQ(frames, 150);
  EXPECT_EQ(frame[319], static_cast<int16_t>(49999));
  capture.CloseDevice();
}

TEST_F(AudioDeviceNodeTest, DevicesNamesVolumesAndFormats) {
  CAudioUnitCapture capture;
  CAudioUnitRender render;
  char name[8];
  char id[64];
  ASSERT_EQ(capture.GetDevName(0, name, sizeof(name), id, sizeof(id)), 0);
  EXPECT_STREQ(name, "Default");  // cut to its size
  EXPECT_STREQ(id, "Default Microphone");
  EXPECT_EQ(capture.GetDevName(1, name, sizeof(name), id, sizeof(id)), -1);
  EXPECT_EQ(LoggedCount(log_, "[ERROR][AUCap] Index out of range."), 1);
  EXPECT_EQ(capture.SelDev(1), 0);
  EXPECT_EQ(LoggedCount(log_, "[ERROR][AUCap][SelDev] Illegal args, Only one device under iPhone."), 1);
  ASSERT_EQ(render.GetDevName(0, id, sizeof(id), nullptr, 0), 0);
  EXPECT_STREQ(id, "Default Speaker");
  EXPECT_EQ(render.GetDevName(1, id, sizeof(id), nullptr, 0), -1);
  EXPECT_EQ(capture.GetDeviceCount(), 1);
  EXPECT_EQ(render.GetDeviceCount(), 1);

  const std::pair<uint32_t, uint32_t> levels[] = {{0, 0}, {32767, 32767}, {65535, 65535}, {70000, 65535}};
  for (const auto& [set, got] : levels) {
    capture.SetVolume(set);
    EXPECT_EQ(capture.GetVolume(), got);
  }
  // The capture node takes only its own mono rate; the render node its own
  // rate and channels.
  CParStrmType* other = nullptr;
  ASSERT_EQ(CPCMStrmType::Create(&other, 8000, 1, 16, kKavoFrameDuration20ms), KAVO_OK);
  EXPECT_EQ(capture.SetOutputType(0, other), KAVO_GENERIC_ERROR);
  EXPECT_EQ(KavoDeviceErrorFlags(), kKavoDevErrCaptureType);
  EXPECT_EQ(render.SetInputType(0, other), KAVO_GENERIC_ERROR);
  EXPECT_EQ(KavoDeviceErrorFlags(), kKavoDevErrCaptureType | kKavoDevErrRenderType);
  other->Release();
  EXPECT_EQ(capture.SetOutputType(0, nullptr), KAVO_OK);
  CParStrmType* offered = nullptr;
  EXPECT_EQ(capture.GetOutputType(0, 1, &offered), KAVO_NO_MORE_ITEM);
  EXPECT_EQ(capture.GetOutputType(1, 0, &offered), KAVO_INVALID_ARG);
  // Media modes play 48000 Hz stereo from a larger carry-over buffer.
  UseMode(1);
  EXPECT_EQ(CAudioUnitRender::PlayoutRate(), 48000);
  EXPECT_EQ(CAudioUnitRender::PlayoutChannels(), 2);
  EXPECT_EQ(render.GetBufferSize(), 96000);
  UseMode(0);
  EXPECT_EQ(render.GetBufferSize(), 16000);
  // A failed open sets the node's bit.
  Hardware().failCall("initialize", -1);
  EXPECT_EQ(capture.OpenDevice(), -1);
  EXPECT_EQ(render.OpenDevice(), -1);
  EXPECT_NE(KavoDeviceErrorFlags() & kKavoDevErrCaptureOpen, 0u);
  EXPECT_NE(KavoDeviceErrorFlags() & kKavoDevErrRenderOpen, 0u);
  // And makes the capture start fail with the input warning.
  GraphStandIn graph;
  capture.SetNotify(&graph);
  UseOwnType(capture, false);
  EXPECT_EQ(capture.Start(), KAVO_ERR_CAPTURE_OPEN);
  EXPECT_EQ(LoggedCount(log_, "[WARNING]  InDev -- Input Device not available !!"), 1);
}

}  // namespace au_node_test
