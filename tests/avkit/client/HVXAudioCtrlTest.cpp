// The public audio control: without a native control (the context not
// started), the delivery of frames to the delegate and what goes back to
// the engine, and in a room on a loopback AV room server through the
// public context: taps through the delegate, the data format and the
// audio session's interruptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/client/AVAudioCtrl.h"
#include "avkit/client/AVAudioCtrlImpl.h"
#include "avkit/client/AVAudioDeviceMgrImpl.h"
#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVError.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXAudioCtrl.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"
#include "platform/AppPaths.h"
#include "platform/AudioSession.h"
#include "platform/AudioUnit.h"
#include "platform/ConsoleLog.h"
#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"
#include "tests/avkit/client/AudioRoomTestSupport.h"
#include "tests/avkit/client/ClientTestSupport.h"

namespace hvxaudioctrltest {

using corvane::av::AudioFrame;

// Checks the public audio control at two levels: alone, before any native control exists, and
// inside a room on a loopback server. Await drives the main loop until a condition holds, so
// results that arrive as posted tasks can be waited for on the test's own thread. Reader and
// Writer stand at the delegate end: one records the frames it is handed, the other changes them so
// that the tests can see what comes back in the engine's frame. The first fixture reports a
// completed start by hand, while the second starts the context, enters the room and waits for the
// devices to settle, then undoes this in reverse.
bool Await(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // The loop has to be run here, because a plain sleep would hold up the very tasks that make
    // the condition true. Slices of 5 ms let the deadline be looked at again between runs.
    plat::MainLoop::main().runUntil(done, std::chrono::milliseconds(5));
  }
  return true;
}

// The application id is a string in the public configuration, where the native one in
// ContextConfig takes a number.
HVXContextConfig PublicConfig() {
  HVXContextConfig config;
  config.sdk_app_id = "1400";
  config.app_id_at3rd = "1400";
  config.identifier = "carla";
  config.account_type = "884";
  return config;
}

size_t Lines(const plat::ConsoleLog::Capture& console, const std::string& message) {
  size_t n = 0;
  // Only an exact match counts: the comparison adds 1 or 0, so a message that merely contains the
  // text is left out.
  for (const std::string& m : console.messages()) n += m == message;
  return n;
}

// A delegate that reads frames only.
class Reader : public HVXAudioDataDelegate {
 public:
  // The lock lets a frame that comes on another thread be recorded while Count reads. The four
  // lists grow together, so one index describes one frame in all of them.
  std::optional<int64_t> audioDataComes(const std::shared_ptr<HVXAudioFrame>& frame, int64_t type) override {
    std::lock_guard<std::mutex> lock(mutex);
    types.push_back(type);
    identifiers.push_back(frame->identifier);
    // A missing buffer is recorded as 999999, which keeps it apart from an empty one, recorded as
    // 0.
    lengths.push_back(frame->buffer ? frame->buffer->length() : 999999);
    descs.push_back(frame->desc);
    return 0;
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return types.size();
  }
  std::mutex mutex;
  std::vector<int64_t> types;
  std::vector<std::string> identifiers;
  std::vector<size_t> lengths;
  std::vector<HVXAudioFrameDesc> descs;
};

// A delegate that supplies audio to mix in: `give` as its buffer (none: it
// writes `fill` in place), its answer, a new rate.
class Writer : public HVXAudioDataDelegate {
 public:
  std::optional<int64_t> audioDataShouInput(const std::shared_ptr<HVXAudioFrame>& frame, int64_t) override {
    ++calls;
    if (give) {
      // Swaps the frame's buffer pointer and leaves the old bytes alone, so getting the new bytes
      // into the engine's frame is left to the caller.
      frame->buffer = give;
    } else if (frame->buffer && frame->buffer->length() > 0) {
      frame->buffer->mutableBytes()[0] = fill;
    }
    // A rate of 0 leaves the frame's own rate in place.
    if (rate) frame->desc.SampleRate = rate;
    // Set on every call, so that a test can tell that this field is not carried back to the
    // engine's frame.
    frame->desc.Bits = 8;
    return answer;
  }
  // Takes the voice tap. Its answer of 0 differs from the 1 the engine is expected to hear, which
  // shows that the answer is not passed on.
  std::optional<int64_t> audioDataDispose(const std::shared_ptr<HVXAudioFrame>&, int64_t) override {
    ++disposed;
    return 0;
  }
  std::shared_ptr<HVXAudioData> give;
  uint8_t fill = 0;
  int64_t rate = 0;
  int64_t answer = 0;
  int calls = 0;
  int disposed = 0;
};

