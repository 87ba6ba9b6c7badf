// The data observer: its sources between the application and the engine,
// the 20 ms thread on the clock, and the order of its tear-down.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace kavo_observer_test {

using Param = CKAVODataInterface::audio_param;
using Step = CKAVODataObserver::TearDownStep;
using kavo_log_test::KavoLoggedCount;

// Runs the data observer against a manual clock, with scripted callbacks in the application's
// place. Engine-side calls push and pull frames, while a tick or a direct FillFromApp moves data
// between the rings and the callbacks. After StartObserver the observer's own thread has done its
// first tick and waits for the clock, so a test can work the rings itself without the thread
// cutting in. Two further tests cover tear-down and the process-wide instance without the fixture.
// This limit bounds the waits for ticks that are expected to come.
constexpr uint32_t kWaitMs = 5000;

// What the application's callbacks answer and saw, by callback.
struct Script {
  // Length in bytes; 0 means the callback leaves data, length and format as they were.
  int32_t answerLength = 0;
  Param answerFormat{48000, 2, 16};
  int16_t value = 0;
  int calls = 0;
  std::vector<int16_t> lastSeen;
};
// The callbacks are registered with a null context, so they find their scripts in these globals.
Script gFirst;
Script gSecond;

// Records the incoming samples before overwriting them, so lastSeen shows what the observer
// delivered and not the answer. The length counts bytes, hence the halving, and the buffer must
// have room for answerLength bytes.
int32_t Answer(Script& s, uint8_t* data, int32_t* length, CKAVODataInterface::audio_param* format) {
  ++s.calls;
  s.lastSeen.assign(reinterpret_cast<int16_t*>(data), reinterpret_cast<int16_t*>(data) + *length / 2);
  if (s.answerLength > 0) {
    *length = s.answerLength;
    *format = s.answerFormat;
    auto* samples = reinterpret_cast<int16_t*>(data);
    for (int32_t i = 0; i < s.answerLength / 2; ++i) samples[i] = s.value;
  }
  return 0;
}
int32_t FirstCallback(int32_t, uint8_t* data, int32_t* length, CKAVODataInterface::audio_param* format, void*) {
  return Answer(gFirst, data, length, format);
}
int32_t SecondCallback(int32_t, uint8_t* data, int32_t* length, CKAVODataInterface::audio_param* format, void*) {
  return Answer(gSecond, data, length, format);
}

class KAVODataObserverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gFirst = Script{};
    gSecond = Script{};
  }
  // Call this before touching the rings, or the first tick could run in the middle of a test's own
  // steps. A failed ASSERT leaves only this helper, not the test that called it.
  void StartObserver() {
    ASSERT_EQ(observer_.Start(), 0);
    // The thread's first tick is due at once; then it waits for the clock.
    ASSERT_TRUE(observer_.WaitForTicks(1, kWaitMs));
  }
  // Makes 20 ms of a constant value: 48000 * 2 / 50 = 1920 samples or 3840 bytes, and 882 samples
  // or 1764 bytes for 44100 Hz mono.
  std::vector<uint8_t> Frame(const Param& p, int16_t value) {
    std::vector<int16_t> samples(static_cast<size_t>(p.sample_rate * p.channels / 50), value);
    const auto* b = reinterpret_cast<const uint8_t*>(samples.data());
    return std::vector<uint8_t>(b, b + samples.size() * 2);
  }

  // The order of these members matters. They are destroyed from the last to the first, so the
  // observer goes while the manual clock and the log capture are still in place.
  std::shared_ptr<plat::ManualClock> manual_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock clock_{manual_};
  plat::ConsoleLog::Capture log_;
  CKAVODataObserver observer_;
};

