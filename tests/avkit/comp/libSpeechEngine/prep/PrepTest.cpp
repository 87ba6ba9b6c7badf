// The pre-processing node: frames let through while there is voice and for
// the hangover after it, the voice events, the observer's extra frames,
// the frame queue and the input dump.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/comp/libSpeechEngine/CAgcFeedbackEvent.h"
#include "avkit/comp/libSpeechEngine/KavoSpeechKernels.h"
#include "avkit/comp/libSpeechEngine/prep/CPrep.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/CParserRegistry.h"
#include "avkit/comp/libStreamFramework/CWavDump.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace {

constexpr int32_t kRate = 16000;
constexpr int32_t kSamples = 320;  // 20 ms

// Records voice events only, code 1000, each with the index of the frame being processed. Step
// advances frame after both node calls, so anything raised during Init or the first Step is stored
// with frame 0.
struct VoiceEvents : CEngineEventSink {
  std::vector<std::pair<int32_t, int32_t>> events;  // (value, frame)
  int32_t frame = 0;
  int32_t OnEngineEvent(int32_t code, int32_t value, int32_t) override {
    if (code == 1000) events.emplace_back(value, frame);
    return 0;
  }
  int CountOf(int32_t value) const {
    int n = 0;
    for (const auto& e : events) n += e.first == value;
    return n;
  }
};

// A voiced frame: harmonics of a 150 Hz pitch, or a silent one.
std::vector<int16_t> Voiced(int32_t index, double amplitude = 6000.0) {
  std::vector<int16_t> s(kSamples);
  for (int32_t i = 0; i < kSamples; ++i) {
    // Time runs on from index, so consecutive frames join without a phase jump. The eight
    // harmonics sum to at most about 2.72, so the default amplitude peaks below 8200 and fits 16
    // bits.
    const double t = static_cast<double>(index * kSamples + i) / kRate;
    double v = 0;
    for (int h = 1; h <= 8; ++h) v += std::sin(2 * M_PI * 150.0 * h * t) / h;
    s[i] = static_cast<int16_t>(amplitude * v / 2.0);
  }
  return s;
}

std::vector<int16_t> Silent() { return std::vector<int16_t>(kSamples, 0); }

class PrepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A parameterised test's name ends in a slash and a number, such as "/0", so the path can gain
    // a further level. That is why create_directories is used, which makes the parents too.
    dir = std::filesystem::temp_directory_path() /
          ("prep_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    registry.SetEventSink(&sink);
    registry.SetDumpDirectory(dir.string());
    prep.Register(&registry);
    CParStrmType* t = nullptr;
    // Create hands over a reference of its own, which the Release below gives back once the node
    // has its input type.
    CPCMStrmType::Create(&t, kRate, 1, 16, kKavoFrameDuration20ms);
    ASSERT_EQ(KAVO_OK, prep.SetInputType(0, t));
    t->Release();
  }
  void TearDown() override {
    prep.Uninit();
    // With an error code, a failed removal does not throw and so cannot fail a test that passed.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // One frame in and one out: the output result.
  int32_t Step(const std::vector<int16_t>& samples, int32_t sequence = 0) {
    auto* block = new CDatBlk(kSamples * 2);
    std::memcpy(block->Data(), samples.data(), kSamples * 2);
    // The descriptor lives on the stack, so it takes a reference for itself. When the node gives
    // back the one it took, the count stays above zero and nothing tries to delete a local.
    CDatBuf in;
    in.AddRef();
    in.SetBlock(block);
    in.length = kSamples * 2;
    in.sequence = sequence;
    // Each input is followed at once by one output, so the queue does not build up between steps.
    // Only the output's result is returned, as that tells whether the frame was sent or held back.
    prep.ProcessInput(0, &in);
    CDatBuf out;
    out.AddRef();
    const int32_t r = prep.ProcessOutput(0, &out);
    ++sink.frame;
    return r;
  }

  // Members are destroyed in reverse order: prep goes first, while the registry and the sink it
  // was connected to still exist.
  plat::ConsoleLog::Capture console;
  std::filesystem::path dir;
  VoiceEvents sink;
  CParserRegistry registry;
  CPrep prep;
};

