// The context's audio control over the real session, audio logic, audio
// engine and headless audio hardware: outside a room and in one on a
// loopback AV room server. The taps are fed by the engine itself (the
// microphone from a WAV file) or, for the network-stream and mix-in taps,
// straight through the engine's data observer and the trampoline body.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "avkit/client/AVAudioCtrlImpl.h"
#include "avkit/client/AVAudioDeviceMgrImpl.h"
#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVError.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "platform/AppPaths.h"
#include "platform/AudioUnit.h"
#include "platform/Clock.h"
#include "platform/WavFile.h"
#include "tests/avkit/client/AudioRoomTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace avaudioctrltest {



// Waits for a condition that other threads make true (the engine's, the
// observer's), running the main loop's work meanwhile in short slices: a
// main loop with nothing to do would not look again on its own.
bool Await(const std::function<bool()>& done) {
  // The steady clock keeps the 20 s limit unaffected by changes to the wall clock. The condition
  // is tested before the limit, so one that already holds returns true without running the loop.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // The condition runs on the calling thread while other threads change what it reads, so it
    // needs locked or atomic state, as Seen::Count() and the atomic rounds counter provide.
    plat::MainLoop::main().runUntil(done, std::chrono::milliseconds(5));
  }
  return true;
}
using corvane::av::AudioFrame;
using corvane::av::AudioFrameDesc;
using corvane::av::AVAudioCtrlImpl;

// What a data callback saw, from any thread.
struct Seen {
  // Guards the two vectors, which Keep fills on the thread that delivers the frame while the test
  // reads them on its own.
  std::mutex mutex;
  std::vector<AudioFrame> frames;  // data pointers not kept past the call
  std::vector<std::string> identifiers;
  // Keep returns this to the control. For taps 1, 3 and 6 a non-zero value reaches the engine as
  // -1; for the other taps it changes nothing.
  int32_t answer = 0;
  // For the mix-in taps: what the callback writes back.
  uint32_t new_size = 0;
  // Zero, here and in new_size, means the callback leaves that value of the frame as it came.
  uint32_t new_rate = 0;
  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return frames.size();
  }
  // Needs at least one frame, since back() on an empty vector is undefined; callers first wait for
  // Count().
  AudioFrame Last() {
    std::lock_guard<std::mutex> lock(mutex);
    return frames.back();
  }
  // Empties both vectors together, so that an index still names the same call in each, and lets a
  // later wait count new frames alone.
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex);
    frames.clear();
    identifiers.clear();
  }
};

// The callback the tests register on their taps. The Seen given at registration comes back as
// data, so it has to live until the tap is unregistered or the room is left.
int32_t Keep(AudioFrame* frame, int32_t, void* data) {
  auto* seen = static_cast<Seen*>(data);
  std::lock_guard<std::mutex> lock(seen->mutex);
  AudioFrame copy = *frame;
  // The samples belong to the caller and may be gone after the call; a null pointer keeps a test
  // from reading them later by mistake.
  copy.data = nullptr;
  seen->frames.push_back(copy);
  seen->identifiers.push_back(frame->identifier);
  // Written to the caller's frame after the copy was taken: the recorded frame shows what arrived,
  // while the control sees the changed size and rate.
  if (seen->new_size) frame->data_size = seen->new_size;
  if (seen->new_rate) frame->desc.sample_rate = seen->new_rate;
  return seen->answer;
}