// --- without a native control ---------------------------------------------------

class PublicAudioCtrlTest : public avclienttest::MainThreadTest {
 protected:
  void SetUp() override {
    MainThreadTest::SetUp();
    LogWriter::resetForTesting();
    context_ = HVXContext::CreateContext(PublicConfig());
    // A completed start as the native layer would report it: the controls
    // exist, the native context is not started.
    static_cast<HVXContextImpl*>(context_.get())->OnStartComplete(AV_OK);
    // The cast reaches getNativeObj and onAudioCallback on the implementation class. It gives null
    // if the control is missing, which the first test asserts against.
    ctrl_ = std::dynamic_pointer_cast<HVXAudioCtrlImpl>(context_->audioCtrl());
  }
  void TearDown() override {
    // The control goes before its context, and the loop is then drained while the base fixture is
    // still up, so no task left by the context runs into a later test.
    ctrl_.reset();
    context_.reset();
    plat::MainLoop::main().runUntilIdle();
    MainThreadTest::TearDown();
    LogWriter::resetForTesting();
  }
  // Declared first, so the test's home folder is made before the context and control pointers and
  // outlives them.
  plat::ScopedTestHome home_;
  std::shared_ptr<HVXContext> context_;
  std::shared_ptr<HVXAudioCtrlImpl> ctrl_;
};

TEST_F(PublicAudioCtrlTest, WithoutANativeControlEveryCallAnswersItsValue) {
  ASSERT_NE(ctrl_, nullptr);
  EXPECT_EQ(ctrl_->getNativeObj(), nullptr) << "the native context is not started";
  plat::ConsoleLog::Capture console;
  EXPECT_EQ(ctrl_->getQualityTips(), "nil");
  EXPECT_EQ(ctrl_->outputMode(), 0);
  ctrl_->setOutputMode(1);
  EXPECT_EQ(ctrl_->outputMode(), 1) << "kept without a native control too";
  EXPECT_FALSE(ctrl_->enableMic(true));
  EXPECT_FALSE(ctrl_->enableSpeaker(true));
  EXPECT_FALSE(ctrl_->enableLoopBack(true));
  EXPECT_FALSE(ctrl_->enableHighQuality(true));
  EXPECT_EQ(ctrl_->volume(), 0u);
  EXPECT_EQ(ctrl_->dynamicVolume(), 0u);
  ctrl_->pauseAudio();
  ctrl_->resumeAudio();
  // Twelve calls were made for ten lines, so not every call reports the missing control.
  EXPECT_EQ(Lines(console, "no native obj!!"), 10u);
  EXPECT_EQ(Lines(console, "-(void)enalbeMic:"), 1u);
  // Index 2 means that the four calls before enableMic wrote two lines between them, and that
  // enableMic writes its own name ahead of its complaint.
  EXPECT_EQ(console.messages()[2], "-(void)enalbeMic:") << "written before the check";

  EXPECT_EQ(ctrl_->registerAudioDataCallback(0), 1);
  EXPECT_EQ(ctrl_->unregisterAudioDataCallback(0), 1);
  EXPECT_EQ(ctrl_->unregisterAudioDataCallbackAll(), 1);
  EXPECT_EQ(ctrl_->setAudioDataFormat(0, HVXAudioFrameDesc{16000, 1, 16}), 1);
  EXPECT_EQ(ctrl_->setAudioDataVolume(0, 0.5f), 1);
  EXPECT_EQ(Lines(console, "ctrl is failed!"), 5u);
  // Taken after the five refusals, so the check at the end proves that reading the format and
  // volume, setting the delegate and the interruption all stay silent.
  const size_t lines = console.messages().size();
  const HVXAudioFrameDesc desc = ctrl_->getAudioDataFormat(0);
  EXPECT_EQ(desc.SampleRate, 0);
  EXPECT_EQ(desc.ChannelNum, 0);
  EXPECT_EQ(desc.Bits, 0);
  EXPECT_EQ(ctrl_->getAudioDataVolume(0), 0.0f);
  EXPECT_EQ(ctrl_->setAudioDataEventDelegate(std::make_shared<Reader>()), 0) << "works without one";
  EXPECT_EQ(ctrl_->setAudioDataEventDelegate(nullptr), 0);
  // An interruption without a room changes nothing and says nothing.
  plat::AudioSession::sharedInstance().postInterruption(plat::kAudioSessionInterruptionBegan);
  EXPECT_EQ(console.messages().size(), lines);
}