class PrepHangoverTest : public PrepTest, public ::testing::WithParamInterface<int32_t> {};

// The parameter is the detector kind, so both kinds must keep the same hangover. KAVO_NO_MORE_ITEM
// means a frame sent while active, KAVO_OK one sent while inactive, and KAVO_NEED_INPUT one held
// back.
TEST_P(PrepHangoverTest, FramesFlowFiftyFramesAfterTheLastVoiceThenStop) {
  prep.EnableVAD(true);
  prep.SetVADKind(GetParam());
  ASSERT_EQ(KAVO_OK, prep.Init());
  std::vector<int32_t> results;
  std::vector<bool> voice;
  for (int i = 0; i < 60; ++i) {
    results.push_back(Step(Voiced(i)));
    voice.push_back(prep.LastFrameVoice());
  }
  for (int i = 0; i < 150; ++i) {
    results.push_back(Step(Silent()));
    voice.push_back(prep.LastFrameVoice());
  }
  // The detector may go on reporting voice for a while into the silence, so the hangover is
  // measured from the last frame it judged voice, not from frame 60.
  int last = -1;
  for (int i = 0; i < static_cast<int>(voice.size()); ++i) {
    if (voice[i]) last = i;
  }
  ASSERT_GE(last, 30) << "the voiced frames were not judged voice";
  // This bound also keeps the indexes below in range: with last at most 149, the switch comes by
  // frame 199 and at least ten of the 210 frames are left to show that sending stopped.
  ASSERT_LT(last, 150) << "the silence was judged voice";
  for (int i = 0; i <= last; ++i) ASSERT_EQ(KAVO_NO_MORE_ITEM, results[i]) << i;
  // If last is 65, frames 66 to 114 still go out as active, frame 115 is the switch and frames 116
  // to 209 are held back.
  for (int i = last + 1; i < last + 50; ++i) ASSERT_EQ(KAVO_NO_MORE_ITEM, results[i]) << i;
  EXPECT_EQ(KAVO_OK, results[last + 50]);  // the frame of the switch is still sent
  for (size_t i = last + 51; i < results.size(); ++i) ASSERT_EQ(KAVO_NEED_INPUT, results[i]) << i;
  // The node starts out active and reports it in frame 0, so the single 1 is that opening report,
  // and the voiced frames add no second one.
  EXPECT_EQ(1, sink.CountOf(0));
  EXPECT_EQ(1, sink.CountOf(1));
  EXPECT_EQ(0, sink.events.front().second);
  EXPECT_TRUE(kavo_log_test::KavoLogged(console, "[INFO] Prep -- VAD Voice [Inactive] Detected"));
}

INSTANTIATE_TEST_SUITE_P(DetectorKinds, PrepHangoverTest, ::testing::Values(0, 1));

TEST_F(PrepTest, DetectionOffSendsEveryFrame) {
  ASSERT_EQ(KAVO_OK, prep.Init());
  for (int i = 0; i < 120; ++i) ASSERT_EQ(KAVO_NO_MORE_ITEM, Step(i % 2 ? Silent() : Voiced(i))) << i;
  EXPECT_EQ(1, sink.CountOf(1));
  EXPECT_EQ(0, sink.CountOf(0));
  // Still active: when the countdown from 24 passes below zero, then from 25.
  EXPECT_EQ(4, sink.CountOf(2));
  // Index 0 is the opening report. After the first reload, 25 takes 26 frames to pass below zero,
  // so the reports come at frames 25, 51, 77 and 103. The next would be 129, beyond the 120
  // frames.
  EXPECT_EQ(25, sink.events[1].second);
  EXPECT_EQ(51, sink.events[2].second);
}