TEST_F(KAVODataObserverTest, MixToPlayTakesAFrameOfAnotherFormatAndRefusesAWrongLength) {
  ASSERT_EQ(observer_.RegisterCallback(eSrcMixToPlay, &FirstCallback, nullptr), 0);
  StartObserver();
  const Param tap{48000, 2, 16};
  std::vector<uint8_t> out(3840);
  // The first tick filled the ring from the callback's silence answers.
  while (observer_.PullData(eSrcMixToPlay, out.data(), 3840, &tap) == 0) {
  }

  // 3528 bytes at 44100 Hz stereo are 20 ms: accepted and resampled to the
  // tap's 48000 Hz.
  gFirst.answerLength = 3528;
  gFirst.answerFormat = Param{44100, 2, 16};
  gFirst.value = 1000;
  for (int i = 0; i < 3; ++i) observer_.FillFromApp(eSrcMixToPlay);
  // Each fill brings 1764 samples, which become 1920 at the tap's rate.
  EXPECT_EQ(observer_.BufferedSamples(eSrcMixToPlay), 3 * 1920);
  // Three pulls empty the ring and leave the third frame in out, well past the resampler's start.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(observer_.PullData(eSrcMixToPlay, out.data(), 3840, &tap), 0);
  // Past the resampler's start-up the constant comes through.
  const auto* s = reinterpret_cast<const int16_t*>(out.data());
  EXPECT_NEAR(s[1000], 1000, 20);
  EXPECT_EQ(KavoLoggedCount(log_, "The buf Len Is Not match"), 0);

  // 1000 bytes are no 20 ms frame of that format: the fill ends, nothing
  // is written.
  gFirst.answerLength = 1000;
  observer_.FillFromApp(eSrcMixToPlay);
  // The pulls above left the ring empty, so 0 means that the bad frame added nothing, not even a
  // part of it.
  EXPECT_EQ(observer_.BufferedSamples(eSrcMixToPlay), 0);
  EXPECT_EQ(KavoLoggedCount(log_, "The buf Len Is Not match,fcb = "), 1);
  EXPECT_EQ(KavoLoggedCount(log_, "src = eSrcMixToPlay,bufLen = 1000,ap:(44100,2)"), 1);
}

TEST_F(KAVODataObserverTest, TwoFullScaleFramesOnMixToSendSaturate) {
  ASSERT_EQ(observer_.RegisterCallback(eSrcMixToSend, &FirstCallback, nullptr), 0);
  ASSERT_EQ(observer_.RegisterCallback(eSrcMixToSend, &SecondCallback, nullptr), 0);
  EXPECT_TRUE(observer_.IsMixToSendActive());
  gFirst.answerLength = gSecond.answerLength = 3840;
  // The sum would be 65534, which does not fit 16 bits and has to be clipped to 32767.
  gFirst.value = gSecond.value = 32767;
  StartObserver();
  const Param tap{48000, 2, 16};
  std::vector<uint8_t> out(3840);
  ASSERT_EQ(observer_.PullData(eSrcMixToSend, out.data(), 3840, &tap), 0);
  const auto* s = reinterpret_cast<const int16_t*>(out.data());
  for (int i = 0; i < 1920; ++i) ASSERT_EQ(s[i], 32767) << i;
  // Negative full scale saturates at -32767, not -32768.
  gFirst.value = gSecond.value = -32768;
  // Frames mixed from the old values are still queued from the first tick and must be drained, or
  // the next pull would return one of them.
  while (observer_.PullData(eSrcMixToSend, out.data(), 3840, &tap) == 0) {
  }
  observer_.FillFromApp(eSrcMixToSend);
  ASSERT_EQ(observer_.PullData(eSrcMixToSend, out.data(), 3840, &tap), 0);
  EXPECT_EQ(s[0], -32767);
  // Half volume on one callback.
  ASSERT_EQ(observer_.SetCallbackVolume(eSrcMixToSend, &SecondCallback, 0.5f), 0);
  float volume = 0;
  ASSERT_EQ(observer_.GetCallbackVolume(eSrcMixToSend, &SecondCallback, &volume), 0);
  EXPECT_FLOAT_EQ(volume, 0.5f);
  gFirst.value = 100;
  gSecond.value = 100;
  observer_.FillFromApp(eSrcMixToSend);
  ASSERT_EQ(observer_.PullData(eSrcMixToSend, out.data(), 3840, &tap), 0);
  // 100 at full volume plus 100 * 0.5 gives 150. The pointer s still reads the latest frame
  // because out is never resized.
  EXPECT_EQ(s[7], 150);
}