TEST_F(PublicAudioCtrlTest, DeliveryToTheDelegateAndWhatGoesBackToTheEngine) {
  // 3840 bytes are 20 ms of the format used below: 48000 samples a second x 2 channels x 2 bytes =
  // 192000 bytes a second, and a fiftieth of that is 3840.
  uint8_t engine[3840] = {};
  // Made afresh for each case, because a callback rewrites the size and the rate in the raw frame.
  auto raw_frame = [&] {
    AudioFrame raw;
    raw.desc = {48000, 2, 16, 0};
    raw.data_size = sizeof(engine);
    raw.data = engine;
    return raw;
  };
  auto frame_of = [](AudioFrame& raw) {
    auto frame = std::make_shared<HVXAudioFrame>();
    frame->desc = {raw.desc.sample_rate, raw.desc.channel_num, raw.desc.bits};
    // Wraps the engine's bytes instead of copying them, so that a delegate writing in place is
    // writing to the engine array.
    frame->buffer = HVXAudioData::wrap(raw.data, raw.data_size);
    return frame;
  };
  AudioFrame raw = raw_frame();
  EXPECT_EQ(ctrl_->onAudioCallback(frame_of(raw), 0, &raw), 1) << "no delegate";

  // A delegate that only reads: every reading tap reaches it; a mix-in tap
  // is not answered and the engine's frame stays as it was.
  auto reader = std::make_shared<Reader>();
  ctrl_->setAudioDataEventDelegate(reader);
  // Reader answers 0, yet 1 comes back: for reading taps the delegate's answer is not what the
  // caller gets.
  for (int64_t type : {0, 2, 4, 5}) EXPECT_EQ(ctrl_->onAudioCallback(frame_of(raw), type, &raw), 1) << type;
  EXPECT_EQ(reader->types, (std::vector<int64_t>{0, 2, 4, 5}));
  EXPECT_EQ(reader->lengths[0], 3840u);
  EXPECT_EQ(ctrl_->onAudioCallback(frame_of(raw), 1, &raw), 1);
  EXPECT_EQ(ctrl_->onAudioCallback(frame_of(raw), 6, &raw), 1);
  EXPECT_EQ(reader->types.size(), 4u) << "neither the mix-in nor the voice tap reads";
  EXPECT_EQ(raw.data_size, 3840u);

  // A writer's buffers: shorter (its bytes copied, its length reported),
  // longer (cut to the frame), in place (the engine's bytes changed).
  auto writer = std::make_shared<Writer>();
  ctrl_->setAudioDataEventDelegate(writer);
  std::vector<uint8_t> shorter(100, 0x5A);
  std::vector<uint8_t> longer(5000, 0x33);
  // Each case holds the delegate's buffer, its answer, the size expected in the raw frame and the
  // first byte expected there. The 5000-byte buffer must end up as 3840, and the last case shows
  // that an answer of 4 is returned unchanged while its 100 bytes are still copied.
  const struct {
    std::vector<uint8_t>* bytes;
    int64_t answer;
    uint32_t size;
    uint8_t first;
  } cases[] = {{&shorter, 0, 100, 0x5A}, {&longer, 0, 3840, 0x33}, {nullptr, 0, 3840, 0x77}, {&shorter, 4, 100, 0x5A}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    // Cleared for each case, so that a zero at engine[100] proves the copy stopped after the
    // delegate's 100 bytes and is not hidden by an earlier, longer case.
    std::fill(std::begin(engine), std::end(engine), 0);
    raw = raw_frame();
    writer->give = c.bytes ? HVXAudioData::copy(c.bytes->data(), c.bytes->size()) : nullptr;
    writer->fill = 0x77;
    writer->answer = c.answer;
    writer->rate = 16000;
    EXPECT_EQ(ctrl_->onAudioCallback(frame_of(raw), 3, &raw), c.answer);
    EXPECT_EQ(raw.data_size, c.size);
    EXPECT_EQ(engine[0], c.first);
    // Looks at the far end of the copy, engine[99] or engine[3839]. The in-place case is left out
    // because it changes only the first byte.
    if (c.bytes) { EXPECT_EQ(engine[c.size - 1], c.first); }
    // The size test also keeps the index inside the array, since a full frame would read
    // engine[3840].
    if (c.size < sizeof(engine)) { EXPECT_EQ(engine[c.size], 0) << "nothing beyond the delegate's bytes"; }
    EXPECT_EQ(raw.desc.sample_rate, 16000u);
    EXPECT_EQ(raw.desc.bits, 16u) << "the bits are not written back";
  }
  // A buffer taken away reports nothing to mix.
  raw = raw_frame();
  auto frame = frame_of(raw);
  writer->give = nullptr;
  writer->answer = 0;
  // With no buffer on the frame and none to give, Writer touches no bytes, so the 3840 set by
  // raw_frame must be brought down to 0 by the callback.
  frame->buffer.reset();
  EXPECT_EQ(ctrl_->onAudioCallback(frame, 1, &raw), 0);
  EXPECT_EQ(raw.data_size, 0u);
  // The voice tap: handed over, the engine always hears 1.
  EXPECT_EQ(ctrl_->onAudioCallback(frame_of(raw), 6, &raw), 1);
  EXPECT_EQ(writer->disposed, 1);
}

