// The capture and render device bases: the volume, decibel and meter
// mapping they share, the capture thread (formats, sample clock, DC
// removal, meter line, end of stream, rate-limited time-outs) and the
// render thread in push mode (120 ms start, underrun silence, end-of-stream
// padding and drain, volume) and pull mode (stall line), on the manual
// clock with devices of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libSpeechEngine/CAudCapBase.h"
#include "avkit/comp/libSpeechEngine/CAudRndBase.h"
#include "tests/avkit/comp/libSpeechEngine/AudioDeviceTestSupport.h"

namespace device_base_test {

using audio_device_test::AudioDeviceTest;
using audio_device_test::GraphStandIn;
using audio_device_test::LoggedCount;
using audio_device_test::WaitUntil;

// A capture device with a byte queue the test fills; it keeps its device
// gain in dB as a device with a hardware gain would.
class QueueCapture : public CAudCapBase {
 public:
  QueueCapture() : CAudCapBase("QueueCapture") {}
  // The capture thread calls the overrides of this class and uses its mutex and queue. It has to
  // be stopped and joined here, because by the time the base destructor runs those members are
  // gone.
  ~QueueCapture() override {
    StopDevice();
    Join();
  }
  // Appends the same frame `frames` times under one lock, so the thread cannot see half of a
  // frame. The signal comes after the lock is released, so the woken thread does not run straight
  // into a held mutex.
  void Push(const std::vector<int16_t>& samples, int frames = 1) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (int f = 0; f < frames; ++f) {
        const auto* b = reinterpret_cast<const uint8_t*>(samples.data());
        queue_.insert(queue_.end(), b, b + samples.size() * 2);
      }
    }
    SignalCapture();
  }
  // Counts calls of ReadCapturedData, including those that found too little data. The time-out
  // test uses it to see that the thread woke.
  int Reads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reads_;
  }
  // The test sets openResult_ to make the opening of the device fail.
  int32_t OpenDevice() override { return openResult_; }
  int32_t CloseDevice() override { return 0; }
  int32_t StartCapture() override { return 0; }
  int32_t StopCapture() override { return 0; }
  // Gives a whole request or nothing. With 600 bytes queued and 640 asked for, the answer is 0 and
  // the 600 bytes stay for a later call.
  int32_t ReadCapturedData(uint8_t* destination, int32_t length) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++reads_;
    if (queue_.size() < static_cast<size_t>(length)) return 0;
    std::copy(queue_.begin(), queue_.begin() + length, destination);
    queue_.erase(queue_.begin(), queue_.begin() + length);
    return length;
  }
  // Stores the decibels unchanged, so GetDeviceGainDb gives back exactly what the base worked out
  // from a level. The initial 0 dB stands for full level.
  int32_t SetDeviceGainDb(float dB) override {
    db_ = dB;
    return 0;
  }
  float GetDeviceGainDb() override { return db_; }
  int32_t GetDeviceCount() override { return 1; }
  int32_t GetDevName(int32_t, char*, int32_t, char*, int32_t) override { return 0; }
  int32_t SelDev(int32_t) override { return 0; }
  int32_t GetSelectedDevice() override { return 0; }

  int32_t openResult_ = 0;

 private:
  std::mutex mutex_;
  std::deque<uint8_t> queue_;
  int reads_ = 0;
  float db_ = 0.0f;
};

class CaptureBaseTest : public AudioDeviceTest {
 protected:
  void SetUp() override {
    AudioDeviceTest::SetUp();
    // The wait counters belong to the class and not to one device. Without the reset, the
    // time-outs of an earlier test would shift which waits are logged here.
    CAudCapBase::ResetWaitCounters();
    capture_.SetNotify(&graph_);
    ASSERT_EQ(capture_.SetOutputFormat(16000, 1), KAVO_OK);
  }
  void TearDown() override {
    // Stops the capture thread first, while the graph it delivers to still exists.
    capture_.StopDevice();
    AudioDeviceTest::TearDown();
  }
  GraphStandIn graph_;
  QueueCapture capture_;
};