TEST_F(PrepTest, ObserverRequestLetsTwelveSilentFramesThrough) {
  prep.EnableVAD(true);
  prep.SetVADKind(0);
  ASSERT_EQ(KAVO_OK, prep.Init());
  // The node starts active, so the hangover has to run out before silent frames are held back. A
  // hundred frames are well past that.
  for (int i = 0; i < 100; ++i) Step(Silent());
  ASSERT_EQ(KAVO_NEED_INPUT, Step(Silent()));
  // The observer is not handed to the node and is created only after Init, so the node has to find
  // the shared instance while frames are running.
  CKAVODataObserver* observer = CKAVODataObserver::CreateInstance();
  // Going from 1 to 0 is what raises the stopped flag. The node then lets twelve silent frames out
  // and the flag is down again, so one request gives one run of frames.
  observer->SetDataSrc(eSrcMixToSend, 1);
  observer->SetDataSrc(eSrcMixToSend, 0);
  ASSERT_TRUE(observer->IsMixToSendStopped());
  for (int i = 0; i < 12; ++i) EXPECT_EQ(KAVO_OK, Step(Silent())) << i;
  EXPECT_EQ(KAVO_NEED_INPUT, Step(Silent()));
  EXPECT_FALSE(observer->IsMixToSendStopped());
  // The instance is shared by the whole process, so it is removed here to keep it from reaching
  // later tests.
  CKAVODataObserver::DestroyInstance();
}

TEST_F(PrepTest, MoreThanFourQueuedDropsTheOldest) {
  ASSERT_EQ(KAVO_OK, prep.Init());
  for (int32_t i = 1; i <= 6; ++i) {
    auto* block = new CDatBlk(kSamples * 2);
    std::memset(block->Data(), 0, kSamples * 2);
    // These descriptors stay queued after the loop body ends, so they live on the heap. The
    // Release below drops only the test's reference and leaves the queue's.
    auto* in = new CDatBuf;
    in->AddRef();
    in->SetBlock(block);
    in->length = kSamples * 2;
    in->sequence = i;
    prep.ProcessInput(0, in);
    in->Release();
  }
  EXPECT_EQ(4, prep.Queued());
  CDatBuf out;
  out.AddRef();
  ASSERT_EQ(KAVO_NO_MORE_ITEM, prep.ProcessOutput(0, &out));
  // Frames 1 and 2 were dropped to make room, so 3 to 6 remain and 3 comes out first.
  EXPECT_EQ(3, out.sequence);
  EXPECT_EQ(KAVO_BUF_NEW_FORMAT, out.flags & KAVO_BUF_NEW_FORMAT);  // the first frame after start
  ASSERT_EQ(KAVO_NO_MORE_ITEM, prep.ProcessOutput(0, &out));
  // The same output descriptor is passed again, so this also shows that its flags are written
  // afresh and not added to.
  EXPECT_EQ(0u, out.flags & KAVO_BUF_NEW_FORMAT);
  EXPECT_EQ(KAVO_INVALID_ARG, prep.ProcessOutput(1, &out));
}

TEST_F(PrepTest, FrameOfTheWrongLengthPassesUnanalysedAndMarksItsBit) {
  prep.EnableVAD(true);
  prep.SetVADKind(0);
  ASSERT_EQ(KAVO_OK, prep.Init());
  for (int i = 0; i < 60; ++i) Step(Silent());
  ASSERT_EQ(KAVO_NEED_INPUT, Step(Silent()));
  // 100 bytes are 50 samples, where the format set in SetUp gives 320. The input is still
  // accepted, and the mismatch shows only in the error bits.
  auto* block = new CDatBlk(100);
  std::memset(block->Data(), 0, 100);
  CDatBuf in;
  in.AddRef();
  in.SetBlock(block);
  in.length = 100;
  ASSERT_EQ(KAVO_OK, prep.ProcessInput(0, &in));
  // The bits are static and shared by all nodes, so only the one under test is compared.
  EXPECT_EQ(kPrepErrFrameLength, CPrep::GetErrorBits() & kPrepErrFrameLength);
  CDatBuf out;
  out.AddRef();
  EXPECT_EQ(KAVO_NEED_INPUT, prep.ProcessOutput(0, &out));  // the decision is the last analysed frame's
  EXPECT_EQ(KAVO_INVALID_ARG, prep.ProcessInput(1, &in));
}