// --- in a room -----------------------------------------------------------------------

class PublicAudioRoomTest : public audioroomtest::AudioRoomTest {
 protected:
  void SetUp() override {
    // Set ahead of the base SetUp so that it is in place when that runs; the context used here is
    // the public one created below.
    make_context_ = false;
    AudioRoomTest::SetUp();
    // The audio hardware is shared by the whole process, so it is reset on both sides of each
    // test.
    plat::AudioHardware::sharedInstance().resetForTesting();
    public_ = HVXContext::CreateContext(PublicConfig());
  }
  void TearDown() override {
    // The room is left before the context is stopped, and each step waits for its report, so the
    // next one does not begin halfway through the last.
    if (public_ && public_->room()) {
      public_->exitRoom();
      Await([&] { return !room_delegate_->exits.empty(); });
    }
    if (public_) {
      bool stopped = false;
      // The wait is made only if the stop was accepted; after a refusal it could run for the full
      // 20 seconds.
      if (public_->stopContext([&](int) { stopped = true; }) == AV_OK) Await([&] { return stopped; });
    }
    public_.reset();
    plat::MainLoop::main().runUntilIdle();
    plat::NotificationCenter::defaultCenter().removeAllObserversForTesting();
    AudioRoomTest::TearDown();
    plat::AudioHardware::sharedInstance().resetForTesting();
  }
  class RoomDelegate : public HVXRoomDelegate {
   public:
    void OnEnterRoomComplete(int result) override { enters.push_back(result); }
    void OnExitRoomComplete(int result) override { exits.push_back(result); }
    std::vector<int> enters;
    std::vector<int> exits;
  };
  void Enter() {
    std::vector<int> starts;
    ASSERT_EQ(public_->startContext([&](int r) { starts.push_back(r); }), AV_OK);
    ASSERT_TRUE(Await([&] { return !starts.empty(); }));
    ASSERT_EQ(starts, std::vector<int>{AV_OK});
    auto param = std::make_shared<HVXMultiParam>();
    param->roomID = 4321;
    ASSERT_EQ(public_->enterRoom(param, room_delegate_), AV_OK);
    ASSERT_TRUE(Await([&] { return !room_delegate_->enters.empty(); }));
    ASSERT_EQ(room_delegate_->enters, std::vector<int>{AV_OK});
    ctrl_ = std::dynamic_pointer_cast<HVXAudioCtrlImpl>(public_->audioCtrl());
    ASSERT_NE(ctrl_, nullptr);
    // Borrowed from the control, not owned by the fixture, and valid only while the native control
    // lives.
    native_ = static_cast<corvane::av::AVAudioCtrlImpl*>(ctrl_->getNativeObj());
    ASSERT_NE(native_, nullptr);
    // The public context turns the speaker on half a second after entry.
    ASSERT_TRUE(Await([&] { return Logic() && Logic()->IsPlaying(); }));
    // Waits until neither device is in the middle of a switch, so a test starts from a settled
    // state.
    ASSERT_TRUE(Await([&] { return !Mgr()->IsMicOperating() && !Mgr()->IsPlayerOperating(); }));
  }
  // Looked up on each call instead of being kept, so Await sees the logic as soon as there is one.
  CAVGAudioLogic* Logic() { return corvane::av::GetRoomAudioLogic(public_->nativeContext()); }
  corvane::av::AVAudioDeviceMgrImpl* Mgr() { return public_->nativeContext()->ExistingAudioDeviceMgr(); }