TEST_F(CaptureBaseTest, VolumeMapsOntoDeviceLevelDecibelsAndSoftwareGain) {
  struct Case {
    int32_t clamp;
    uint32_t set;
    uint32_t level;
    float gain;
    uint32_t volume;
  };
  // The clamp limits the volume first: 70000 under a clamp of 65535 becomes 65535. What lies above
  // the device's maximum of 65535 turns into software gain, so 131070 gives level 65535 and a gain
  // of 131070 / 65535 = 2.
  const Case cases[] = {
      {65535, 65535, 65535, 1.0f, 65535},   // full scale
      {65535, 70000, 65535, 1.0f, 65535},   // clamped
      {65535, 32767, 32767, 1.0f, 32767},   // half on the device
      {131070, 131070, 65535, 2.0f, 131070},  // above the maximum: software gain
  };
  for (const Case& c : cases) {
    // The clamp has to be in place before the volume is set, since the volume is cut to it.
    capture_.SetVolumeClamp(c.clamp);
    EXPECT_EQ(capture_.SetVolume(c.set), 0);
    EXPECT_EQ(capture_.GetDeviceLevel(), c.level) << c.set;
    EXPECT_FLOAT_EQ(capture_.GetSoftwareGain(), c.gain) << c.set;
    EXPECT_EQ(capture_.GetVolume(), c.volume) << c.set;
  }
  capture_.SetVolumeClamp(65535);
  // Level 0 is the decibel floor, and at the floor the device is at its
  // minimum.
  EXPECT_EQ(capture_.SetDeviceLevel(0), 0);
  EXPECT_FLOAT_EQ(capture_.GetDeviceGainDb(), -100.0f);
  EXPECT_EQ(capture_.GetDeviceLevel(), 0u);
  // 6554 / 65535 is about 0.1, and 20 x log10(0.1) is -20 dB. The small remainder is why the
  // comparison allows 0.01.
  EXPECT_EQ(capture_.SetDeviceLevel(6554), 0);
  EXPECT_NEAR(capture_.GetDeviceGainDb(), -20.0f, 0.01f);
}

TEST_F(CaptureBaseTest, TheSameFormatChangesNothingAndAnotherIsMade) {
  // A borrowed pointer, compared by address to show that the same format does not build a new
  // type. It is not used after the format changes.
  const CParStrmType* before = capture_.OutputType();
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(capture_.SetOutputFormat(16000, 1), KAVO_OK);
  EXPECT_EQ(capture_.OutputType(), before);
  EXPECT_EQ(LoggedCount(log_, "SetOutputFormat"), 0);
  EXPECT_EQ(capture_.SetOutputFormat(48000, 2), KAVO_OK);
  EXPECT_EQ(capture_.OutputType()->AudioInfo()->sampleRate, 48000);
  EXPECT_EQ(capture_.OutputType()->AudioInfo()->channels, 2);
  // The format is also written to the engine-wide statistics, not just to the node's own type.
  EXPECT_EQ(KavoEngineStat().captureFormat[0], 48000);
  EXPECT_EQ(KavoEngineStat().captureFormat[1], 2);
  tagPinAllocInfo info{};
  ASSERT_EQ(capture_.GetOutputAllocInfo(0, &info), KAVO_OK);
  // 20 ms at 48000 Hz stereo: 960 frames x 2 channels x 2 bytes.
  EXPECT_EQ(info.size, 3840);
  // A rate outside the table is refused and the type stays.
  EXPECT_NE(capture_.SetOutputFormat(12000, 1), KAVO_OK);
  EXPECT_EQ(capture_.OutputType()->AudioInfo()->sampleRate, 48000);
}