TEST_F(KAVODataObserverTest, FormatsAreCheckedAndSetTheFrameSize) {
  const Param odd{11025, 1, 16};
  EXPECT_EQ(observer_.SetAudioParam(eSrcMic, &odd), -1);
  EXPECT_EQ(KavoLoggedCount(log_, "setoutput format error,pOutputFormatParam: (11025,1,16)"), 1);
  const Param stereo3{48000, 3, 16};
  EXPECT_EQ(observer_.SetAudioParam(eSrcMic, &stereo3), -1);
  EXPECT_EQ(observer_.SetAudioParam(eSrcMic, nullptr), -1);
  // There are eight sources, 0 to 7, so 9 names none.
  EXPECT_EQ(observer_.SetAudioParam(9, &odd), -1);

  const Param mono44{44100, 1, 16};
  ASSERT_EQ(observer_.SetAudioParam(eSrcMic, &mono44), 0);
  Param got{};
  ASSERT_EQ(observer_.GetAudioParam(eSrcMic, &got), 0);
  EXPECT_EQ(got.sample_rate, 44100);
  EXPECT_EQ(got.channels, 1);
  // A 1764-byte frame of that format goes into the ring as it is and comes
  // out to the application whole.
  ASSERT_EQ(observer_.RegisterCallback(eSrcMic, &FirstCallback, nullptr), 0);
  StartObserver();
  const std::vector<uint8_t> frame = Frame(mono44, 321);
  ASSERT_EQ(frame.size(), 1764u);
  observer_.PushData(eSrcMic, frame.data(), 1764, &mono44);
  // The ring counts samples, not bytes: 1764 / 2 = 882.
  EXPECT_EQ(observer_.BufferedSamples(eSrcMic), 882);
  // The tick runs on the test's own thread; the observer's thread is waiting for a clock that does
  // not move.
  observer_.Tick();
  EXPECT_EQ(gFirst.lastSeen.size(), 882u);
  EXPECT_EQ(gFirst.lastSeen[881], 321);
  // A length that is not 20 ms of the given format is not taken.
  observer_.PushData(eSrcMic, frame.data(), 1000, &mono44);
  // The tick had drained the ring, so 0 shows that the 1000 bytes were dropped.
  EXPECT_EQ(observer_.BufferedSamples(eSrcMic), 0);
}

TEST_F(KAVODataObserverTest, ACallbackIsKeptOnceAndItsRemovalSwitchesTheSourceOff) {
  EXPECT_EQ(observer_.IsDataSrcEnabled(eSrcPlay), 0);
  ASSERT_EQ(observer_.RegisterCallback(eSrcPlay, &FirstCallback, nullptr), 0);
  // Registering the same callback again succeeds but adds no second entry.
  ASSERT_EQ(observer_.RegisterCallback(eSrcPlay, &FirstCallback, nullptr), 0);
  // Registration alone turned the source on; SetDataSrc was not needed.
  EXPECT_EQ(observer_.IsDataSrcEnabled(eSrcPlay), 1);
  EXPECT_EQ(observer_.RegisterCallback(eSrcPlay, nullptr, nullptr), -1);
  EXPECT_EQ(observer_.RegisterCallback(8, &FirstCallback, nullptr), -1);
  EXPECT_EQ(KavoLoggedCount(log_, "src type  is unkown,8"), 1);
  // One entry: a frame reaches the callback once per delivery.
  StartObserver();
  const Param tap{48000, 2, 16};
  const std::vector<uint8_t> frame = Frame(tap, 5);
  observer_.PushData(eSrcPlay, frame.data(), 3840, &tap);
  observer_.Tick();
  // This also shows that the first tick, with an empty ring, did not call the callback.
  EXPECT_EQ(gFirst.calls, 1);
  ASSERT_EQ(observer_.UnregisterCallback(eSrcPlay, &FirstCallback), 0);
  // Removing the last callback turns the source off again.
  EXPECT_EQ(observer_.IsDataSrcEnabled(eSrcPlay), 0);
  EXPECT_EQ(observer_.UnregisterCallback(eSrcPlay, &FirstCallback), -1);
  EXPECT_EQ(observer_.SetCallbackVolume(eSrcPlay, &FirstCallback, 0.5f), -1);
  // Switching source 1 off raises the mix-to-send flag and signal.
  int changes = 0;
  // Sigslot needs the receiver to derive from has_slots, which also disconnects it when it goes
  // out of scope, before the observer does.
  struct Listener : sigslot::has_slots<sigslot::multi_threaded_local> {
    int* n;
    void OnChange() { ++*n; }
  } listener;
  listener.n = &changes;
  observer_.SignalMixToSendChanged.connect(&listener, &Listener::OnChange);
  ASSERT_EQ(observer_.RegisterCallback(eSrcMixToSend, &SecondCallback, nullptr), 0);
  ASSERT_EQ(observer_.UnregisterAllCallbacks(eSrcMixToSend), 0);
  // One change came from the registration and one from the removal.
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(observer_.TakeMixToSendStopped());
  // Taking the flag clears it, so a stop is reported to one reader once.
  EXPECT_FALSE(observer_.TakeMixToSendStopped());
}