  std::shared_ptr<HVXContext> public_;
  std::shared_ptr<RoomDelegate> room_delegate_ = std::make_shared<RoomDelegate>();
  std::shared_ptr<HVXAudioCtrlImpl> ctrl_;
  corvane::av::AVAudioCtrlImpl* native_ = nullptr;
};

TEST_F(PublicAudioRoomTest, TapsReachTheDelegateOneFramePerEngineFrame) {
  Enter();
  auto reader = std::make_shared<Reader>();
  ctrl_->setAudioDataEventDelegate(reader);
  // Only 880077 gets a name. The frame from 5555 must still be delivered, with an empty
  // identifier.
  CAVIdentifierMap::GetInstance()->Add({{880077, "bob"}});
  ASSERT_EQ(ctrl_->registerAudioDataCallback(5), AV_OK);
  CKAVODataObserver* observer = CKAVODataObserver::GetInstance();
  ASSERT_NE(observer, nullptr);
  // Frames are fed by hand only once the observer is running after the registration.
  ASSERT_TRUE(Await([&] { return observer->IsRunning(); }));
  std::vector<int16_t> samples(1920, 7);
  // The count is in 16-bit samples, so 1920 of them reach the delegate as 3840 bytes.
  observer->OnEngineData(5, 880077, samples.data(), 1920);
  observer->OnEngineData(5, 5555, samples.data(), 1920);
  // Counted with no wait in between: the frames are expected to be delivered before OnEngineData
  // returns.
  ASSERT_EQ(reader->Count(), 2u);
  EXPECT_EQ(reader->identifiers, (std::vector<std::string>{"bob", ""}));
  EXPECT_EQ(reader->lengths, (std::vector<size_t>{3840, 3840}));
  EXPECT_EQ(reader->descs[0].SampleRate, 48000);
  EXPECT_EQ(reader->descs[0].ChannelNum, 2);
  EXPECT_EQ(reader->descs[0].Bits, 16);
  // A native frame of 0 bytes gives an empty buffer.
  ASSERT_EQ(ctrl_->registerAudioDataCallback(0), AV_OK);
  // A real one-byte array gives a valid pointer, so only the length says that the frame is empty.
  uint8_t none[1] = {};
  int32_t length = 0;
  CKAVODataInterface::audio_param format{48000, 2, 16};
  EXPECT_EQ(native_->OnAudioData(0, none, &length, &format, 0, 0), 0);
  ASSERT_EQ(reader->Count(), 3u);
  EXPECT_EQ(reader->lengths.back(), 0u);

  // The format asks for 16 bits whatever the desc says.
  EXPECT_EQ(ctrl_->setAudioDataFormat(0, HVXAudioFrameDesc{16000, 1, 8}), AV_OK);
  const HVXAudioFrameDesc desc = ctrl_->getAudioDataFormat(0);
  EXPECT_EQ(desc.SampleRate, 16000);
  EXPECT_EQ(desc.ChannelNum, 1);
  EXPECT_EQ(desc.Bits, 16);
  // Three channels are refused, although the rate and the bits are the same as in accepted calls.
  EXPECT_EQ(ctrl_->setAudioDataFormat(0, HVXAudioFrameDesc{16000, 3, 16}), AV_ERR_FAILED);
  EXPECT_EQ(ctrl_->setAudioDataVolume(0, 0.25f), AV_OK);
  EXPECT_FLOAT_EQ(ctrl_->getAudioDataVolume(0), 0.25f);

  // A mix-in delegate's shorter buffer: its length goes back to the engine.
  auto writer = std::make_shared<Writer>();
  std::vector<uint8_t> mine(640, 0x11);
  writer->give = HVXAudioData::copy(mine.data(), mine.size());
  ctrl_->setAudioDataEventDelegate(writer);
  ASSERT_EQ(ctrl_->registerAudioDataCallback(1), AV_OK);
  std::vector<uint8_t> engine(3840, 0);
  // The length goes in as the room available and comes out as the bytes to mix, here 3840 in and
  // 640 out.
  length = 3840;
  format = {48000, 2, 16};
  EXPECT_EQ(native_->OnAudioData(1, engine.data(), &length, &format, 0, 0), 0);
  EXPECT_EQ(length, 640);
  EXPECT_EQ(engine[639], 0x11);
  EXPECT_EQ(engine[640], 0);
  writer->answer = 2;
  // The public control hands a mix-in delegate's answer on as it is, as the 4 in the delivery test
  // shows; at the native control a 2 becomes -1.
  EXPECT_EQ(native_->OnAudioData(1, engine.data(), &length, &format, 0, 0), -1) << "any other answer fails";

  EXPECT_EQ(ctrl_->unregisterAudioDataCallbackAll(), 0);
  EXPECT_FALSE(native_->IsRegistered(0));
  EXPECT_FALSE(native_->IsRegistered(1));
  EXPECT_FALSE(ctrl_->enableHighQuality(true)) << "in a room";
}