// A fatal assertion inside one of these helpers ends the helper, not the test that called it; the
// test body goes on with its next statement.
class AudioCtrlTest : public audioroomtest::AudioRoomTest {
 protected:
  void SetUp() override {
    AudioRoomTest::SetUp();
    // The hardware is one object for the whole process, so an input file set by one test would
    // still feed the next. It is reset on both sides of each test, after the base class has done
    // its part.
    plat::AudioHardware::sharedInstance().resetForTesting();
  }
  void TearDown() override {
    AudioRoomTest::TearDown();
    plat::AudioHardware::sharedInstance().resetForTesting();
  }
  // An unchecked cast that reaches members the tests need, such as OnAudioData and IsRegistered.
  // It needs the context that Start() prepares.
  AVAudioCtrlImpl* Ctrl() { return static_cast<AVAudioCtrlImpl*>(context_->GetAudioCtrl()); }
  CAVGAudioLogic* Logic() { return corvane::av::GetRoomAudioLogic(context_.get()); }
  corvane::av::AVAudioDeviceMgrImpl* Mgr() { return context_->ExistingAudioDeviceMgr(); }
  // Enters, and waits for the entry's microphone switch to end.
  void Enter() {
    // Start and entry are separate steps so that a test can also use the control between them,
    // before there is a room.
    Start();
    EnterStarted();
    ASSERT_NE(Mgr(), nullptr);
    ASSERT_TRUE(Await([&] { return !Mgr()->IsMicOperating(); }));
  }
  // Both streams running, through the control's switches.
  void MicAndSpeakerOn() {
    // A true result means the switch was accepted, not that it has ended. Hence the wait for two
    // things: the device manager is done, and the audio logic really runs the stream.
    ASSERT_TRUE(Ctrl()->EnableMic(true));
    ASSERT_TRUE(Await([&] { return !Mgr()->IsMicOperating() && Logic()->IsRecording(); }));
    ASSERT_TRUE(Ctrl()->EnableSpeaker(true));
    ASSERT_TRUE(Await([&] { return !Mgr()->IsPlayerOperating() && Logic()->IsPlaying(); }));
  }
  // A mono 16 kHz tone in the stand-in microphone.
  void ToneInTheMicrophone() {
    const std::string path = plat::AppPaths::documents() + "/tone.wav";
    // 5 s at 16000 samples per second, 80000 samples.
    std::vector<int16_t> tone(5 * 16000);
    for (size_t i = 0; i < tone.size(); ++i) {
      // The peak of 8000 is about a quarter of the 16-bit range, so the cast cannot overflow.
      // Sample 0 is 0; sample 9, close to a quarter of the 36.4-sample period, is 7999.
      tone[i] = static_cast<int16_t>(8000.0 * std::sin(2 * 3.14159265358979 * 440.0 * static_cast<double>(i) / 16000));
    }
    ASSERT_TRUE(plat::writeWavFile(path, plat::WavData{16000, 1, tone}));
    ASSERT_TRUE(plat::AudioHardware::sharedInstance().setInputWavFile(path));
  }
};