TEST_F(KAVODataObserverTest, AStoppedObserverMovesNothing) {
  // Both sources are switched on, so the refusals below come from the observer being stopped and
  // not from a closed source.
  ASSERT_EQ(observer_.SetDataSrc(eSrcMixToPlay, 1), 0);
  ASSERT_EQ(observer_.SetDataSrc(eSrcPlay, 1), 0);
  const Param tap{48000, 2, 16};
  std::vector<uint8_t> frame = Frame(tap, 9);
  EXPECT_EQ(observer_.PullData(eSrcMixToPlay, frame.data(), 3840, &tap), -1);
  observer_.PushData(eSrcPlay, frame.data(), 3840, &tap);
  EXPECT_EQ(observer_.BufferedSamples(eSrcPlay), 0);
  // Stopping an observer that does not run is harmless: it returns 0 and leaves a log line.
  EXPECT_EQ(observer_.Stop(), 0);
  EXPECT_EQ(KavoLoggedCount(log_, "DataObserver already exit"), 1);
  // Started, the same push is kept; stopping empties the rings.
  StartObserver();
  observer_.PushData(eSrcPlay, frame.data(), 3840, &tap);
  EXPECT_EQ(observer_.BufferedSamples(eSrcPlay), 1920);
  // A second start also returns 0, and only the log tells it from the first.
  EXPECT_EQ(observer_.Start(), 0);
  EXPECT_EQ(KavoLoggedCount(log_, "DataObserver is already working"), 1);
  ASSERT_EQ(observer_.Stop(), 0);
  EXPECT_EQ(observer_.BufferedSamples(eSrcPlay), 0);
  EXPECT_FALSE(observer_.IsThreadRunning());
}

TEST_F(KAVODataObserverTest, ARingTakesSixFramesAndDropsTheSeventh) {
  ASSERT_EQ(observer_.SetDataSrc(eSrcSend, 1), 0);
  StartObserver();
  const Param tap{48000, 2, 16};
  const std::vector<uint8_t> frame = Frame(tap, 3);
  for (int i = 0; i < 6; ++i) observer_.PushData(eSrcSend, frame.data(), 3840, &tap);
  // Six frames of 1920 samples are 11520, or 120 ms of the tap's format. Nothing drains the ring,
  // as no further tick runs.
  EXPECT_EQ(observer_.BufferedSamples(eSrcSend), CKAVODataObserver::kRingSamples);
  EXPECT_EQ(KavoLoggedCount(log_, "src = eSrcSend ringbuf is full"), 0);
  // A frame that finds no room is dropped whole and the older ones stay, so a slow reader loses
  // the newest sound.
  observer_.PushData(eSrcSend, frame.data(), 3840, &tap);
  EXPECT_EQ(observer_.BufferedSamples(eSrcSend), CKAVODataObserver::kRingSamples);
  EXPECT_EQ(KavoLoggedCount(log_, "src = eSrcSend ringbuf is full"), 1);
}