TEST_F(CaptureBaseTest, FramesAreStampedMarkedAndEndWithAnEndOfStreamBlock) {
  ASSERT_EQ(capture_.StartDevice(), KAVO_OK);
  capture_.Push(std::vector<int16_t>(320, 0), 3);
  ASSERT_TRUE(graph_.WaitForDelivered(3));
  capture_.StopDevice();
  const auto frames = graph_.DeliveredFrames();
  // Three audio frames and the end-of-stream block that stopping the device adds.
  ASSERT_EQ(frames.size(), 4u);
  // The first frame carries the type and the flag for it; the second shows that they are not
  // repeated.
  EXPECT_EQ(frames[0].flags, 0xCu | KAVO_BUF_NEW_FORMAT);
  EXPECT_TRUE(frames[0].typed);
  EXPECT_EQ(frames[1].flags, 0xCu);
  // Each frame 20 ms after the one before; the first at the capture time.
  const int64_t now = plat::Clock::current().unixMillis() * 10000;
  // The stamp marks the beginning of the frame, which lies 20 ms before the moment it was read.
  EXPECT_EQ(frames[0].timestamp, now - 200000);
  EXPECT_EQ(frames[1].timestamp - frames[0].timestamp, 200000);
  EXPECT_EQ(frames[2].timestamp - frames[1].timestamp, 200000);
  EXPECT_EQ(frames[3].flags, KAVO_BUF_END_OF_STREAM);
  EXPECT_TRUE(frames[3].samples.empty());
}

TEST_F(CaptureBaseTest, ARestartNeverMovesTheClockBackwards) {
  ASSERT_EQ(capture_.StartDevice(), KAVO_OK);
  capture_.Push(std::vector<int16_t>(320, 0), 5);
  ASSERT_TRUE(graph_.WaitForDelivered(5));
  capture_.StopDevice();
  // Frames 0 to 4 are audio and 5 is the end-of-stream block, so the first frame after the restart
  // has index 6.
  const int64_t last = graph_.DeliveredFrames()[4].timestamp;
  // The device's time now lies 10 s behind the clock.
  manual_->setWallTime(manual_->wallNow() - plat::seconds(10));
  ASSERT_EQ(capture_.StartDevice(), KAVO_OK);
  capture_.Push(std::vector<int16_t>(320, 0), 1);
  ASSERT_TRUE(graph_.WaitForDelivered(7));
  capture_.StopDevice();
  // Taken from the clock, the stamp would lie nearly 10 s before the last one. The node continues
  // 20 ms after its last frame instead, so its sample clock has to outlive a stop.
  EXPECT_EQ(graph_.DeliveredFrames()[6].timestamp, last + 200000);
}

TEST_F(CaptureBaseTest, AnOffsetIsRemovedFrameByFrame) {
  ASSERT_EQ(capture_.StartDevice(), KAVO_OK);
  capture_.Push(std::vector<int16_t>(320, 1000), 60);
  ASSERT_TRUE(graph_.WaitForDelivered(60));
  const auto frames = graph_.DeliveredFrames();
  // d = 0.15 x 1000 after the first frame, then 0.85 d + 150 ...
  EXPECT_EQ(frames[0].samples[0], 850);
  EXPECT_EQ(frames[1].samples[0], 722);
  // After 60 frames the rest is 1000 x 0.85^60, about 0.06, so no more than a rounding step
  // remains.
  EXPECT_LE(std::abs(frames[59].samples[100]), 1);
}

TEST_F(CaptureBaseTest, FiveHundredFullScaleFramesLogOneMeterLine) {
  std::vector<int16_t> square(320);
  // A period is 40 samples, so a frame holds 8 whole periods and its mean is 0. The removal of the
  // offset therefore leaves the peaks at full scale.
  for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 20) % 2 == 0 ? 32767 : -32767;
  ASSERT_EQ(capture_.StartDevice(), KAVO_OK);
  // One frame short of the interval, to show that the line does not come early.
  capture_.Push(square, 499);
  ASSERT_TRUE(graph_.WaitForDelivered(499));
  EXPECT_EQ(LoggedCount(log_, "InDevMeter:"), 0);
  capture_.Push(square, 1);
  ASSERT_TRUE(graph_.WaitForDelivered(500));
  // The test waits for the line because the capture thread may still be about to log it when the
  // last frame has been delivered.
  ASSERT_TRUE(WaitUntil([&] { return LoggedCount(log_, "InDevMeter:") == 1; }));
  const std::regex line(R"(InDevMeter: (\d+), (\d+), (\d+), (\d+), (\d+))");
  for (const auto& m : log_.messages()) {
    std::smatch match;
    if (!std::regex_search(m, match, line)) continue;
    for (int i = 1; i <= 5; ++i) EXPECT_GE(std::stoi(match[i].str()), 32000) << m;
  }
  for (int16_t v : KavoEngineStat().captureMeter) EXPECT_GE(v, 32000);
  EXPECT_GT(capture_.GetMeterLevel(), 60000u);
}