TEST_F(AudioCtrlTest, BeforeTheRoomTheSwitchesWaitAndTheTapsAreRefused) {
  Start();
  AVAudioCtrlImpl* ctrl = Ctrl();
  ASSERT_NE(ctrl, nullptr);
  roomtest::WriterLines lines;
  Seen seen;
  EXPECT_EQ(ctrl->RegistAudioDataCallback(0, &Keep, &seen), AV_ERR_ROOM_NOT_EXIST);
  EXPECT_EQ(ctrl->SetAudioDataFormat(0, AudioFrameDesc{16000, 1, 16, 0}), AV_ERR_ROOM_NOT_EXIST);
  // In a room the same type 7 gives AV_ERR_NOT_IMPLEMENTED, so this code can come only from the
  // earlier room check.
  EXPECT_EQ(ctrl->SetAudioDataVolume(7, 1.0f), AV_ERR_ROOM_NOT_EXIST) << "the room is checked before the type";
  // Recognisable values, to show that the refused read leaves the caller's struct as it was.
  AudioFrameDesc format{1, 2, 3, 0};
  EXPECT_EQ(ctrl->GetAudioDataFormat(0, &format), AV_ERR_ROOM_NOT_EXIST);
  EXPECT_EQ(format.sample_rate, 1u);
  // Off the main thread: 1007 before anything else.
  int32_t from_worker = 0;
  // The same call was answered with AV_ERR_ROOM_NOT_EXIST on the main thread, so a different code
  // proves that the thread is checked first. The join makes the result readable here.
  std::thread worker([&] { from_worker = ctrl->RegistAudioDataCallback(0, &Keep, &seen); });
  worker.join();
  EXPECT_EQ(from_worker, AV_ERR_NOT_IN_MAIN_THREAD);

  EXPECT_FALSE(ctrl->SetAudioOutputMode(2));
  EXPECT_EQ(ctrl->OutputMode(), 0) << "nothing stored";
  // Unlike the output mode, this is accepted before the room, because it is kept in the
  // information for the entry. Once in the room it is refused and the stored value stays.
  EXPECT_TRUE(ctrl->enableHighQuality(true));
  EXPECT_EQ(context_->GetInfoForEnterRoom().high_quality, 1);
  EXPECT_EQ(ctrl->GetQualityTips(), "");
  EXPECT_FALSE(ctrl->EnableBoost(true));
  EXPECT_FALSE(ctrl->IsAECEnable());
  // Without a room these calls stop before the line they log inside one.
  EXPECT_EQ(lines.count("ERROR. AV_ERR_NOT_IMPLEMENTED."), 0) << "refused before";
  EXPECT_EQ(ctrl->GetVolume(), 0u);
  ctrl->PauseAudio();
  EXPECT_FALSE(ctrl->IsPaused());
  // In a room a resume without a pause would pause first; here that pause cannot take hold, so the
  // resume fails.
  EXPECT_FALSE(ctrl->ResumeAudio());

  // The microphone's wish waits for the room, whose entry applies it.
  EXPECT_TRUE(ctrl->EnableMic(true));
  EXPECT_TRUE(ctrl->PendingMicSwitch());
  EXPECT_EQ(lines.count("******EnableMic, room not enter, is_enable = 1"), 1);
  EXPECT_TRUE(ctrl->EnableSpeaker(false));
  EXPECT_FALSE(ctrl->PendingSpeakerSwitch());
  EnterStarted();
  EXPECT_EQ(context_->GetInfoForEnterRoom().high_quality, 1) << "the entry keeps the wish";
  // The null test lets the wait begin before the entry has produced an audio logic.
  ASSERT_TRUE(Await([&] { return Logic() && Logic()->IsRecording(); }));
  EXPECT_TRUE(Mgr()->GetDeviceById("\\audio\\mic")->IsSelected());
  EXPECT_EQ(ctrl->OutputMode(), 1) << "the entry's loudspeaker mode";
  EXPECT_FALSE(ctrl->enableHighQuality(false)) << "not in a room";
  EXPECT_EQ(context_->GetInfoForEnterRoom().high_quality, 1);
}