TEST_F(KAVODataObserverTest, LoopbackReadsMatchTheRateAndMayChangeChannels) {
  ASSERT_EQ(observer_.SetDataSrc(eSrcLoopback, 1), 0);
  StartObserver();
  const Param tap{48000, 2, 16};
  std::vector<int16_t> stereo(1920);
  for (size_t i = 0; i < stereo.size(); i += 2) {
    stereo[i] = 100;
    stereo[i + 1] = 300;
  }
  observer_.PushData(eSrcLoopback, reinterpret_cast<const uint8_t*>(stereo.data()), 3840, &tap);
  std::vector<int16_t> out(1920);
  const Param at44{44100, 2, 16};
  // The loopback read does not resample: another rate is refused, while another channel count is
  // converted.
  EXPECT_EQ(observer_.ReadLoopback(out.data(), 960, &at44), -1);
  EXPECT_EQ(KavoLoggedCount(log_, ",ReadSamples must match samplerate, the buf sr is = 48000,your request sr is = 44100"),
            1);
  // Stereo to a mono reader: the pairs' averages.
  const Param mono48{48000, 1, 16};
  // 480 mono samples use up 960 stereo ones, and (100 + 300) / 2 gives 200.
  ASSERT_EQ(observer_.ReadLoopback(out.data(), 480, &mono48), 0);
  EXPECT_EQ(out[0], 200);
  EXPECT_EQ(out[479], 200);
  // Opposite channels average to nothing: the left channel is taken.
  for (size_t i = 0; i < stereo.size(); i += 2) stereo[i + 1] = -100;
  observer_.PushData(eSrcLoopback, reinterpret_cast<const uint8_t*>(stereo.data()), 3840, &tap);
  // 960 old samples and 1920 new ones make 2880. One more read of the old pairs brings that down
  // to 1920, so the next read sees only the opposite channels.
  while (observer_.BufferedSamples(eSrcLoopback) > 1920) {
    ASSERT_EQ(observer_.ReadLoopback(out.data(), 480, &mono48), 0);
  }
  ASSERT_EQ(observer_.ReadLoopback(out.data(), 960, &mono48), 0);
  EXPECT_EQ(out[0], 100);
  // The old pairs averaged to 200, so only the last read had to choose a channel.
  EXPECT_EQ(KavoLoggedCount(log_, "we choose left channel"), 1);
  // Empty ring.
  EXPECT_EQ(observer_.ReadLoopback(out.data(), 960, &tap), -1);
  EXPECT_EQ(KavoLoggedCount(log_, "src = eSrcLoopback ringbuf is empty"), 1);
}

TEST_F(KAVODataObserverTest, UserListsBelongToTheNetworkStreamSourceAlone) {
  EXPECT_EQ(observer_.AddUin(eSrcMic, 1, 2), -1);
  EXPECT_EQ(KavoLoggedCount(log_, "[Info][DataObserver]Unspport this src = 0"), 1);
  EXPECT_EQ(observer_.AddUin(eSrcNetStream, 1, 2), 0);
  // Adding the same user again succeeds, but the list still holds one entry.
  EXPECT_EQ(observer_.AddUin(eSrcNetStream, 1, 2), 0);
  // The list is handed out as a pointer, so the source stays locked while it is read.
  observer_.LockSrc(eSrcNetStream);
  EXPECT_EQ(observer_.GetUinList(eSrcNetStream)->Size(), 1u);
  observer_.UnlockSrc(eSrcNetStream);
  EXPECT_EQ(observer_.RemoveUin(eSrcNetStream, 1, 2), 0);
  // Removing a user who is no longer listed is an error, unlike adding one twice.
  EXPECT_EQ(observer_.RemoveUin(eSrcNetStream, 1, 2), -1);
  EXPECT_EQ(observer_.ClearUin(eSrcSend), -1);
  EXPECT_EQ(observer_.UserFilter(eSrcNetStream), 0);
}