TEST_F(PublicAudioRoomTest, AnInterruptionPausesAndItsEndResumesAsBefore) {
  Enter();
  ASSERT_TRUE(ctrl_->enableMic(true));
  // Waits for the microphone to be really recording, so that the pause below has both devices to
  // stop.
  ASSERT_TRUE(Await([&] { return !Mgr()->IsMicOperating() && Logic()->IsRecording(); }));
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  session.postInterruption(plat::kAudioSessionInterruptionBegan);
  // The paused flag is expected as soon as the notification is posted, while the devices stop
  // later and are waited for.
  EXPECT_TRUE(native_->IsPaused());
  ASSERT_TRUE(Await([&] { return !Logic()->IsRecording() && !Logic()->IsPlaying(); }));
  EXPECT_FALSE(ctrl_->enableMic(false)) << "refused while paused";
  // A notification without a type, or of another type, changes nothing.
  plat::NotificationCenter::defaultCenter().postNotificationName(plat::kAudioSessionInterruptionNotification);
  session.postInterruption(7);
  EXPECT_TRUE(native_->IsPaused());
  session.postInterruption(plat::kAudioSessionInterruptionEnded);
  EXPECT_FALSE(native_->IsPaused());
  // Both were on before the interruption, so both must come back without a new enableMic or
  // enableSpeaker call.
  EXPECT_TRUE(Await([&] { return Logic()->IsRecording() && Logic()->IsPlaying(); }));
  EXPECT_EQ(native_->OutputMode(), 1);
  // Route changes need nothing here.
  session.postRouteChange(plat::kAudioSessionRouteChangeOldDeviceUnavailable, {});
  EXPECT_FALSE(native_->IsPaused());
}

}  // namespace hvxaudioctrltest