TEST_F(AudioCtrlTest, TheRegistryKeepsOneCallbackPerTapAndItsCodes) {
  Enter();
  AVAudioCtrlImpl* ctrl = Ctrl();
  Seen first;
  Seen second;
  // Taps run from 0 to 6, so 7 and -1 lie just outside either end. Registering answers
  // AV_ERR_FAILED for them, while the volume calls answer AV_ERR_NOT_IMPLEMENTED.
  EXPECT_EQ(ctrl->RegistAudioDataCallback(7, &Keep, &first), AV_ERR_FAILED);
  EXPECT_EQ(ctrl->RegistAudioDataCallback(-1, &Keep, &first), AV_ERR_FAILED);
  EXPECT_EQ(ctrl->SetAudioDataVolume(7, 0.5f), AV_ERR_NOT_IMPLEMENTED);
  float volume = 0;
  EXPECT_EQ(ctrl->GetAudioDataVolume(7, &volume), AV_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(ctrl->UnregistAudioDataCallback(7), AV_ERR_FAILED);
  EXPECT_EQ(ctrl->UnregistAudioDataCallback(5), AV_ERR_FAILED) << "nothing registered";
  EXPECT_EQ(ctrl->SetAudioDataVolume(5, 0.5f), AV_ERR_FAILED) << "the engine knows no registration";

  // Registering a registered tap replaces the callback: the engine calls
  // the tap's one trampoline, which reaches the second callback only.
  CAVIdentifierMap::GetInstance()->Add({{(uint64_t{7} << 32) | 99, "bob"}});
  // Two separate Seen objects tell the callbacks apart: a frame counted in the first would mean
  // the replaced registration was still in use.
  ASSERT_EQ(ctrl->RegistAudioDataCallback(5, &Keep, &first), AV_OK);
  ASSERT_EQ(ctrl->RegistAudioDataCallback(5, &Keep, &second), AV_OK);
  EXPECT_TRUE(ctrl->IsRegistered(5));
  // The engine's observer runs while a stream does.
  ASSERT_TRUE(ctrl->EnableSpeaker(true));
  ASSERT_TRUE(Await([&] { return !Mgr()->IsPlayerOperating(); }));
  CKAVODataObserver* observer = CKAVODataObserver::GetInstance();
  ASSERT_NE(observer, nullptr);
  ASSERT_TRUE(Await([&] { return observer->IsRunning(); }));
  // 1920 samples are 20 ms of 48 kHz stereo: 48000 * 0.02 * 2. At two bytes each they arrive as
  // the 3840 bytes checked below.
  std::vector<int16_t> samples(1920, 100);
  // This id is the one mapped to "bob" above; 12345 has no entry. The counts are read without
  // waiting, as the frames are delivered within the call.
  observer->OnEngineData(5, (uint64_t{7} << 32) | 99, samples.data(), 1920);
  observer->OnEngineData(5, 12345, samples.data(), 1920);
  EXPECT_EQ(first.Count(), 0u);
  ASSERT_EQ(second.Count(), 2u) << "one call per engine frame";
  EXPECT_EQ(second.identifiers, (std::vector<std::string>{"bob", ""})) << "unknown members are empty";
  EXPECT_EQ(second.frames[0].data_size, 3840u);
  EXPECT_EQ(second.frames[0].desc.sample_rate, 48000u);
  EXPECT_EQ(second.frames[0].desc.channel_num, 2u);
  EXPECT_EQ(second.frames[0].desc.bits, 16u);

  // The data volume and format of a registered tap.
  EXPECT_EQ(ctrl->SetAudioDataVolume(5, 0.5f), AV_OK);
  EXPECT_EQ(ctrl->GetAudioDataVolume(5, &volume), AV_OK);
  EXPECT_FLOAT_EQ(volume, 0.5f);
  // The accepted format comes first, and each refused one differs from it in a single field: 3
  // channels, 8 bits, 11025 Hz. The read after the loop then shows that no refusal overwrote the
  // stored format.
  const struct {
    AudioFrameDesc format;
    int32_t result;
  } formats[] = {{{16000, 1, 16, 0}, AV_OK}, {{16000, 3, 16, 0}, AV_ERR_FAILED}, {{16000, 1, 8, 0}, AV_ERR_FAILED},
                 {{11025, 1, 16, 0}, AV_ERR_FAILED}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.format.channel_num);
    EXPECT_EQ(ctrl->SetAudioDataFormat(5, f.format), f.result);
  }
  // The format is one that tap 5 accepted, so the failure is due to the tap number.
  EXPECT_EQ(ctrl->SetAudioDataFormat(9, AudioFrameDesc{16000, 1, 16, 0}), AV_ERR_FAILED);
  AudioFrameDesc format;
  EXPECT_EQ(ctrl->GetAudioDataFormat(5, &format), AV_OK);
  EXPECT_EQ(format.sample_rate, 16000u) << "the last accepted one";
  EXPECT_EQ(format.channel_num, 1u);
  EXPECT_EQ(format.bits, 16u);
  EXPECT_EQ(ctrl->GetAudioDataFormat(9, &format), AV_ERR_FAILED);

  // Once unregistered, never called again.
  ASSERT_EQ(ctrl->UnregistAudioDataCallback(5), AV_OK);
  EXPECT_FALSE(ctrl->IsRegistered(5));
  observer->OnEngineData(5, 12345, samples.data(), 640);
  EXPECT_EQ(second.Count(), 2u);

  // Leaving the room takes every tap off.
  ASSERT_EQ(ctrl->RegistAudioDataCallback(0, &Keep, &first), AV_OK);
  ASSERT_EQ(ctrl->RegistAudioDataCallback(6, &Keep, &first), AV_OK);
  ASSERT_EQ(context_->ExitRoom(), AV_OK);
  // Checked before the exit is reported to the delegate: the taps are already off when ExitRoom
  // returns.
  for (int32_t src = 0; src < 7; ++src) EXPECT_FALSE(ctrl->IsRegistered(src)) << src;
  ASSERT_TRUE(Await([&] { return !delegate_.exits.empty(); }));
}