TEST_F(KAVODataObserverTest, MissedTicksRunBackToBackWhenTheClockJumps) {
  ASSERT_EQ(observer_.RegisterCallback(eSrcMixToPlay, &FirstCallback, nullptr), 0);
  StartObserver();
  EXPECT_EQ(observer_.TicksRun(), 1);
  // Each tick fills up to three frames while the ring has room.
  EXPECT_EQ(gFirst.calls, 3);
  // Ticks are due every 20 ms, so a jump of 100 ms owes five, at 20, 40, 60, 80 and 100, which
  // makes six with the first.
  manual_->advance(plat::millis(100));
  ASSERT_TRUE(observer_.WaitForTicks(6, kWaitMs));
  EXPECT_EQ(observer_.TicksRun(), 6);
  // Three fills in each of the first two ticks make six frames, all the ring can hold, so the
  // other four ticks ask for nothing.
  EXPECT_EQ(gFirst.calls, 6);  // the ring was full after the second tick
  // The clock is at 119 and the seventh tick is due at 120, so this wait is meant to time out.
  manual_->advance(plat::millis(19));
  EXPECT_FALSE(observer_.WaitForTicks(7, 50));
  // The idle thread looks again after each 15 ms wait.
  manual_->advance(plat::millis(16));
  ASSERT_TRUE(observer_.WaitForTicks(7, kWaitMs));
  EXPECT_EQ(observer_.TicksRun(), 7);
  ASSERT_EQ(observer_.Stop(), 0);
}

TEST_F(KAVODataObserverTest, VoiceDisposeLetsEachCallbackRewriteTheFrame) {
  ASSERT_EQ(observer_.RegisterCallback(eSrcVoiceDispose, &FirstCallback, nullptr), 0);
  ASSERT_EQ(observer_.RegisterCallback(eSrcVoiceDispose, &SecondCallback, nullptr), 0);
  // Only the first callback rewrites the frame; the second keeps length 0 and just records what it
  // is given.
  gFirst.answerLength = 3840;
  gFirst.value = 40;
  StartObserver();
  CKAVODataObserver::VoiceSignal voice;
  observer_.ConnectVoiceSignal(voice);
  const Param mono16{16000, 1, 16};
  std::vector<uint8_t> frame = Frame(mono16, 7);
  // The slot runs inside emit, so the frame has been rewritten in place when the call returns.
  voice.emit(eSrcVoiceDispose, frame.data(), 640, &mono16);
  // The second callback saw the first one's result; the caller gets it
  // back in its own format.
  ASSERT_FALSE(gSecond.lastSeen.empty());
  EXPECT_EQ(gSecond.lastSeen[100], 40);
  // The answer was 48000 Hz stereo and is converted back to 16000 Hz mono, so a late sample, 300
  // of 320, is compared with some tolerance.
  EXPECT_NEAR(reinterpret_cast<const int16_t*>(frame.data())[300], 40, 2);
}

// What the network-stream callback saw: user numbers and a sample.
std::vector<std::pair<uint32_t, uint32_t>> gUsers;
// Notes the user number from the context, which arrives as two 32-bit halves. A first sample of 99
// makes it fail, so a test picks the failing delivery by its data; the length is checked before
// that sample is read.
int32_t UserCallback(int32_t, uint8_t* data, int32_t* length, CKAVODataInterface::audio_param*, void* context) {
  const auto* ctx = static_cast<const CKAVODataInterface::callback_context*>(context);
  gUsers.push_back({ctx->uin_high, ctx->uin_low});
  return *length > 0 && reinterpret_cast<int16_t*>(data)[0] == 99 ? -1 : 0;
}

TEST_F(KAVODataObserverTest, TheDecodersDeliveryReachesCallbacksWithTheUserNumber) {
  // SetUp resets only the two scripts, so this list is cleared here.
  gUsers.clear();
  ASSERT_EQ(observer_.RegisterCallback(eSrcNetStream, &UserCallback, nullptr), 0);
  std::vector<int16_t> frame(1920, 5);
  // Stopped: the frame is kept for the sample read, no callback runs.
  observer_.OnEngineData(eSrcNetStream, 0x100000002ull, frame.data(), 1920);
  EXPECT_TRUE(gUsers.empty());
  std::vector<int16_t> got(4000);
  // This form of PullData counts samples and returns how many it had: 1920, although 4000 were
  // asked for.
  EXPECT_EQ(observer_.PullData(eSrcNetStream, got.data(), 4000), 1920);
  EXPECT_EQ(got[1919], 5);
  StartObserver();
  observer_.OnEngineData(eSrcNetStream, 0x100000002ull, frame.data(), 1920);
  ASSERT_EQ(gUsers.size(), 1u);
  // The 64-bit number 0x100000002 splits into high half 1 and low half 2.
  EXPECT_EQ(gUsers[0], std::make_pair(1u, 2u));
  // A callback's error is logged and ends that delivery.
  frame[0] = 99;
  observer_.OnEngineData(eSrcNetStream, 7, frame.data(), 1920);
  EXPECT_EQ(KavoLoggedCount(log_, "Notify BufWithUin Something Wrong,fcb = "), 1);
  // A count of 0 and a source outside the range are both errors, not empty reads.
  EXPECT_EQ(observer_.PullData(eSrcNetStream, got.data(), 0), -1);
  EXPECT_EQ(observer_.PullData(9, got.data(), 10), -1);
}

