// The engine's audio parameter record: its comparison, how it reaches the
// speech engine and its DSP and jitter interfaces, and its cache with the
// forced re-apply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineTestSupport.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoPacketTestSupport.h"

namespace audioparam_test {

using mediaenginetest::EngineRef;
using mediaenginetest::FakeAudioEngine;
using mediaenginetest::FakeFactory;
using Calls = std::vector<std::string>;
using videopacket_test::LogCapture;

// A record with a distinct value in every field.
AudioParam distinctRecord() {
  AudioParam p;
  p.uiSampleRate = 16000;
  p.uiCodecType = 4103;
  p.uiChannels = 2;
  p.uiBitRate = 32000;
  p.uiPacketMs = 40;
  p.uiFecArg1 = 30;
  p.uiFecArg2 = 6;
  p.uiFecArg3 = 4;
  p.uiArg4 = 11;
  p.uiArg5 = 12;
  p.bAEC = 0;
  p.bAGC = 1;
  p.bNS = 1;
  p.bDTX = 1;
  p.bVAD = 0;
  p.bFB = 0;
  p.uiDspWord = 0x05021F40;  // dynamics 5, VAD kind 2, maximum volume 8000 / 1000
  p.uiJitterMaxLower = 300;
  p.uiJitterMaxUpper = 900;
  p.uiJitterMaxPercent = 35;
  p.uiJitterMinDelay = 120;
  return p;
}

// Each case changes one field of a fresh copy, so a field left out of the comparison shows under
// its own name. The reserved bytes count too: a record that differs only there has to be applied
// again.
TEST(AudioParamRecordTest, EveryFieldTakesPartInTheComparison) {
  const AudioParam base = distinctRecord();
  const struct {
    const char* field;
    void (*change)(AudioParam*);
  } cases[] = {
      {"sample rate", [](AudioParam* p) { p->uiSampleRate = 8000; }},
      {"argument 5", [](AudioParam* p) { p->uiArg5 = 0; }},
      {"FB", [](AudioParam* p) { p->bFB = 1; }},
      {"DSP word", [](AudioParam* p) { p->uiDspWord = 1; }},
      {"jitter lower bound", [](AudioParam* p) { p->uiJitterMaxLower = 301; }},
      {"minimum delay", [](AudioParam* p) { p->uiJitterMinDelay = 0; }},
      {"last carried byte", [](AudioParam* p) { p->reserved[4] = 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    AudioParam changed = base;
    c.change(&changed);
    EXPECT_FALSE(changed == base);
  }
  EXPECT_TRUE(distinctRecord() == base);
}

// A default record has a zero DSP word, which makes SetAudParam send no DSP settings; its jitter
// bounds of 0 are sent all the same.
TEST(AudioParamRecordTest, DefaultsAreTheVoiceSettings) {
  const AudioParam p;
  EXPECT_EQ(p.uiSampleRate, 8000u);
  EXPECT_EQ(p.uiCodecType, 4102u);
  EXPECT_EQ(p.uiChannels, 1u);
  EXPECT_EQ(p.uiBitRate, 15000u);
  EXPECT_EQ(p.uiPacketMs, 20u);
  EXPECT_EQ(p.bNS, 1);
  EXPECT_EQ(p.bVAD, 1);
  EXPECT_EQ(p.bFB, 1);
  EXPECT_EQ(p.bAEC + p.bAGC + p.bDTX, 0);
  EXPECT_EQ(p.uiDspWord, 0u);
  EXPECT_EQ(p.uiJitterMinDelay, 0u);
}

// Holds the fake factory and the log capture for as long as a test's engines live, because each
// test creates its EngineRef inside its own body.
class AudioParamTest : public ::testing::Test {
 protected:
  AudioParamTest() { LogWriter::GetInstance()->SetLogLevel(5); }
  // Brings the speech engine up and returns the fake just made for it. The calls made during
  // start-up are dropped, so a test sees only what it causes itself. After the audio engine was
  // taken down, this has to be called again for the new fake.
  FakeAudioEngine* start(EngineRef& engine) {
    EXPECT_EQ(engine->InitAudEngine(), 1);
    FakeAudioEngine* fake = FakeFactory::Last();
    fake->ClearCalls();
    return fake;
  }
  FakeFactory factory_;
  LogCapture log_;
};

TEST_F(AudioParamTest, ARecordReachesTheSpeechEngineAndItsInterfacesInOrder) {
  EngineRef engine(0);
  FakeAudioEngine* fake = start(engine);
  const AudioParam p = distinctRecord();
  EXPECT_EQ(engine->SetAudParam(&p), 1);
  // The whole list is 19 calls, the number later tests use to tell a full application from a
  // skipped one. The FEC values are split, 30 as the type and 6 and 4 as parameters, and the spare
  // parameters go crosswise: uiArg5 to B before uiArg4 to A.
  EXPECT_EQ(fake->Calls(), (Calls{"SetAudioFormat(16000,2)", "SetBitRate(32000,0)", "SetCodecType(4103,0)",
                                  "SetFECType(30,0)", "SetFECParam(6,4,0)", "SetSpareParamB(12)", "SetPacketSpan(40)",
                                  "SetSpareParamA(11)", "EnableAECMAEC(0)", "EnableAGC(1)", "EnableNS(1)",
                                  "EnableDTX(1)", "EnableVAD(0)", "EnableStreamStat(0)", "SetDSPParam(preAGCdy)",
                                  "SetDSPParam(preVADkind)", "SetDSPParam(preAGCvvolmax)", "SetJitterMinDelay(120)",
                                  "SetJitterMaxDelayRange(300,900,35)"}));
  EXPECT_TRUE(log_.contains("[INFO] codetype:4103 16000 2 32000  FEC arg:30,6,4 Arg: 12 40 11 DTX:1 VAD:0 AEC:0 NS:1 "
                       "AGC:1 FB:0"));
  EXPECT_TRUE(log_.contains("CMultiMediaEngine::SetAudParam android platform skip the setting,baecm:Y bagcw:Y aec:N "
                       "agc:Y ns:Y dtx:Y vad:N"));
  EXPECT_TRUE(log_.contains("[DSP]CMultiMediaEngine:DSPparameter has been set by server:dy[5.000000]vadkind[2.000000]"
                       "fbmax[8.000000]"));
  AudioParam cached;
  ASSERT_TRUE(engine->CachedAudParam(&cached));
  EXPECT_EQ(cached, p);
}

// The top byte is the dynamics, the next byte the VAD kind, and the low 16 bits the maximum volume
// in thousandths. 0xFF000001 gives 255, 0 and 0.001, so the top byte is read as unsigned;
// 0x0001FFFF gives 0, 1 and 65535 / 1000.
TEST_F(AudioParamTest, TheDspWordSplitsIntoThreeSettings) {
  const struct {
    uint32_t word;
    float dynamics;
    float vadKind;
    float maxVolume;
  } cases[] = {
      {0x05021F40, 5.0f, 2.0f, 8.0f},
      {0xFF000001, 255.0f, 0.0f, 0.001f},
      {0x0001FFFF, 0.0f, 1.0f, 65.535f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // A new engine for each word starts with no cached record and an empty list of DSP settings.
    EngineRef engine(0);
    FakeAudioEngine* fake = start(engine);
    AudioParam p;
    p.uiDspWord = c.word;
    ASSERT_EQ(engine->SetAudParam(&p), 1);
    ASSERT_EQ(fake->dsp.size(), 3u);
    const char* keys[3] = {"preAGCdy", "preVADkind", "preAGCvvolmax"};
    const float values[3] = {c.dynamics, c.vadKind, c.maxVolume};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(fake->dsp[i].section, "DSP1.0");
      EXPECT_EQ(fake->dsp[i].key, keys[i]);
      EXPECT_EQ(fake->dsp[i].type, 2);
      EXPECT_FLOAT_EQ(fake->dsp[i].value, values[i]);
    }
  }
}

TEST_F(AudioParamTest, AZeroDspWordLeavesTheDspSettingsAlone) {
  EngineRef engine(0);
  FakeAudioEngine* fake = start(engine);
  AudioParam zero;
  // A value other than the default makes the jitter call easy to recognise at the end of the list.
  zero.uiJitterMinDelay = 7;
  ASSERT_EQ(engine->SetAudParam(&zero), 1);
  EXPECT_TRUE(fake->dsp.empty());
  EXPECT_FALSE(log_.contains("[DSP]"));
  // The jitter values go on without the DSP word.
  const Calls calls = fake->Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "SetJitterMinDelay(7)");
  EXPECT_EQ(calls.back(), "SetJitterMaxDelayRange(0,0,0)");
}

TEST_F(AudioParamTest, MissingFeatureInterfacesAreSkipped) {
  EngineRef engine(0);
  FakeAudioEngine* fake = start(engine);
  // The interfaces are withdrawn after start-up, so the test relies on their being asked for while
  // the record is applied.
  fake->offerDsp = false;
  fake->offerJitter = false;
  const AudioParam p = distinctRecord();
  EXPECT_EQ(engine->SetAudParam(&p), 1);
  const Calls calls = fake->Calls();
  // This is the fourteenth call of the full list; the three DSP and two jitter calls after it drop
  // out. The record still counts as applied and is cached.
  EXPECT_EQ(calls.back(), "EnableStreamStat(0)");
  EXPECT_TRUE(fake->dsp.empty());
  AudioParam cached;
  ASSERT_TRUE(engine->CachedAudParam(&cached));
  EXPECT_EQ(cached, p);
}

TEST_F(AudioParamTest, AnUnchangedRecordAppliesOnceUntilAReapplyForcesEveryCall) {
  EngineRef engine(0);
  AudioParam p = distinctRecord();
  // This failed attempt must not fill the cache, or the first call with a speech engine would be
  // skipped as unchanged.
  EXPECT_EQ(engine->SetAudParam(&p), 0);  // no speech engine yet
  FakeAudioEngine* fake = start(engine);
  EXPECT_EQ(engine->SetAudParam(nullptr), 0);
  fake->ClearCalls();

  ASSERT_EQ(engine->SetAudParam(&p), 1);
  EXPECT_FALSE(fake->Calls().empty());
  fake->ClearCalls();
  // An unchanged record answers 1 like an applied one, so only the recorded calls tell the two
  // apart.
  EXPECT_EQ(engine->SetAudParam(&p), 1);
  EXPECT_TRUE(fake->Calls().empty());
  // One carried byte is a different record.
  p.reserved[0] = 9;
  EXPECT_EQ(engine->SetAudParam(&p), 1);
  EXPECT_FALSE(fake->Calls().empty());
  fake->ClearCalls();
  EXPECT_EQ(engine->SetAudParam(&p), 1);
  EXPECT_TRUE(fake->Calls().empty());

  // The re-apply sends the cached record, and from then on every call
  // applies, the same record included.
  EXPECT_EQ(engine->ReapplyAudParam(), 1);
  EXPECT_EQ(fake->Calls().front(), "SetAudioFormat(16000,2)");
  // Several rounds show that the force is not used up by the first call after the re-apply.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    fake->ClearCalls();
    EXPECT_EQ(engine->SetAudParam(&p), 1);
    EXPECT_EQ(fake->Calls().size(), 19u);
  }
  fake->ClearCalls();
  EXPECT_EQ(engine->ReapplyAudParam(), 1);
  EXPECT_EQ(fake->Calls().size(), 19u);
}

TEST_F(AudioParamTest, AReapplyBeforeAnyRecordSendsNothingButStillForces) {
  EngineRef engine(0);
  // The call fails, but its force mark stays and outlasts the start of the audio engine. That is
  // why the second, identical SetAudParam below makes all 19 calls instead of none.
  EXPECT_EQ(engine->ReapplyAudParam(), 0);  // no speech engine, nothing cached
  FakeAudioEngine* fake = start(engine);
  const AudioParam p = distinctRecord();
  ASSERT_EQ(engine->SetAudParam(&p), 1);
  fake->ClearCalls();
  EXPECT_EQ(engine->SetAudParam(&p), 1);
  EXPECT_EQ(fake->Calls().size(), 19u);
}

// A cache that outlived the audio engine would make the next one skip the record and run on its
// defaults.
TEST_F(AudioParamTest, TakingTheAudioEngineDownForgetsTheCache) {
  EngineRef engine(0);
  FakeAudioEngine* fake = start(engine);
  const AudioParam p = distinctRecord();
  ASSERT_EQ(engine->SetAudParam(&p), 1);
  ASSERT_EQ(engine->UnInitAudEngine(), 1);
  AudioParam cached;
  EXPECT_FALSE(engine->CachedAudParam(&cached));
  // Without a speech engine the record is refused and not cached, so the call after the restart is
  // again a first one.
  EXPECT_EQ(engine->SetAudParam(&p), 0);
  fake = start(engine);
  // A new audio engine starts from its defaults: the same record is whole again.
  EXPECT_EQ(engine->SetAudParam(&p), 1);
  EXPECT_EQ(fake->Calls().size(), 19u);
}

TEST_F(AudioParamTest, CodecAndFecSettersForwardAndAnswerOneWithoutSpeechEngine) {
  EngineRef engine(0);
  // Unlike SetAudParam, which answers 0 here, these two setters answer 1 even with no speech
  // engine to forward to.
  EXPECT_EQ(engine->SetAudCodec(4106, 48000, 2, 25000), 1);
  EXPECT_EQ(engine->SetAudFecArg(10, 3, 2), 1);
  FakeAudioEngine* fake = start(engine);
  EXPECT_EQ(engine->SetAudCodec(4106, 48000, 2, 25000), 1);
  EXPECT_EQ(engine->SetAudFecArg(10, 3, 2), 1);
  // SetAudCodec takes codec, sample rate, channels and bit rate, but passes on the format first,
  // then the bit rate and the codec last.
  EXPECT_EQ(fake->Calls(), (Calls{"SetAudioFormat(48000,2)", "SetBitRate(25000,0)", "SetCodecType(4106,0)",
                                  "SetFECType(10,0)", "SetFECParam(3,2,0)"}));
  // Neither touches the record's cache.
  AudioParam cached;
  EXPECT_FALSE(engine->CachedAudParam(&cached));
}

TEST_F(AudioParamTest, ReselectingADeviceAppliesTheCacheOnlyWhileRecording) {
  EngineRef engine(0);
  FakeAudioEngine* fake = start(engine);
  const AudioParam p = distinctRecord();
  ASSERT_EQ(engine->SetAudParam(&p), 1);
  // Without the force the cached record would be skipped as unchanged, and the test could not see
  // whether reselecting a device sends it.
  ASSERT_EQ(engine->ReapplyAudParam(), 1);  // forced: the cache is sent again
  fake->ClearCalls();
  EXPECT_EQ(engine->ReselectAudioDevice(0), 1);
  EXPECT_EQ(fake->Calls(), Calls{"SelCapDev(2)"});
  tagAudioDeviceArg device;
  // The running encode stream is what counts as recording here; before it, reselecting only chose
  // the capture device.
  ASSERT_EQ(engine->StartStream(enMEStream_AudioEnc, &device), 1);
  fake->ClearCalls();
  EXPECT_EQ(engine->ReselectAudioDevice(0), 1);
  const Calls calls = fake->Calls();
  // One device selection and the 19 calls of the full record, in that order, so the settings reach
  // the newly selected device.
  ASSERT_EQ(calls.size(), 20u);
  EXPECT_EQ(calls[0], "SelCapDev(2)");
  EXPECT_EQ(calls[1], "SetAudioFormat(16000,2)");
}

}  // namespace audioparam_test