TEST_F(AudioCtrlTest, TheTrampolineBodyAnswersTheEngineByTap) {
  Enter();
  AVAudioCtrlImpl* ctrl = Ctrl();
  Seen seen;
  uint8_t data[3840] = {};
  // The answer is what the callback returns, the last column what the engine gets. Taps 1, 3 and 6
  // give -1 when unregistered or when the answer is non-zero of either sign, so {3, true, -2}
  // gives -1. Taps 0, 2, 4 and 5 give 0 regardless.
  const struct {
    int32_t src;
    bool registered;
    int32_t answer;
    int32_t engine;
  } cases[] = {
      {1, false, 0, -1}, {3, false, 0, -1}, {6, false, 0, -1}, {0, false, 0, 0},  {5, false, 0, 0},
      {1, true, 0, 0},   {1, true, 5, -1},  {3, true, 0, 0},   {3, true, -2, -1}, {6, true, 0, 0},
      {6, true, 1, -1},  {0, true, 7, 0},   {2, true, 7, 0},   {4, true, 7, 0},   {5, true, 7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.src) + "/" + std::to_string(c.answer));
    if (c.registered) {
      ASSERT_EQ(ctrl->RegistAudioDataCallback(c.src, &Keep, &seen), AV_OK);
    } else {
      // The result is ignored, since unregistering a tap that has no callback fails and that is
      // the state wanted here.
      ctrl->UnregistAudioDataCallback(c.src);
    }
    seen.answer = c.answer;
    // Length and format are in-out parameters, so each row starts with fresh ones.
    int32_t length = 3840;
    CKAVODataInterface::audio_param format{48000, 2, 16};
    EXPECT_EQ(ctrl->OnAudioData(c.src, data, &length, &format, 0, 0), c.engine);
  }

  // A mix-in callback's new size and rate go back to the engine; a reading
  // tap's changes do not.
  seen.new_size = 640;
  seen.new_rate = 16000;
  ASSERT_EQ(ctrl->RegistAudioDataCallback(1, &Keep, &seen), AV_OK);
  ASSERT_EQ(ctrl->RegistAudioDataCallback(0, &Keep, &seen), AV_OK);
  int32_t length = 3840;
  CKAVODataInterface::audio_param format{48000, 2, 16};
  // The last row of the table left 7 here, which would turn the mix-in tap's result into -1.
  seen.answer = 0;
  EXPECT_EQ(ctrl->OnAudioData(1, data, &length, &format, 0, 0), 0);
  EXPECT_EQ(length, 640);
  EXPECT_EQ(format.sample_rate, 16000);
  // Keep changes the rate but not the channel count, so the 2 comes back unchanged.
  EXPECT_EQ(format.channels, 2);
  // The mix-in call rewrote both values. They are restored so that the checks on tap 0 can tell
  // whether Keep's 640 and 16000 got through.
  length = 3840;
  format = {48000, 2, 16};
  EXPECT_EQ(ctrl->OnAudioData(0, data, &length, &format, 0, 0), 0);
  EXPECT_EQ(length, 3840);
  EXPECT_EQ(format.sample_rate, 48000);
  EXPECT_EQ(ctrl->OnAudioData(9, data, &length, &format, 0, 0), 0) << "no such tap";
}