TEST_F(CaptureBaseTest, FourteenTimeOutsInARowAreLoggedTwice) {
  ASSERT_EQ(capture_.StartDevice(), KAVO_OK);
  // Each wake of the thread reads once; a wake without a signal is a
  // time-out.
  ASSERT_TRUE(WaitUntil([&] { return capture_.IsThreadRunning(); }));
  while (capture_.Reads() < 14) {
    const int before = capture_.Reads();
    manual_->advance(plat::millis(500));
    // The clock may be advanced just before the thread begins its wait, and then no read follows.
    // The short limit lets the loop advance again instead of hanging.
    WaitUntil([&] { return capture_.Reads() > before; }, 200);
  }
  // The fourteenth read can be seen before its line is logged, so the count is waited for and then
  // checked.
  ASSERT_TRUE(WaitUntil([&] { return LoggedCount(log_, "Capture -- Wait time out") == 2; }));
  EXPECT_EQ(LoggedCount(log_, "Capture -- Wait time out"), 2);
}

TEST_F(CaptureBaseTest, AFailedOpenOrADisabledNodeStartsNoThread) {
  capture_.openResult_ = -1;
  // A failed open has its own error code and a warning, and no thread is left behind.
  EXPECT_EQ(capture_.StartDevice(), KAVO_ERR_CAPTURE_OPEN);
  EXPECT_EQ(LoggedCount(log_, "[WARNING]  InDev -- Input Device not available !!"), 1);
  EXPECT_FALSE(capture_.IsRunning());
  // The device opens again from here on, so the next result comes from the disabled node alone.
  capture_.openResult_ = 0;
  capture_.Enable(false);
  // A disabled node answers KAVO_OK although nothing runs; a caller that needs to know must ask
  // IsRunning.
  EXPECT_EQ(capture_.StartDevice(), KAVO_OK);
  EXPECT_FALSE(capture_.IsRunning());
  QueueCapture untyped;
  // Without an output format neither the start nor the buffer size can be worked out.
  EXPECT_EQ(untyped.StartDevice(), KAVO_GENERIC_ERROR);
  tagPinAllocInfo info{};
  EXPECT_EQ(untyped.GetOutputAllocInfo(0, &info), KAVO_GENERIC_ERROR);
}

