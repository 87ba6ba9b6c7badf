/*
 * Drives the audio logic against a recording engine and sink: streams, volumes, pushed parameters,
 * speaking members and capability blobs. Stream calls and pushes queue work, so the tests call
 * Drain before they read the state, the sink's reports or the engine's calls. Taking the sink's
 * reports also empties them, which lets the next check see new ones alone. Speaking changes are
 * reported on the caller's thread when a member is heard and on the work thread when a timer tick
 * ends them. The last tests call the blob decoder and the row choice directly.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AudioParamBlocks.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicProxySinks.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/AudioLogic/AudioLogicTestSupport.h"

namespace avgaudiologic_test {

using audiologictest::AudioLogicFixture;
using roomtest::Bytes;
using roomtest::hex;
using Strings = std::vector<std::string>;

// Spelled the way the sink records its reports, so they can be compared as whole strings.
const std::string kMicStart = std::string("start ") + kAudioMicDeviceId + " 0";
const std::string kMicStop = std::string("stop ") + kAudioMicDeviceId + " 0";
const std::string kPlayerStart = std::string("start ") + kAudioPlayerDeviceId + " 0";

// A decoded QoS push from its TLV body.
tagAVGAbilityOption* Push(const std::string& body) {
  // A body is a two-byte count, then for each entry a two-byte tag, a two-byte length and the
  // value, numbers high byte first: "0001 0007 0002 0010" is one entry, tag 7, with the bytes 00
  // 10. The caller owns the option and has to release it.
  AVGRoomLogic::CmdCodec::CAVGAbilityCodec codec;
  const Bytes bytes = hex(body);
  tagAVGAbilityOption* option = nullptr;
  EXPECT_TRUE(codec.Decode(bytes.data(), static_cast<uint32_t>(bytes.size()), &option, nullptr));
  return option;
}

void ApplyPush(CAVGAudioLogic* logic, const std::string& body) {
  tagAVGAbilityOption* option = Push(body);
  ASSERT_NE(option, nullptr);
  logic->OnRecv0x1BScPush(option);
  // Released before the queued work is drained, so the logic must by then hold whatever that work
  // needs.
  option->Release();
}

// Gives a copy of the current record, so a test can compare it with the state after a later push.
AudioParam ParamOf(CAVGAudioLogic* logic) {
  AudioParam p;
  EXPECT_TRUE(logic->GetAudParam(&p));
  return p;
}

class StreamTest : public AudioLogicFixture {};

TEST_F(StreamTest, AMicrophoneNeverSelectedStartsOnTheEngineDefault) {
  logic_->StartRecord();
  // StartRecord only queues the start; without the drain the checks below could run before it.
  Drain();
  EXPECT_TRUE(logic_->IsRecording());
  EXPECT_EQ(sink_->Take(), (Strings{kMicStart}));
  EXPECT_TRUE(sink_->AllOnWorkThread());
  // The engine came up with index -2 for the microphone and switched it on.
  const Strings calls = Audio()->Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SelCapDev(-2)"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "EnableMic(1)"), calls.end());
  EXPECT_EQ(lines_.count("Start Record"), 1);
  // The stale list was re-read while starting.
  ASSERT_EQ(logic_->GetMicCount(), 3u);
  avgaudio::tagAVGDeviceInfo* info = nullptr;
  ASSERT_TRUE(logic_->GetMicAt(2, &info));
  EXPECT_EQ(info->strId, xp::strutf16("hs"));
  EXPECT_EQ(info->uiIndex, 2u);
  // GetMicAt hands out a reference that the caller has to release. The list has three entries, so
  // index 2 is the last that succeeds.
  info->Release();
  EXPECT_FALSE(logic_->GetMicAt(3, &info));

  logic_->StopRecord();
  Drain();
  EXPECT_FALSE(logic_->IsRecording());
  EXPECT_EQ(sink_->Take(), (Strings{kMicStop}));
}

TEST_F(StreamTest, NoMicrophoneWantedStopsItUntilOneIsSelectedAgain) {
  logic_->StartRecord();
  Drain();
  sink_->Take();
  // Choosing no device stops a running microphone and makes later starts do nothing visible. The
  // wish to record is remembered, though: selecting microphone 1 below starts the stream without a
  // further StartRecord.
  logic_->SelectMic(kAudioDeviceNone);
  Drain();
  EXPECT_FALSE(logic_->IsRecording());
  EXPECT_EQ(sink_->Take(), (Strings{kMicStop}));
  logic_->StartRecord();
  logic_->StartRecord();
  Drain();
  EXPECT_FALSE(logic_->IsRecording());
  EXPECT_TRUE(sink_->Take().empty());

  Audio()->ClearCalls();
  logic_->SelectMic(1);
  Drain();
  EXPECT_TRUE(logic_->IsRecording());
  EXPECT_EQ(sink_->Take(), (Strings{kMicStart}));
  EXPECT_EQ(Audio()->Count("SelCapDev(1)"), 1);
}

TEST_F(StreamTest, SpeakerByIdAndPlayback) {
  logic_->StartPlay();
  Drain();
  EXPECT_TRUE(logic_->IsPlaying());
  EXPECT_EQ(sink_->Take(), (Strings{kPlayerStart}));
  Audio()->ClearCalls();
  logic_->SelectSpeakerById(xp::strutf16("hs"));
  Drain();
  // Selected by its index in the list; the running stream is not started twice.
  EXPECT_EQ(Audio()->Count("SelOutDev(2)"), 1);
  // The sink hears of a start again after the switch, with no stop before it.
  EXPECT_EQ(sink_->Take(), (Strings{kPlayerStart}));
  logic_->StopPlay();
  Drain();
  EXPECT_FALSE(logic_->IsPlaying());
  EXPECT_EQ(sink_->Take(), (Strings{std::string("stop ") + kAudioPlayerDeviceId + " 0"}));
}

TEST_F(StreamTest, VolumesAreScaledToTheEngineAndBack) {
  logic_->SetMicVolume(150);  // not recording: kept for the start
  Drain();
  EXPECT_EQ(Audio()->Count("SetCapDevVol"), 0);
  logic_->StartRecord();
  Drain();
  // Volumes above 100 count as 100, so 150 arrives as the full 65535.
  EXPECT_EQ(Audio()->Count("SetCapDevVol(65535)"), 1);

  struct Case {
    uint32_t volume;
    const char* call;
  };
  // Going to the engine the result is cut, not rounded: 50 gives 32767.5 and is sent as 32767, 99
  // gives 64879.65 and is sent as 64879.
  for (const Case& c : {Case{50, "SetCapDevVol(32767)"}, Case{99, "SetCapDevVol(64879)"},
                        Case{100, "SetCapDevVol(65535)"}, Case{0, "SetCapDevVol(0)"}}) {
    Audio()->ClearCalls();
    logic_->SetMicVolume(c.volume);
    Drain();
    EXPECT_EQ(Audio()->Calls(), (Strings{c.call})) << c.volume;
  }
  Audio()->ClearCalls();
  // The unset value is no volume at all, so the engine is left alone.
  logic_->SetMicVolume(kAudioVolumeUnset);
  Drain();
  EXPECT_EQ(Audio()->Count("SetCapDevVol"), 0);

  // Read back: rounded up, the level rounded down.
  uint32_t out = 0;
  // An engine volume of 1 reads as 1 and not 0, and 30000 is 45.8 percent and reads as 46. The
  // level below goes the other way: 655 is just under one percent and gives 0, 656 is just over
  // and gives 1.
  for (const auto& [engine, expected] : {std::pair{1, 1u}, {0, 0u}, {65535, 100u}, {30000, 46u}}) {
    Audio()->micVolume = engine;
    ASSERT_TRUE(logic_->GetMicVolume(&out));
    EXPECT_EQ(out, expected) << engine;
  }
  Audio()->micLevel = 655;
  ASSERT_TRUE(logic_->GetMicDynamicVolume(&out));
  EXPECT_EQ(out, 0u);
  Audio()->micLevel = 656;
  ASSERT_TRUE(logic_->GetMicDynamicVolume(&out));
  EXPECT_EQ(out, 1u);
}

TEST_F(StreamTest, EnumerationRereadsBothListsAndCompletesOnTheMainThread) {
  // Notes the thread it is called on and how often, which the test reads after running the main
  // loop.
  struct Completion : IAVGEnumDeviceCallback {
    void OnEnumDeviceCallback() override {
      onMain = plat::MainLoop::main().isMainThread();
      ++calls;
    }
    bool onMain = false;
    std::atomic<int> calls{0};
  };
  ASSERT_TRUE(logic_->InitAudEngine());
  EXPECT_FALSE(logic_->InitAudEngine());  // up already
  auto* completion = new Completion();
  logic_->EnumDevice(completion);
  Drain();
  // Draining the work thread is not enough for the completion; it is posted to the main loop and
  // arrives when that loop runs.
  EXPECT_EQ(completion->calls.load(), 0);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(completion->calls.load(), 1);
  EXPECT_TRUE(completion->onMain);
  EXPECT_EQ(logic_->GetMicCount(), 3u);
  EXPECT_EQ(logic_->GetSpeakerCount(), 3u);
  // Gives up the reference that came with new; the object is reference counted and must not be
  // deleted directly.
  completion->Release();
}

TEST_F(StreamTest, PauseStopsBothStreamsBeforeTheEngineGoesAndResumeBringsItBack) {
  logic_->StartRecord();
  logic_->StartPlay();
  Drain();
  sink_->Take();
  Audio()->ClearCalls();
  logic_->UninitAudEngine();
  Drain();
  EXPECT_FALSE(logic_->IsRecording());
  EXPECT_FALSE(logic_->IsPlaying());
  // The player is reported stopped first, then the microphone. Both reports arrive although nobody
  // called StopPlay or StopRecord.
  EXPECT_EQ(sink_->Take(), (Strings{std::string("stop ") + kAudioPlayerDeviceId + " 0", kMicStop}));
  EXPECT_EQ(Audio()->Count("UninitEngine"), 1);
  Audio()->ClearCalls();
  ASSERT_TRUE(logic_->InitAudEngine());
  logic_->StartRecord();
  Drain();
  EXPECT_TRUE(logic_->IsRecording());
  EXPECT_EQ(Audio()->Count("EnableMic(1)"), 1);  // the fresh audio engine's microphone
}

// After Destroy the calls still return, but with fixed answers that differ by method: -1 for
// reapplying and for registering a callback, 0 for the switches, false for the queries. A caller
// cannot test them all in the same way.
TEST_F(StreamTest, WithoutAnEngineThePassThroughsAnswerTheirDefaults) {
  logic_->Destroy();
  Drain();
  logic_->StartRecord();
  Drain();
  EXPECT_TRUE(sink_->Take().empty());
  EXPECT_EQ(logic_->ReapplyAudParam(), -1);
  EXPECT_EQ(logic_->EnableNS(true), 0);
  EXPECT_EQ(logic_->RegistAudioDataCallback(0, nullptr, nullptr), -1);
  EXPECT_EQ(logic_->IsAudioDataSourceOn(0), 0);
  EXPECT_FALSE(logic_->InitAudEngine());
  EXPECT_FALSE(logic_->IsRecording());
  uint32_t volume = 9;
  EXPECT_FALSE(logic_->GetMicVolume(&volume));
  EXPECT_EQ(logic_->OnRecvQosPush(tagAudioQosParam()), 0);
}

// ---- The QoS push ----

class PushTest : public AudioLogicFixture {};

TEST_F(PushTest, TheMonoMaskPicksItsRowAndABadMaskKeepsTheValues) {
  // Tag 7 (mono), bytes 00 10: row 12.
  ApplyPush(logic_, "0001 0007 0002 0010");
  Drain();
  // The mask is read low byte first, so 00 10 is 0x1000 with bit 12 set, and the bit number is the
  // row.
  AudioParam p = ParamOf(logic_);
  EXPECT_EQ(p.uiSampleRate, 8000u);
  EXPECT_EQ(p.uiChannels, 1u);
  EXPECT_EQ(p.uiCodecType, 4102u);
  EXPECT_EQ(p.uiBitRate, 32000u);
  EXPECT_EQ(p.bVAD, 1);

  // A third byte names row 16: refused, the values stay.
  ApplyPush(logic_, "0001 0007 0003 000001");
  Drain();
  EXPECT_EQ(lines_.count("CAVGAudioLogic::OnRecv0x1BScPush() - MonoEnc Error!"), 1);
  // A refused mask leaves the entire record as it was, not just the fields the row would have set.
  EXPECT_EQ(ParamOf(logic_), p);

  // Both masks: the mono row wins over the stereo one.
  ApplyPush(logic_, "0002 0006 0002 0200 0007 0002 0800");
  Drain();
  // The stereo mask 02 00 names row 1 and the mono mask 08 00 names row 3. The record shows the
  // mono row, and the stereo mask causes no error line.
  p = ParamOf(logic_);
  EXPECT_EQ(p.uiSampleRate, 48000u);
  EXPECT_EQ(p.uiChannels, 1u);
  EXPECT_EQ(p.uiCodecType, 4099u);
  EXPECT_EQ(p.uiBitRate, 42000u);
  EXPECT_EQ(lines_.count("CAVGAudioLogic::OnRecv0x1BScPush() - StereoEnc Error!"), 0);
}

TEST_F(PushTest, FecDurationAndSwitchesTakeTheirFields) {
  // Two FEC bytes are not enough; three set the three arguments.
  ApplyPush(logic_, "0001 000D 0002 0506");
  Drain();
  EXPECT_EQ(ParamOf(logic_).uiFecArg1, 0u);
  // FEC 04 02 01 (tag 13), duration 40 ms (tag 14, little-endian), switches
  // 0x2B (tag 15): AEC, AGC, DTX, FB on; NS, VAD off (VAD forced on).
  ApplyPush(logic_, "0003 000D 0004 04020109 000E 0004 28000000 000F 0001 2B");
  Drain();
  const AudioParam p = ParamOf(logic_);
  // The fourth FEC byte, 09, has no effect; the first three become the arguments in their order.
  EXPECT_EQ(p.uiFecArg1, 4u);
  EXPECT_EQ(p.uiFecArg2, 2u);
  EXPECT_EQ(p.uiFecArg3, 1u);
  EXPECT_EQ(p.uiPacketMs, 40u);
  EXPECT_EQ(p.bAEC, 1);
  EXPECT_EQ(p.bAGC, 1);
  EXPECT_EQ(p.bNS, 0);
  EXPECT_EQ(p.bDTX, 1);
  EXPECT_EQ(p.bVAD, 1);
  EXPECT_EQ(p.bFB, 1);
  // Unchanged by the push: the default codec.
  EXPECT_EQ(p.uiCodecType, 4102u);
}

// A push always updates the stored record, but the engine hears of it only while recording. With
// the microphone off the new values are applied by the next StartRecord.
TEST_F(PushTest, WithTheMicrophoneOffThePushWaitsForTheNextStart) {
  ASSERT_TRUE(logic_->InitAudEngine());
  Audio()->ClearCalls();
  // Mask 02 picks mono row 1: codec 4103 at 48000 Hz with 48000 bit/s. The three FEC bytes give 3,
  // 2 and 1.
  ApplyPush(logic_, "0002 0007 0001 02 000D 0003 030201");
  Drain();
  EXPECT_EQ(Audio()->Count("SetCodecType"), 0);
  EXPECT_EQ(lines_.count("Work Thread : CAVGAudioLogic::AsynHandle0x1BScPush()"), 1);
  EXPECT_EQ(lines_.count("UI Thread : CAVGAudioLogic::AsynHandle0x1BScPush()"), 1);
  logic_->StartRecord();
  Drain();
  EXPECT_EQ(Audio()->Count("SetCodecType(4103,0)"), 1);
  EXPECT_EQ(Audio()->Count("SetAudioFormat(48000,1)"), 1);
  EXPECT_EQ(Audio()->Count("SetBitRate(48000,0)"), 1);
  // The first FEC argument is the in-band percentage, the other two the
  // redundancy code's counts.
  EXPECT_EQ(Audio()->Count("SetFECType(3,0)"), 1);
  EXPECT_EQ(Audio()->Count("SetFECParam(2,1,0)"), 1);
  EXPECT_EQ(lines_.count("[INFO] codetype:4103 48000 1 48000  FEC arg:3,2,1 Arg: 0 20 0 DTX:0 VAD:1 AEC:0 NS:1 AGC:0 FB:1"),
            1);
  // Recording: the next push reaches the engine at once; an unchanged
  // record is not applied again.
  ApplyPush(logic_, "0001 0007 0001 08");
  Drain();
  EXPECT_EQ(Audio()->Count("SetCodecType(4099,0)"), 1);
  ApplyPush(logic_, "0001 0007 0001 08");
  Drain();
  EXPECT_EQ(Audio()->Count("SetCodecType(4099,0)"), 1);
  // Reapplying skips the comparison with the current record, so the same codec is set once more.
  EXPECT_EQ(logic_->ReapplyAudParam(), 1);
  EXPECT_EQ(Audio()->Count("SetCodecType(4099,0)"), 2);
}

// This record takes another way than the pushed masks: it reaches the engine with no recording and
// no drain. Its second and third FEC words change places, so 8 and 9 end up as arguments 3 and 2.
TEST_F(PushTest, TheAudioQosRecordSwapsTwoFecWordsAndAppliesAtOnce) {
  ASSERT_TRUE(logic_->InitAudEngine());
  Audio()->ClearCalls();
  tagAudioQosParam record;
  record.uiSampleRate = 16000;
  record.uiCodecType = 4098;
  record.uiChannels = 1;
  record.uiBitRate = 24000;
  record.uiPacketMs = 40;
  record.uiFecWord1 = 7;
  record.uiFecWord2 = 8;
  record.uiFecWord3 = 9;
  record.bNS = 1;
  EXPECT_EQ(logic_->OnRecvQosPush(record), 1);
  EXPECT_EQ(lines_.count("SelfSampleRate:16000, SelfBitRate:24000"), 1);
  EXPECT_EQ(Audio()->Count("SetFECType(7,0)"), 1);
  EXPECT_EQ(Audio()->Count("SetFECParam(9,8,0)"), 1);
  EXPECT_EQ(Audio()->Count("SetCodecType(4098,0)"), 1);
  // Voice detection follows the record here, whereas the masks and switches of the other push
  // force it on.
  EXPECT_EQ(Audio()->Count("EnableVAD(0)"), 1);
  const AudioParam p = ParamOf(logic_);
  EXPECT_EQ(p.uiFecArg2, 9u);
  EXPECT_EQ(p.uiFecArg3, 8u);
  EXPECT_EQ(p.uiPacketMs, 40u);
}

// ---- Speaking ----

class SpeakingTest : public AudioLogicFixture {};

// With a period of 1000 ms and a count of 3, a member goes on speaking through three ticks without
// sound and is dropped at the fourth.
TEST_F(SpeakingTest, AMemberHeardOnceStopsAtTheFourthTickAfter) {
  logic_->SetSpeakingCheck(1000, 3);
  EXPECT_TRUE(logic_->IsCheckTimerRunning());
  // Heard on the caller's thread, reported there.
  logic_->CheckUserAudio(7);
  EXPECT_TRUE(logic_->IsSpeaking(7));
  EXPECT_FALSE(sink_->LastOnWorkThread());
  AdvanceMs(1000);
  // Being heard while already speaking gives no new report, but it starts the count over. Without
  // it the stop would come one tick earlier.
  logic_->CheckUserAudio(7);  // heard again: counts from here
  EXPECT_EQ(sink_->Take(), (Strings{"switch 7|||"}));
  for (int tick = 1; tick <= 3; ++tick) {
    AdvanceMs(1000);
    EXPECT_TRUE(logic_->IsSpeaking(7)) << tick;
  }
  EXPECT_TRUE(sink_->Take().empty());
  AdvanceMs(1000);
  EXPECT_FALSE(logic_->IsSpeaking(7));
  EXPECT_EQ(sink_->Take(), (Strings{"switch |7||"}));
  // The stop comes from the timer, so it is reported on the work thread, unlike the start above.
  EXPECT_TRUE(sink_->LastOnWorkThread());
  EXPECT_EQ(lines_.count("OnTimer noSpeaking uin = 7"), 1);
}

TEST_F(SpeakingTest, TheBlacklistAndTheKilledTimer) {
  logic_->CheckUserAudio(5);  // the check is off
  EXPECT_FALSE(logic_->IsSpeaking(5));
  logic_->SetSpeakingCheck(1000, 3);
  logic_->Blacklist_Add(8);
  logic_->CheckUserAudio(8);
  logic_->CheckUserAudio(7);
  logic_->CheckUserAudio(9);
  logic_->Blacklist_Add(7);
  // The first two slots of a report hold who started and who stopped, the last two concern the
  // blacklist. A blacklisted 8 never appears as started, and blacklisting 7 while it speaks fills
  // the second and third slot in one report.
  EXPECT_EQ(sink_->Take(), (Strings{"switch ||8|", "switch 7|||", "switch 9|||", "switch |7|7|"}));
  // Both lists come back in ascending order, not in the order of the calls: 8 was added before 7,
  // and 9 spoke before 8.
  EXPECT_EQ(logic_->GetBlacklist(), (std::vector<uint64_t>{7, 8}));
  EXPECT_TRUE(logic_->IsInBlacklist(8));
  logic_->Blacklist_Remove(8);
  logic_->CheckUserAudio(8);
  EXPECT_EQ(logic_->GetSpeakingList(), (std::vector<uint64_t>{8, 9}));
  // Turning the check off ends the remaining speakers in a single report and stops the timer.
  logic_->SetSpeakingCheck(0, 0);
  EXPECT_EQ(sink_->Take(), (Strings{"switch |||8", "switch 8|||", "switch |8,9||"}));
  EXPECT_FALSE(logic_->IsCheckTimerRunning());
  // The timer is gone: nothing ticks any more.
  logic_->SetSpeakingCheck(1000, 0);
  logic_->CheckUserAudio(4);
  AdvanceMs(10000);
  EXPECT_TRUE(sink_->Take().empty());
}

TEST_F(SpeakingTest, UserValuesAndTheDataIssue) {
  uint64_t value = 0;
  EXPECT_FALSE(logic_->GetUserValue(3, &value, true));
  // The value needs more than 32 bits; cut down it would read back as 1.
  logic_->SetUserValue(3, 0x100000001ull);
  EXPECT_TRUE(logic_->GetUserValue(3, &value, true));
  EXPECT_EQ(value, 0x100000001ull);
  EXPECT_TRUE(logic_->GetUserValue(3, &value, false));
  // With false as the last argument the method answers a tick count in 32 bits instead of the
  // stored value.
  EXPECT_EQ(value, static_cast<uint32_t>(xp_gettickcount()));
  logic_->DetectAudioDataIssue(1);
  EXPECT_EQ(sink_->Take(), (Strings{"issue 1"}));
}

TEST_F(SpeakingTest, ResetForgetsTheRoomButKeepsTheSinkWhichDestroyLetsGo) {
  logic_->SetSpeakingCheck(1000, 3);
  logic_->Blacklist_Add(8);
  logic_->CheckUserAudio(7);
  AudioSpeciLimit limit;
  // Set here so that the missing limit further down proves ResetState cleared it.
  limit.Codec = 4102;
  logic_->SetAudioSpeciLimit(limit);
  sink_->Take();

  logic_->ResetState();
  // The speaker is reported stopped as the timer goes; the blacklist and
  // the engine go with it.
  EXPECT_EQ(sink_->Take(), (Strings{"switch |7||"}));
  EXPECT_FALSE(logic_->IsCheckTimerRunning());
  EXPECT_TRUE(logic_->GetSpeakingList().empty());
  EXPECT_TRUE(logic_->GetBlacklist().empty());
  EXPECT_EQ(logic_->GetEngineStat(nullptr, nullptr), 0);
  EXPECT_EQ(lines_.count("ResetState Start."), 1);
  EXPECT_EQ(lines_.count("ResetState end."), 1);
  // The sink stays.
  logic_->DetectAudioDataIssue(0);
  EXPECT_EQ(sink_->Take(), (Strings{"issue 0"}));
  // Bound again, the room request carries no special limit any more.
  ASSERT_TRUE(logic_->Init(engine_.engine, nullptr, sink_.get()));
  tagMediaDeviceAbility ability;
  // A blob without records is enough for FillAudioLimit to succeed, so the null pAudParam below is
  // due to the limit alone.
  ability.audioCaps = hex("87654321 0001 12345678");
  tagAVGAbilityOption* option = new tagAVGAbilityOption();
  ASSERT_TRUE(logic_->FillAudioLimit(&ability, option));
  EXPECT_EQ(option->pAudParam, nullptr);
  option->Release();

  // Destroy lets the sink go: nothing reaches it afterwards.
  logic_->SetSpeakingCheck(1000, 3);
  logic_->CheckUserAudio(9);
  EXPECT_EQ(sink_->Take(), (Strings{"switch 9|||"}));
  // Destroy first reports that 9 stopped and then lets the sink go, which is why that report is
  // the last one taken. The blacklist also refuses entries from then on.
  logic_->Destroy();
  EXPECT_TRUE(logic_->GetSpeakingList().empty());
  logic_->DetectAudioDataIssue(0);
  logic_->Blacklist_Add(5);
  EXPECT_TRUE(logic_->GetBlacklist().empty());
  EXPECT_EQ(sink_->Take(), (Strings{"switch |9||"}));
}

// ---- Abilities ----

class AbilityTest : public AudioLogicFixture {};

TEST_F(AbilityTest, FillAudioLimitWritesTheBlobTheMasksAndTheSpecialLimit) {
  tagMediaDeviceAbility ability;
  // One record: codec 4102, 1000..10000 bit/s, typical 5000, DTX RS FEC.
  ability.audioCaps = hex("87654321 0001 1006 0064 03E8 01F4 00E0 12345678");
  AudioSpeciLimit limit;
  limit.Codec = 4102;
  limit.Fec = 1;
  logic_->SetAudioSpeciLimit(limit);
  tagAVGAbilityOption* option = new tagAVGAbilityOption();
  ASSERT_TRUE(logic_->FillAudioLimit(&ability, option));
  EXPECT_EQ(option->audio.dwVersion, 1u);
  EXPECT_EQ(option->audio.dwCheckInfo, 0u);
  EXPECT_EQ(roomtest::bytesOf(option->audio.bufEncode), hex("00B000B0"));
  Bytes twice = ability.audioCaps;
  twice.insert(twice.end(), ability.audioCaps.begin(), ability.audioCaps.end());
  // The decode buffer holds the capability blob twice, back to back.
  EXPECT_EQ(roomtest::bytesOf(option->audio.bufDecode), twice);
  ASSERT_NE(option->pAudParam, nullptr);
  EXPECT_EQ(option->pAudParam->dwCodec, 4102u);
  EXPECT_EQ(option->pAudParam->dwFecFlag, 1u);
  // Fields of the special limit that were not set go out as 0.
  EXPECT_EQ(option->pAudParam->dwFs, 0u);
  EXPECT_EQ(lines_.count("FillAudioSpeciLimit Codec:4102 Fs:0 Ch:0 Duration:0 Bitrate:0 Aec:0 Agc:0 Ans:0 Vad:0 Fec:1"), 1);

  // On the wire: tags 6 to 9 with the masks least significant byte first,
  // then tag 10.
  option->audio = tagAVGAudioLimit();
  // Clearing both parts filled above leaves the encoder without the blob and the special limit, so
  // neither appears in the bytes below.
  option->pAudParam.reset();
  AVGRoomLogic::CmdCodec::CAVGAbilityCodec codec;
  CBIBuffer out;
  ASSERT_TRUE(codec.Encode(option, out));
  // The bit for a tag is its number less one: tags 6 to 10 set bits 5 to 9, which is 0x3E0.
  EXPECT_EQ(option->dwFlag, 0x3E0u);
  EXPECT_EQ(roomtest::bytesOf(out),
            hex("0005 0006 0002 AA88 0007 0002 00B0 0008 0002 AA88 0009 0002 00B0 000A 0001 03"));
  option->Release();
}

TEST_F(AbilityTest, FillAudioLimitRefusesWhatItCannotRead) {
  tagAVGAbilityOption* option = new tagAVGAbilityOption();
  tagMediaDeviceAbility ability;
  EXPECT_FALSE(logic_->FillAudioLimit(&ability, option));  // no blob
  EXPECT_EQ(lines_.count(" AudioCapabilityDec audio enc err"), 1);
  EXPECT_FALSE(logic_->FillAudioLimit(nullptr, option));
  // Neither refusal leaves a mark on the option, so the caller can go on using it.
  EXPECT_EQ(option->dwFlag, 0u);
  option->Release();
}

// A blob of `records` records (codec 4097 + i, rates 10, 20, 30 in
// tens) and the end magic.
Bytes Blob(int records) {
  // Size is 4 bytes of magic, 2 of version, 10 for each record and 4 of end magic: 20 bytes for
  // one record, 180 for seventeen.
  Bytes blob = hex("87654321 0001");
  for (int i = 0; i < records; ++i) {
    const Bytes record = {0x10, static_cast<uint8_t>(0x01 + i), 0, 1, 0, 2, 0, 3, 0, 0x03};
    blob.insert(blob.end(), record.begin(), record.end());
  }
  const Bytes end = hex("12345678");
  blob.insert(blob.end(), end.begin(), end.end());
  return blob;
}

TEST(AudioCapabilityDecTest, ReadsRecordsAndRefusesBrokenBlobs) {
  roomtest::WriterLines lines;
  // Raises the threshold so that lines up to level 5 are counted as well.
  LogWriter::GetInstance()->SetLogLevel(5);
  tagAudioCapList list;
  const Bytes one = Blob(1);
  ASSERT_EQ(one.size(), 20u);
  ASSERT_TRUE(AudioCapabilityDec(one.data(), 20, &list));
  EXPECT_EQ(list.uiValid, 1u);
  ASSERT_EQ(list.uiCount, 1u);
  EXPECT_EQ(list.codecs[0].uiType, 4097u);
  EXPECT_EQ(list.codecs[0].uiMinRate, 10u);
  EXPECT_EQ(list.codecs[0].uiMaxRate, 20u);
  EXPECT_EQ(list.codecs[0].uiTypicalRate, 20u);  // 30 lowered to the maximum
  EXPECT_EQ(list.codecs[0].ucComplexity, 3);
  EXPECT_EQ(list.codecs[0].ucDTX, 0);

  // The typical rate raised to the minimum; the flags byte.
  const Bytes low = hex("87654321 0001 1006 0064 03E8 0001 00C5 12345678");
  // The typical rate of 10 lies under the minimum of 1000 and is lifted to it. The flags byte C5
  // is 1100 0101: the top bit is DTX, the next RS, the third, clear here, FEC, and the low bits
  // give complexity 5.
  ASSERT_TRUE(AudioCapabilityDec(low.data(), static_cast<int32_t>(low.size()), &list));
  EXPECT_EQ(list.codecs[0].uiTypicalRate, 1000u);
  EXPECT_EQ(list.codecs[0].ucDTX, 1);
  EXPECT_EQ(list.codecs[0].ucRS, 1);
  EXPECT_EQ(list.codecs[0].ucFEC, 0);
  EXPECT_EQ(list.codecs[0].ucComplexity, 5);

  // Seventeen records: the last is dropped.
  const Bytes many = Blob(17);
  // Too many records are no failure: the first 16 are kept, a line is logged and the answer is
  // true. The last one kept has codec 4097 + 15 = 4112.
  ASSERT_TRUE(AudioCapabilityDec(many.data(), static_cast<int32_t>(many.size()), &list));
  EXPECT_EQ(list.uiCount, 16u);
  EXPECT_EQ(list.codecs[15].uiType, 4112u);
  EXPECT_EQ(lines.count("codec cap num is not enough"), 1);

  // No records at all.
  const Bytes none = Blob(0);
  ASSERT_TRUE(AudioCapabilityDec(none.data(), static_cast<int32_t>(none.size()), &list));
  EXPECT_EQ(list.uiCount, 0u);

  struct Broken {
    std::string bytes;
    std::string line;
  };
  // The number in an error line is what was read in place of the magic word. After half a record
  // the next four bytes, 1006 0064, are taken as the end magic and read as 268828772. With a stray
  // byte the magic itself is right, yet the blob is refused because it does not end there. Where
  // fewer than four bytes remain, the number is 0.
  for (const Broken& b : {Broken{"12345678 0001 12345678", " unse_cap_magicword_begin err: 305419896 "},
                          Broken{"87654321 0002 12345678", " ucCap_ver unKnow version : 2 "},
                          Broken{"876543", " unse_cap_magicword_begin err: 0 "},
                          // Half a record before the end magic.
                          Broken{"87654321 0001 1006 0064 03 12345678", "unse_cap_magicword_end : 268828772 "},
                          // A whole record and a stray byte.
                          Broken{"87654321 0001 1006 0064 03E8 01F4 00E0 12345678 00",
                                 "unse_cap_magicword_end : 305419896 "},
                          Broken{"87654321 0001 1006 0064 03E8 01F4 00E0 12345679", "unse_cap_magicword_end : 305419897 "},
                          Broken{"87654321 0001 123456", "unse_cap_magicword_end : 0 "}}) {
    const Bytes bytes = hex(b.bytes);
    // Preset to a wrong value, so the zero below proves that a failed decode clears the list.
    list.uiCount = 9;
    EXPECT_FALSE(AudioCapabilityDec(bytes.data(), static_cast<int32_t>(bytes.size()), &list)) << b.bytes;
    EXPECT_EQ(list.uiCount, 0u) << b.bytes;
    EXPECT_EQ(list.uiValid, 0u) << b.bytes;
    EXPECT_EQ(lines.count(b.line), 1) << b.bytes;
  }
  EXPECT_FALSE(AudioCapabilityDec(nullptr, 20, &list));
  EXPECT_EQ(lines.count("param err"), 1);
}

TEST(AudioEncRowTest, MasksPickTheHighestListedRow) {
  struct Case {
    bool stereo;
    std::string mask;
    int row;
  };
  // A mask is read low byte first and the highest bit wins: AA88 is 0x88AA and gives 15, 0003 has
  // bits 8 and 9 and gives 9. The answer is -1 for an empty or zero mask, for bit 16 and for rows
  // that cannot be picked, such as mono row 2 and stereo row 8.
  for (const Case& c : {Case{false, "0010", 12}, Case{false, "AA88", 15}, Case{true, "AA88", 15},
                        Case{true, "02", 1}, Case{false, "0003", 9}, Case{false, "", -1}, Case{false, "0000", -1},
                        Case{false, "000001", -1}, Case{true, "0001", -1}, Case{false, "04", -1}}) {
    tag_bi_buf mask;
    const Bytes bytes = hex(c.mask);
    mask.SetBuf(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(PickAudioEncRow(c.stereo, mask), c.row) << c.mask << " stereo " << c.stereo;
  }
  const tagAudioEncRow& row = AudioEncRow(true, 11);
  EXPECT_EQ(row.uiSampleRate, 16000u);
  EXPECT_EQ(row.uiChannels, 2u);
  EXPECT_EQ(row.uiCodecType, 4098u);
  EXPECT_EQ(row.uiBitRate, 50000u);
}

}  // namespace avgaudiologic_test