TEST_F(AudioCtrlTest, AfterUnregisteringACallbackRunningElsewhereIsNeverCalledAgain) {
  Enter();
  AVAudioCtrlImpl* ctrl = Ctrl();
  Seen seen;
  ASSERT_EQ(ctrl->RegistAudioDataCallback(2, &Keep, &seen), AV_OK);
  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0};
  // Plays the engine's thread, calling the tap without pause while the main thread unregisters it.
  // The cap on rounds ends the loop even if stop is never set.
  std::thread engine([&] {
    uint8_t data[640] = {};
    for (int i = 0; i < 200000 && !stop.load(); ++i) {
      int32_t length = 640;
      CKAVODataInterface::audio_param format{16000, 1, 16};
      ctrl->OnAudioData(2, data, &length, &format, 0, 0);
      // Counts rounds whether or not a callback was reached, which later proves that the thread
      // went on calling after the unregistering.
      rounds.fetch_add(1);
    }
  });
  ASSERT_TRUE(Await([&] { return seen.Count() >= 10; }));
  ASSERT_EQ(ctrl->UnregistAudioDataCallback(2), AV_OK);
  // Read after the unregistering has returned. A callback still running at that point could add a
  // frame later and break the final comparison, so the call has to wait for it.
  const size_t at_return = seen.Count();
  const int rounds_at_return = rounds.load();
  // Gives a late callback more than 100 further rounds to show itself. The second condition covers
  // a thread that nears its cap: from 199950 rounds it could never get 100 more.
  ASSERT_TRUE(Await([&] { return rounds.load() > rounds_at_return + 100 || rounds.load() >= 200000; }));
  stop = true;
  engine.join();
  EXPECT_EQ(seen.Count(), at_return);
}

TEST_F(AudioCtrlTest, SwitchesOutputModeAndLoopback) {
  Enter();
  AVAudioCtrlImpl* ctrl = Ctrl();
  roomtest::WriterLines lines;
  const std::string mode2 = "******SetAudioOutputMode. outputMode = 2";
  ASSERT_TRUE(ctrl->SetAudioOutputMode(2));
  EXPECT_EQ(ctrl->OutputMode(), 2);
  ASSERT_TRUE(ctrl->EnableSpeaker(true));
  // One line comes from SetAudioOutputMode itself, the second from the speaker switch.
  EXPECT_EQ(lines.count(mode2), 2) << "an accepted speaker switch applies the mode again";
  ASSERT_TRUE(Await([&] { return !Mgr()->IsPlayerOperating(); }));
  EXPECT_FALSE(ctrl->EnableSpeaker(true)) << "the player is selected: the manager refuses";
  EXPECT_EQ(lines.count(mode2), 2) << "not after a refused one";

  // The loopback state it compares with: true at once, nothing paused.
  EXPECT_TRUE(ctrl->EnableLoopback(false));
  EXPECT_EQ(lines.count("restart KAVO"), 0);
  EXPECT_FALSE(ctrl->IsPaused());
  // The engine may take the loopback or refuse it; the test accepts either and checks that the
  // stored state agrees with the answer.
  const bool taken = ctrl->EnableLoopback(true);
  EXPECT_EQ(lines.count("restart KAVO"), 1) << "paused and resumed around the switch";
  EXPECT_EQ(ctrl->LoopbackState(), taken) << "recorded only once the engine took it";
  EXPECT_FALSE(ctrl->IsPaused());
  EXPECT_EQ(lines.count(mode2), 3) << "the resume applies the mode again";
  // The engine's audio unit is process-wide: leave no loopback to later tests.
  EXPECT_TRUE(ctrl->EnableLoopback(false));
  EXPECT_FALSE(ctrl->LoopbackState());
}