// A render device that queues what is written and plays it only when the
// test says so.
class QueueRender : public CAudRndBase {
 public:
  QueueRender() : CAudRndBase("QueueRender") {}
  // As with the capture device, the thread uses the overrides and members of this class, so it
  // must have ended before they are destroyed.
  ~QueueRender() override {
    Stop();
    Join();
  }
  int32_t OpenDevice() override { return 0; }
  int32_t CloseDevice() override { return 0; }
  // Notes how many samples had been written before the device was started, which shows how much
  // audio the base collected first.
  int32_t StartDevice() override {
    std::lock_guard<std::mutex> lock(mutex_);
    startedAt_ = static_cast<int32_t>(written_.size());
    return 0;
  }
  int32_t StopDevice() override { return 0; }
  // written_ keeps the whole history for the test to inspect, while queued_ counts the bytes not
  // yet played. Playing lowers only the second.
  int32_t WriteDevice(const uint8_t* data, int32_t length, int32_t* out) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto* s = reinterpret_cast<const int16_t*>(data);
    written_.insert(written_.end(), s, s + length / 2);
    queued_ += length;
    if (out != nullptr) *out = length;
    return 0;
  }
  int32_t DeviceBufferBytes() override { return 16000; }
  // The level is checked before a write, so a block accepted just below 16000 bytes may take the
  // queue past it.
  bool CanAcceptData() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return queued_ < 16000;
  }
  int32_t QueuedDeviceBytes() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return queued_;
  }
  int32_t GetDeviceCount() override { return 1; }
  int32_t GetDevName(int32_t, char*, int32_t, char*, int32_t) override { return 0; }
  int32_t SelDev(int32_t) override { return 0; }
  int32_t GetSelectedDevice() override { return 0; }
  // The device plays `bytes` of what it holds.
  void Play(int32_t bytes) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Playing more than is held empties the queue and does not make the count negative.
      queued_ = std::max(queued_ - bytes, 0);
    }
    // Sent with the mutex free, because the woken thread asks for the queue level at once. Play(0)
    // is a plain wake-up that removes nothing.
    SignalRender();
  }
  // Samples written when the device started (-1: not started).
  int32_t StartedAt() {
    std::lock_guard<std::mutex> lock(mutex_);
    return startedAt_;
  }
  std::vector<int16_t> Written() {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
  }

 private:
  std::mutex mutex_;
  std::vector<int16_t> written_;
  int32_t queued_ = 0;
  int32_t startedAt_ = -1;
};

class RenderBaseTest : public AudioDeviceTest {
 protected:
  void SetUp() override {
    AudioDeviceTest::SetUp();
    CParStrmType* type = nullptr;
    // Each render test begins with a 16000 Hz mono input type and picks its mode itself.
    ASSERT_EQ(CPCMStrmType::Create(&type, 16000, 1, 16, kKavoFrameDuration20ms), KAVO_OK);
    ASSERT_EQ(render_.SetInputType(0, type), KAVO_OK);
    type->Release();
  }
  void TearDown() override {
    render_.Stop();
    AudioDeviceTest::TearDown();
  }
  // Pushes one 20 ms block of `value` (or an end of stream).
  void PushBlock(int16_t value, bool end = false) {
    CDatBuf* buf = nullptr;
    ASSERT_EQ(graph_.GetInputBuffer(0, &buf), KAVO_OK);
    // An end-of-stream buffer has no payload and no stamp of its own, and the running time stamp
    // does not advance for it.
    if (end) {
      buf->length = 0;
      buf->flags = KAVO_BUF_END_OF_STREAM;
    } else {
      std::vector<int16_t> s(320, value);
      std::memcpy(buf->Payload(), s.data(), 640);
      buf->length = 640;
      buf->timestamp = stamp_;
      stamp_ += 200000;
    }
    EXPECT_EQ(render_.ProcessInput(0, buf), 0);
    buf->Release();
  }
  bool Logged(const std::string& part, int count) {
    // Succeeds with at least `count` lines, so a test that needs an exact number calls LoggedCount
    // as well.
    return WaitUntil([&] { return LoggedCount(log_, part) >= count; });
  }
  GraphStandIn graph_{1024};
  QueueRender render_;
  int64_t stamp_ = 0;
};