TEST_F(PrepTest, InitAnnouncesTheGainResetAndTakesTheListenersSettings) {
  CAgcFeedbackEvent feedback;
  feedback.settings[0] = 12.0f;
  // The listener is set before Init because Init itself reads its settings and sends it the first
  // event, with level -20.
  prep.SetGainFeedback(&feedback);
  ASSERT_EQ(KAVO_OK, prep.Init());
  EXPECT_EQ(1, feedback.events);
  EXPECT_EQ(-20, feedback.lastLevel);
  EXPECT_TRUE(kavo_log_test::KavoLogged(console, "[Info][CPrep]: The settings is set before start."));
  EXPECT_TRUE(kavo_log_test::KavoLogged(console, "[Info][CPrep]: fst:9.000000->12.000000"));
  prep.EnableAGC(true);
  for (int i = 0; i < 10; ++i) Step(Voiced(i));
  EXPECT_GT(feedback.events, 1);  // the gain stage's words changed
  // The listener is a local and is gone before TearDown calls Uninit, so notifications are cleared
  // while it still exists.
  registry.ClearEventNotify();
}

TEST_F(PrepTest, TheGainStagesFeedbackKeepsTheCaptureAtUnityGain) {
  // The gain stage applies its digital gain to the frames itself; what it
  // reports must not turn the capture device down (a gain of 9 / 65535
  // silenced every captured frame after the first).
  std::vector<uint32_t> applied;
  // The lambda captures nothing and gets the vector back through the owner pointer. The vector is
  // declared first, so it outlives the listener that writes to it.
  CAgcFeedbackEvent feedback(&applied, [](void* owner, uint32_t level) {
    static_cast<std::vector<uint32_t>*>(owner)->push_back(level);
  });
  prep.SetGainFeedback(&feedback);
  ASSERT_EQ(KAVO_OK, prep.Init());
  prep.EnableAGC(true);
  for (int i = 0; i < 50; ++i) Step(Voiced(i));
  // Init already accounts for one event, so more than one means the gain stage reported too.
  // Without this check and the next, the loop over applied levels could pass with nothing to look
  // at.
  ASSERT_GT(feedback.events, 1);
  ASSERT_FALSE(applied.empty());
  for (uint32_t level : applied) EXPECT_EQ(level, 65535u);
  EXPECT_EQ(feedback.lastGain, KavoGainStage::kUnityGainWord);
  registry.ClearEventNotify();
}

tagParserProperty Property(const char* name, int32_t value) {
  tagParserProperty p{};
  // The structure carries its own size, filled in after the rest is zeroed. The name has to fit
  // propertyName together with its terminator.
  p.size = sizeof(p);
  std::strcpy(p.targetName, "prep");
  p.targetId = -1;
  std::strcpy(p.propertyName, name);
  p.value = value;
  return p;
}

TEST_F(PrepTest, InputDumpOpensAtOnceAndZeroOnlySwitchesOff) {
  const tagParserProperty on = Property("EnableInputDump", 1);
  ASSERT_EQ(KAVO_OK, prep.SetProperty(&on));
  EXPECT_TRUE(prep.InputDumpOn());
  EXPECT_TRUE(prep.InputDumpOpen());
  EXPECT_TRUE(std::filesystem::exists(dir / "MerivoxInputDump.wav"));
  // Zero stops the dump but keeps the file open, so on and open are two separate states.
  const tagParserProperty off = Property("EnableInputDump", 0);
  ASSERT_EQ(KAVO_OK, prep.SetProperty(&off));
  EXPECT_FALSE(prep.InputDumpOn());
  EXPECT_TRUE(prep.InputDumpOpen());
  const tagParserProperty data = Property("EnableDataDump", 1);
  ASSERT_EQ(KAVO_OK, prep.SetProperty(&data));
  EXPECT_TRUE(prep.DataDumpOn());
  prep.EnableVAD(true);
  prep.SetVADKind(0);
  ASSERT_EQ(KAVO_OK, prep.Init());
  Step(Voiced(0));
  // The file is read while the node is still running, so the header has to reach the disk by the
  // first frame and not only at Uninit.
  std::ifstream csv(dir / "VAD_DUMP2.csv");
  std::string header;
  std::getline(csv, header);
  EXPECT_EQ("Vol, AvgNoise, NoiseFloor, AvgSpeech, SNR, FrameType, P", header);
}