TEST_F(AudioCtrlTest, PauseAndResumeBringBackWhatRan) {
  Enter();
  AVAudioCtrlImpl* ctrl = Ctrl();
  MicAndSpeakerOn();
  roomtest::WriterLines lines;
  const std::string volume = std::to_string(ctrl->GetVolume());
  ctrl->PauseAudio();
  EXPECT_TRUE(ctrl->IsPaused());
  // The streams stop on the audio logic's thread.
  EXPECT_TRUE(Await([&] { return !Logic()->IsRecording() && !Logic()->IsPlaying(); }));
  EXPECT_EQ(lines.count("PauseAudio is_enable_mic = 1 is_enable_speaker = 1 mic_volume = " + volume), 1);
  // While paused the switches are refused and the device is not touched.
  EXPECT_FALSE(ctrl->EnableMic(true));
  EXPECT_FALSE(ctrl->EnableMic(false));
  // Refusing the switch leaves the microphone selected: a pause stops the streams without
  // deselecting the device.
  EXPECT_FALSE(Mgr()->IsMicOperating());
  EXPECT_TRUE(Mgr()->GetDeviceById("\\audio\\mic")->IsSelected());
  EXPECT_FALSE(ctrl->EnableSpeaker(false));
  EXPECT_EQ(lines.count("******EnableMic, audio is paused"), 2);
  // A second pause keeps what the first one saved.
  ctrl->PauseAudio();
  ASSERT_TRUE(ctrl->ResumeAudio());
  EXPECT_FALSE(ctrl->IsPaused());
  EXPECT_TRUE(Await([&] { return Logic()->IsRecording() && Logic()->IsPlaying(); }));
  // The log collector was created after the streams first started, so the one start of each kind
  // belongs to the resume.
  EXPECT_EQ(lines.count("start record."), 1);
  EXPECT_EQ(lines.count("start play."), 1);

  // A resume without a pause pauses first, with the state it then saves.
  ASSERT_TRUE(ctrl->EnableMic(false));
  ASSERT_TRUE(Await([&] { return !Mgr()->IsMicOperating() && !Logic()->IsRecording(); }));
  ASSERT_TRUE(ctrl->ResumeAudio());
  EXPECT_EQ(lines.count("PauseAudio is_enable_mic = 0 is_enable_speaker = 1 mic_volume = " + volume), 1);
  EXPECT_EQ(lines.count("resume audio!!"), 2);
  EXPECT_TRUE(Await([&] { return Logic()->IsPlaying(); }));
  // Read once playback is back, so it shows that the resume restored the saved state, microphone
  // off, instead of starting both streams.
  EXPECT_FALSE(Logic()->IsRecording());
}

TEST_F(AudioCtrlTest, TheQualityTextAndTheStubs) {
  Enter();
  AVAudioCtrlImpl* ctrl = Ctrl();
  roomtest::WriterLines lines;
  const std::string tips = ctrl->GetQualityTips();
  const std::string head = "音频部分:\r\n编解码[";
  // Compares bytes, not characters. A text shorter than the head fails the check without an
  // exception.
  ASSERT_EQ(tips.compare(0, head.size(), head), 0) << tips;
  EXPECT_NE(tips.find("PkgRate=0.00%, LossCnt="), std::string::npos) << tips;
  EXPECT_NE(tips.find("\r\n流控下发[CodecType="), std::string::npos) << tips;
  // The category is read from the session at run time, so the expected ending follows whatever it
  // currently is.
  const std::string tail =
      "其他[AudioCategory=" + std::to_string(context_->GetSession()->GetAudioCategory()) + "]\r\n";
  // Guards the subtraction below: the sizes are unsigned, and a shorter text would wrap to a huge
  // offset and make substr throw.
  ASSERT_GE(tips.size(), tail.size());
  EXPECT_EQ(tips.substr(tips.size() - tail.size()), tail);
  EXPECT_EQ(lines.count("audio ctrl succ"), 1);

  EXPECT_FALSE(ctrl->EnableBoost(true));
  EXPECT_FALSE(ctrl->IsBoostEnable());
  EXPECT_FALSE(ctrl->EnableNS(true));
  EXPECT_FALSE(ctrl->IsNSEnable());
  EXPECT_FALSE(ctrl->EnableAEC(true));
  EXPECT_FALSE(ctrl->IsAECEnable());
  // Three setters and three getters, one line each.
  EXPECT_EQ(lines.count("ERROR. AV_ERR_NOT_IMPLEMENTED."), 6);
}