TEST_F(RenderBaseTest, PushModeStartsPastTheMarkAndFillsADryQueueWithSilence) {
  render_.SetRenderMode(kAudRndModePush);
  ASSERT_EQ(render_.Start(), KAVO_OK);
  // 16000 x 0.12 = 1920 samples of 2 bytes.
  EXPECT_EQ(render_.HighWaterBytes(), 3840);  // 120 ms at 16000 Hz mono
  // Each block has its own value, so their order can be checked in what was written. Six blocks of
  // 640 bytes come exactly to the mark of 3840.
  for (int i = 0; i < 6; ++i) PushBlock(static_cast<int16_t>(100 + i));
  ASSERT_TRUE(WaitUntil([&] { return render_.Written().size() == 6 * 320u; }));
  // Exactly 120 ms held: not yet past the mark.
  EXPECT_EQ(render_.StartedAt(), -1);
  PushBlock(106);
  ASSERT_TRUE(WaitUntil([&] { return render_.GetState() == CAudRndBase::STARTED; }));
  // The seventh block brings 4480 bytes, which is more than the mark, and the device starts with
  // 2240 samples written.
  EXPECT_EQ(render_.StartedAt(), 7 * 320);
  EXPECT_TRUE(Logged("[INFO] AudRnd -- State Change [STARTING -> STARTED ]", 1));
  // The device plays everything: the dry queue is filled up with silence.
  render_.Play(7 * 640);
  ASSERT_TRUE(Logged("[INFO] CAudRndBase: Push Mode Break", 1));
  // Silence is written until the queue is back at the mark, not just one block of it.
  ASSERT_TRUE(WaitUntil([&] { return render_.QueuedDeviceBytes() >= 3840; }));
  const std::vector<int16_t> written = render_.Written();
  for (int i = 0; i < 7; ++i) EXPECT_EQ(written[static_cast<size_t>(i) * 320], 100 + i);
  ASSERT_GT(written.size(), 7 * 320u);
  for (size_t i = 7 * 320; i < written.size(); ++i) ASSERT_EQ(written[i], 0) << i;
  KavoRenderStats stats{};
  ASSERT_EQ(render_.GetRenderStats(&stats), KAVO_OK);
  EXPECT_EQ(stats.sampleRate, 16000);
  // Silence has its own counter and does not add to the blocks written.
  EXPECT_EQ(stats.blocksWritten, 7);
  EXPECT_GE(stats.silenceBlocks, 1);
  // Seven blocks of 200000 units have been played, so the position must have reached 1400000.
  EXPECT_GE(render_.PlayPosition(), 7 * 200000);
}

TEST_F(RenderBaseTest, AnEarlyEndOfStreamIsPaddedStartedAndDrained) {
  render_.SetRenderMode(kAudRndModePush);
  ASSERT_EQ(render_.Start(), KAVO_OK);
  PushBlock(500);
  PushBlock(501);
  PushBlock(0, true);
  // Blocks after the end are ignored.
  PushBlock(999);
  // Wakes the render thread without playing anything, so that it handles the end of the stream.
  render_.Play(0);
  ASSERT_TRUE(WaitUntil([&] { return render_.StartedAt() >= 0; }));
  // 1280 bytes of audio and padding until more than 3840 are held.
  EXPECT_EQ(render_.StartedAt(), 7 * 320);
  // 1280 bytes of audio and five silent blocks of 640 make 4480, the first total above 3840.
  // Without the padding a short stream would never pass the mark and never be heard.
  EXPECT_EQ(LoggedCount(log_, "[INFO] CAudRndBase: EOS Silence Padding"), 5);
  ASSERT_TRUE(Logged("[INFO] AudRnd -- State Change [STARTED  -> STOPPING]", 1));
  // Once the audio has played only padding is left: the node stops.
  render_.Play(1280);
  ASSERT_TRUE(Logged("[INFO] AudRnd -- State Change [STOPPING -> STOPPED ]", 1));
  EXPECT_EQ(render_.GetState(), CAudRndBase::STOPPED);
  const std::vector<int16_t> written = render_.Written();
  EXPECT_EQ(written[0], 500);
  EXPECT_EQ(written[320], 501);
  for (int16_t v : written) EXPECT_NE(v, 999);
}

TEST_F(RenderBaseTest, TheVolumeFactorScalesAndClips) {
  render_.SetSoftwareGain(2.0f);
  CDatBuf* buf = nullptr;
  ASSERT_EQ(graph_.GetInputBuffer(0, &buf), KAVO_OK);
  const int16_t in[] = {-20000, 20000, 1000, -1};
  std::memcpy(buf->Payload(), in, sizeof(in));
  buf->length = sizeof(in);
  // Works in place on the buffer's own samples and needs no running thread. Twice -20000 is -40000
  // and is cut to -32768, so the lower limit here is the full 16-bit range.
  render_.ApplyVolume(buf);
  const auto* out = reinterpret_cast<const int16_t*>(buf->Payload());
  EXPECT_EQ(out[0], -32768);
  EXPECT_EQ(out[1], 32767);
  EXPECT_EQ(out[2], 2000);
  EXPECT_EQ(out[3], -2);
  buf->Release();
}