// A snapshot taken inside the destructor at each step, because the observer can no longer be asked
// afterwards.
struct Seen {
  Step step;
  int src;
  bool threadRunning;
  size_t voiceConnections;
};

TEST(KAVODataObserverTearDownTest, TearsDownSourcesLastToFirstThenSignalsThenTheThread) {
  auto manual = std::make_shared<plat::ManualClock>();
  plat::ScopedClock clock(manual);
  plat::ConsoleLog::Capture log;
  CKAVODataObserver::VoiceSignal voice;
  std::vector<Seen> seen;
  {
    // Made with new so that the test decides when the destructor runs; seen, voice and the log
    // live outside and can be examined after it.
    auto* observer = new CKAVODataObserver();
    observer->ConnectVoiceSignal(voice);
    ASSERT_EQ(observer->Start(), 0);
    ASSERT_TRUE(observer->IsThreadRunning());
    // The probe is called from within the destructor, where the thread state can still be read
    // through the captured pointer.
    observer->SetTearDownProbe([&seen, &voice, observer](Step step, int src) {
      seen.push_back(Seen{step, src, observer->IsThreadRunning(), voice.connection_count()});
      // Once the tear-down has begun, calls are turned away.
      const CKAVODataInterface::audio_param p{8000, 1, 16};
      uint8_t d[320] = {};
      // The length is right, 8000 / 50 * 2 = 320 bytes, so the refusal does not come from a bad
      // frame size.
      EXPECT_EQ(observer->PullData(0, d, 320, &p), -1);
      EXPECT_EQ(observer->SetDataSrc(0, 1), -1);
    });
    delete observer;
  }
  EXPECT_TRUE(kavo_log_test::KavoLogged(log, "CKAVODataObserver::~CKAVODataObserver"));

  // One log step, one for the buffers, eight sources, the signals and the thread make 12.
  ASSERT_EQ(seen.size(), 12u);
  EXPECT_EQ(seen[0].step, Step::kLogged);
  EXPECT_EQ(seen[1].step, Step::kBuffersFreed);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(seen[2 + static_cast<size_t>(i)].step, Step::kSourceFreed);
    // Sources are freed from 7 down to 0.
    EXPECT_EQ(seen[2 + static_cast<size_t>(i)].src, 7 - i);
  }
  // Until the sources are gone the graph's signal still reaches it.
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(seen[i].voiceConnections, 1u);
    EXPECT_TRUE(seen[i].threadRunning);
  }
  EXPECT_EQ(seen[10].step, Step::kSignalsDisconnected);
  // The signal must be cut before the thread is joined, so no emitter can reach the observer in
  // its last step.
  EXPECT_EQ(seen[10].voiceConnections, 0u);
  EXPECT_TRUE(seen[10].threadRunning);  // the thread is the last to go
  EXPECT_EQ(seen[11].step, Step::kThreadJoined);
  EXPECT_FALSE(seen[11].threadRunning);
}

TEST(KAVODataObserverTearDownTest, TheProcessObserverIsMadeOnce) {
  // This holds only if nothing earlier in the same process has left an instance behind.
  EXPECT_EQ(CKAVODataObserver::GetInstance(), nullptr);
  CKAVODataObserver* made = CKAVODataObserver::CreateInstance();
  // A second call returns the existing object, so one DestroyInstance is enough however often it
  // was asked for.
  EXPECT_EQ(CKAVODataObserver::CreateInstance(), made);
  EXPECT_EQ(CKAVODataObserver::GetInstance(), made);
  CKAVODataObserver::DestroyInstance();
  EXPECT_EQ(CKAVODataObserver::GetInstance(), nullptr);
}

}  // namespace kavo_observer_test