TEST_F(AudioCtrlTest, TheMicrophoneTapCarriesTheCapturedAudioInItsFormat) {
  ToneInTheMicrophone();
  Enter();
  AVAudioCtrlImpl* ctrl = Ctrl();
  Seen seen;
  // Registered before the microphone is switched on, so the tap is in place when the first frame
  // is captured.
  ASSERT_EQ(ctrl->RegistAudioDataCallback(0, &Keep, &seen), AV_OK);
  ASSERT_TRUE(ctrl->EnableMic(true));
  ASSERT_TRUE(Await([&] { return seen.Count() >= 5; }));
  AudioFrame frame = seen.Last();
  // 48000 * 0.02 s * 2 channels * 2 bytes. The file holds 16 kHz mono, so the tap's format is its
  // own and not that of the source.
  EXPECT_EQ(frame.data_size, 3840u) << "20 ms at the default format";
  EXPECT_EQ(frame.desc.sample_rate, 48000u);
  EXPECT_EQ(frame.desc.channel_num, 2u);
  EXPECT_EQ(frame.desc.bits, 16u);
  EXPECT_EQ(frame.identifier, "");

  ASSERT_EQ(ctrl->SetAudioDataFormat(0, AudioFrameDesc{16000, 1, 16, 0}), AV_OK);
  EXPECT_EQ(ctrl->SetAudioDataFormat(0, AudioFrameDesc{16000, 3, 16, 0}), AV_ERR_FAILED);
  // Drops the frames of the old format. Waiting for five new ones and reading the last keeps a
  // frame already under way during the change from being the one checked.
  seen.Clear();
  ASSERT_TRUE(Await([&] { return seen.Count() >= 5; }));
  frame = seen.Last();
  // 16000 * 0.02 s * 1 channel * 2 bytes; the refused 3-channel format has left no trace.
  EXPECT_EQ(frame.data_size, 640u);
  EXPECT_EQ(frame.desc.sample_rate, 16000u);
  EXPECT_EQ(frame.desc.channel_num, 1u);

  // Paused: the engine is down and its audio unit with it, so nothing is
  // captured any more; no frame arrives until the resume.
  ctrl->PauseAudio();
  plat::AudioHardware& hw = plat::AudioHardware::sharedInstance();
  // Both conditions have to hold before the counter is cleared, since a unit still alive could
  // deliver another frame after it.
  ASSERT_TRUE(Await([&] { return !Logic()->IsRecording() && hw.lastUnit() == nullptr; }));
  seen.Clear();
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(seen.Count(), 0u);
  // Resumed: the frames come back in the format that was set.
  ASSERT_TRUE(ctrl->ResumeAudio());
  // A pause keeps the registration and its format, unlike leaving the room, so nothing has to be
  // set again.
  EXPECT_TRUE(ctrl->IsRegistered(0));
  ASSERT_TRUE(Await([&] { return seen.Count() >= 5; }));
  frame = seen.Last();
  EXPECT_EQ(frame.data_size, 640u);
  EXPECT_EQ(frame.desc.sample_rate, 16000u);
}

}  // namespace avaudioctrltest