// A phrase as a recording holds it: syllables of a gliding pitch with an
// envelope and a little breath noise, written to a WAV file and read back.
std::vector<int16_t> PhraseFromWav(const std::filesystem::path& path) {
  std::vector<int16_t> phrase;
  uint32_t noise = 7;
  // Two seconds give 32000 samples, which is 100 whole frames. Each 0.4 s syllable sounds for 0.3
  // s and pauses for 0.1 s, and the fixed noise seed makes the phrase the same on every run.
  for (int32_t i = 0; i < kRate * 2; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double syllable = std::fmod(t, 0.4);
    const double envelope = syllable < 0.3 ? std::sin(M_PI * syllable / 0.3) : 0.0;
    const double pitch = 120.0 + 30.0 * std::sin(2 * M_PI * 0.7 * t);
    double v = 0;
    for (int h = 1; h <= 12; ++h) v += std::sin(2 * M_PI * pitch * h * t) / (h * 0.8 + 0.2);
    noise = noise * 1103515245u + 12345u;
    const double breath = (static_cast<double>((noise >> 16) & 0x7FFF) / 16384.0 - 1.0) * 60.0;
    phrase.push_back(static_cast<int16_t>(envelope * 3500.0 * v + breath));
  }
  CWavDump wav;
  EXPECT_EQ(0, wav.Open(path.string().c_str(), 1, kRate));
  wav.Write(phrase.data(), static_cast<int32_t>(phrase.size() * 2));
  wav.Close();
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The 44 bytes are the WAV header, skipped again when the samples are copied out. A function
  // that returns a value cannot use the ASSERT macros, hence EXPECT.
  EXPECT_EQ(44 + phrase.size() * 2, bytes.size());
  std::vector<int16_t> read((bytes.size() - 44) / 2);
  std::memcpy(read.data(), bytes.data() + 44, read.size() * 2);
  return read;
}

TEST_F(PrepTest, SpokenPhraseFromAWavStartsVoiceNearItsStart) {
  const std::vector<int16_t> phrase = PhraseFromWav(dir / "phrase.wav");
  prep.EnableVAD(true);
  prep.SetVADKind(1);
  ASSERT_EQ(KAVO_OK, prep.Init());
  // The lead must outlast the opening active state and its 50-frame hangover, so that the phrase
  // causes a fresh change to active.
  constexpr int kLeadFrames = 80;
  for (int i = 0; i < kLeadFrames; ++i) Step(Silent());
  ASSERT_EQ(1, sink.CountOf(0));  // the opening report went inactive in the silence
  for (size_t at = 0; at + kSamples <= phrase.size(); at += kSamples) {
    Step(std::vector<int16_t>(phrase.begin() + static_cast<long>(at), phrase.begin() + static_cast<long>(at + kSamples)));
  }
  ASSERT_GE(sink.CountOf(1), 2);
  int32_t started = -1;
  // The search starts at 1 to skip the opening report of frame 0. The upper limit below allows ten
  // frames, or 200 ms, because the first syllable swells up from zero.
  for (size_t i = 1; i < sink.events.size() && started < 0; ++i) {
    if (sink.events[i].first == 1) started = sink.events[i].second;
  }
  EXPECT_GE(started, kLeadFrames);
  EXPECT_LE(started, kLeadFrames + 10);
}

}  // namespace