TEST_F(RenderBaseTest, ModesFormatsAndTheRequestedFormat) {
  int32_t mode = 0;
  // Modes are listed by index, pull first, and index 2 ends the list.
  EXPECT_EQ(render_.GetInputMode(0, 0, &mode), KAVO_OK);
  EXPECT_EQ(mode, KAVO_MODE_PULL);
  EXPECT_EQ(render_.GetInputMode(0, 1, &mode), KAVO_OK);
  EXPECT_EQ(mode, KAVO_MODE_PUSH);
  EXPECT_EQ(render_.GetInputMode(0, 2, &mode), KAVO_NO_MORE_ITEM);
  EXPECT_EQ(render_.SetInputMode(0, KAVO_MODE_PUSH), KAVO_OK);
  // The choice made through the general node interface has to reach the render mode that the
  // thread works by.
  EXPECT_EQ(render_.RenderMode(), kAudRndModePush);
  tagPinAllocInfo info{};
  ASSERT_EQ(render_.GetInputAllocInfo(0, &info), KAVO_OK);
  // One second (32000 bytes) less the device's 16000, in frames of 640.
  EXPECT_EQ(info.count, 25);
  EXPECT_EQ(info.size, 640);
  EXPECT_EQ(info.reserved, 2);
  EXPECT_EQ(render_.SetInputFormat(16000, 1), KAVO_OK);
  // A request for the format already in use is not recorded, so a null RequestedFormat means there
  // is nothing to change.
  EXPECT_EQ(render_.RequestedFormat(), nullptr);
  EXPECT_EQ(LoggedCount(log_, "SetInputFormat"), 0);
  EXPECT_EQ(render_.SetInputFormat(48000, 2), KAVO_OK);
  ASSERT_NE(render_.RequestedFormat(), nullptr);
  EXPECT_EQ(render_.RequestedFormat()->AudioInfo()->sampleRate, 48000);
  EXPECT_EQ(LoggedCount(log_, "[INFO] AudRndBase -- SetInputFormat, SampleRate: 48000, Channels: 2."), 1);
  CParStrmType* odd = nullptr;
  ASSERT_EQ(CPCMStrmType::Create(&odd, 22050, 1, 16, kKavoFrameDuration20ms), KAVO_OK);
  // 22050 Hz makes a valid stream type, but the render node refuses it.
  EXPECT_EQ(render_.SetInputType(0, odd), KAVO_GENERIC_ERROR);
  odd->Release();
}

TEST_F(RenderBaseTest, AStalledCallbackIsLoggedAtTheFirstAndFourteenthWait) {
  render_.SetRenderMode(kAudRndModeDeviceDriven);
  ASSERT_EQ(render_.Start(), KAVO_OK);
  // In this mode the device reaches STARTED without a single block having been pushed.
  ASSERT_TRUE(WaitUntil([&] { return render_.GetState() == CAudRndBase::STARTED; }));
  // Ten seconds without a callback: twenty waits.
  while (render_.PullWaits() < 20) {
    // A wait is counted before the next advance, so one step of the clock stands for one time-out.
    // If the thread was not waiting yet, the short limit leads to another advance.
    const int64_t before = render_.PullWaits();
    manual_->advance(plat::millis(500));
    WaitUntil([&] { return render_.PullWaits() > before; }, 200);
  }
  ASSERT_TRUE(Logged("Render -- Wait time out", 2));
  render_.Stop();
  // Twenty waits produce two lines, so the waits after the fourteenth stay silent. The exact
  // number is read after Stop.
  EXPECT_EQ(LoggedCount(log_, "Render -- Wait time out"), 2);
}

}  // namespace device_base_test
