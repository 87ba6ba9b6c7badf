// The graph's settings as they reach the nodes: codec type, packet span
// and the frames rule, the redundancy settings, the processing switches by
// engine mode, the route, the DSP parameters and the capability block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libKAVO/QTTopo.h"
#include "avkit/comp/libSpeechEngine/AutoEnc.h"
#include "avkit/comp/libSpeechEngine/CAecmAec.h"
#include "avkit/comp/libKAVO/CFECEncParser.h"
#include "avkit/comp/libSpeechEngine/CMix.h"
#include "avkit/comp/libSpeechEngine/CQTEnc.h"
#include "avkit/comp/libSpeechEngine/prep/CPrep.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "tests/avkit/comp/libKAVO/EngineTestSupport.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace graph_settings_test {

using kavo_log_test::KavoLogged;

// Calls the setters of a realised engine's graph and reads the outcome back from the nodes behind
// it, not just from the return value. Graph makes the engine for a mode and keeps it in engine_,
// and a test that needs several engines releases one before asking for the next. This callback
// stands for an application that mixes into the send path: it reports success and leaves buffer,
// length and format untouched, as only its registration matters.
int32_t AppReadsMix(int32_t, uint8_t*, int32_t*, CKAVODataInterface::audio_param*, void*) { return 0; }

class GraphSettingsTest : public engine_test::ManualClockEngineFixture {
 protected:
  // Each call makes a new engine and overwrites engine_, so an earlier one has to be released
  // first. Null comes back when no engine could be made.
  CQTTopo* Graph(int32_t mode = 0) {
    engine_ = MakeRealisedEngine(mode);
    return engine_ != nullptr ? engine_->Topo() : nullptr;
  }
  CEngine* engine_ = nullptr;
};

TEST_F(GraphSettingsTest, CodecTypesOutsideTheFamilyBecomeSpeech) {
  struct Case {
    int32_t given;
    int32_t stored;
    bool warned;
  };
  // 4098 is the one value here that gets replaced, by 4102, with a warning. The other two pass
  // through silently.
  for (const Case c : {Case{4098, 4102, true}, Case{4106, 4106, false}, Case{4097, 4097, false}}) {
    CQTTopo* topo = Graph();
    ASSERT_NE(topo, nullptr);
    // Clearing the log keeps lines written while the engine was made out of the check for the
    // warning.
    log_.clear();
    EXPECT_EQ(topo->SetCodecType(c.given, 0), 0);
    int32_t stored = 0;
    topo->GetCodecType(&stored);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(topo->Encoder()->CodecType(), c.stored);
    EXPECT_FALSE(topo->Encoder()->CodecByFormat());
    // The text must equal the logged line character for character, its spelling included.
    const std::string warning =
        "[Warning][CQTTopo]: Codec type is Wrong: " + std::to_string(c.given) + ", use SILK by defualt.";
    EXPECT_EQ(KavoLogged(log_, warning), c.warned) << c.given;
    Release(engine_);
  }
}

// The stored spans fit (given + 10) / 20 * 20, held between 20 and 80. So 69 gives 79 / 20 = 3
// frames or 60 ms, 70 gives 80 / 20 = 4 frames or 80 ms, 90 would reach 100 and is capped, and 0
// and -5 are lifted to 20.
TEST_F(GraphSettingsTest, PacketSpansRoundToWholeFramesWithinEightyMilliseconds) {
  CQTTopo* topo = Graph();
  for (const auto& [given, stored] : std::vector<std::pair<int32_t, int32_t>>{
           {50, 60}, {90, 80}, {-5, 20}, {10, 20}, {0, 20}, {40, 40}, {69, 60}, {70, 80}}) {
    EXPECT_EQ(topo->SetPacketSpan(given), 0);
    EXPECT_EQ(topo->PacketSpan(), stored) << given;
  }
}

// A packet holds span / 20 frames, and one side or the other gathers them. Codec 4102 at 60 ms has
// the encoder take 3 frames per call and the framer 1 per packet, while 4097 does the reverse.
// Codec 4106 is special at 60 ms: it gives 2 and 1, not 3 and 1, yet at 80 ms it takes all 4.
TEST_F(GraphSettingsTest, TheFramesRuleSplitsFramesBetweenEncoderAndFramer) {
  struct Case {
    int32_t codec;
    int32_t span;
    int32_t encoder;
    int32_t framer;
  };
  const Case cases[] = {{4102, 60, 3, 1}, {4097, 60, 1, 3}, {4103, 80, 4, 1},
                        {4106, 60, 2, 1}, {4106, 80, 4, 1}, {4099, 40, 1, 2}};
  // One graph serves all cases, so each pair must take effect over what the case before it left.
  CQTTopo* topo = Graph();
  for (const Case& c : cases) {
    topo->SetCodecType(c.codec, 0);
    topo->SetPacketSpan(c.span);
    EXPECT_EQ(topo->Encoder()->FramesPerCall(), c.encoder) << c.codec << " " << c.span;
    EXPECT_FALSE(topo->Encoder()->OneFrameSilk());
    EXPECT_EQ(topo->Framer()->RequestedFramesPerPacket(), c.framer) << c.codec << " " << c.span;
  }
}

// Whichever of the two was set last wins, and setting it clears the other: SetFECParam zeroes the
// encoder's packet loss, and SetFECType zeroes the code and makes the redundancy node inactive.
TEST_F(GraphSettingsTest, RedundancyCodeAndInBandRedundancyExcludeEachOther) {
  CQTTopo* topo = Graph();
  CAutoEnc* encoder = topo->Encoder();
  CFECEncParser* fec = topo->FecEncoder();
  int32_t n = -1;
  int32_t m = -1;

  topo->SetFECType(30, 0);
  EXPECT_EQ(encoder->PacketLoss(), 30);
  EXPECT_EQ(topo->SetFECParam(6, 4, 2), 0);
  encoder->RsFecParams(&n, &m);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(m, 4);
  EXPECT_TRUE(fec->IsActive());
  EXPECT_EQ(fec->Extra(), 2);
  EXPECT_EQ(encoder->PacketLoss(), 0);  // the code switched the in-band copy off

  // With 4 and 6 the second number exceeds the first. The encoder gets 0 and 0 and the code goes
  // off, but the graph still reports the pair it was given, so GetFECParam does not tell whether a
  // code is running.
  topo->SetFECParam(4, 6, 0);
  encoder->RsFecParams(&n, &m);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(m, 0);
  EXPECT_FALSE(fec->IsActive());
  int32_t k = 0;
  topo->GetFECParam(&k, &m);
  EXPECT_EQ(k, 4);
  EXPECT_EQ(m, 6);

  // A valid pair is set again so that SetFECType has a code to switch off.
  topo->SetFECParam(6, 4, 0);
  topo->SetFECType(150, 0);
  // A loss of 150 is capped at 100.
  EXPECT_EQ(encoder->PacketLoss(), 100);
  EXPECT_FALSE(encoder->IgnoresPacketLoss());
  encoder->RsFecParams(&n, &m);
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(fec->IsActive());
}

TEST_F(GraphSettingsTest, NoiseSuppressionIsRefusedInPlaybackAndHighQualityModes) {
  for (const int32_t mode : {2, 3}) {
    CQTTopo* topo = Graph(mode);
    // Setting the flag to 1 first proves that the refused call writes 0 and does not merely leave
    // it alone.
    KavoEngineStat().nsFlag = 1;
    // The refusal is silent: the result is still 0, so a caller has to ask IsNSEnabled.
    EXPECT_EQ(topo->EnableNS(true), 0);
    EXPECT_FALSE(topo->Echo()->IsNSEnabled()) << mode;
    EXPECT_FALSE(topo->IsNSEnabled());
    EXPECT_EQ(KavoEngineStat().nsFlag, 0);
    Release(engine_);
  }
  CQTTopo* topo = Graph(0);
  EXPECT_EQ(topo->EnableNS(true), 0);
  EXPECT_TRUE(topo->IsNSEnabled());
  EXPECT_EQ(KavoEngineStat().nsFlag, 1);
}

TEST_F(GraphSettingsTest, AClosedMicrophoneKeepsTheGateOpenForTheApplicationsMix) {
  CQTTopo* topo = Graph();
  EXPECT_EQ(topo->EnableMic(false), 0);
  EXPECT_FALSE(topo->Prep()->TransmitEnabled());
  EXPECT_FALSE(topo->IsMicEnabled());

  CKAVODataObserver* observer = CKAVODataObserver::GetInstance();
  ASSERT_EQ(observer->RegisterCallback(eSrcMixToSend, &AppReadsMix, nullptr), 0);
  ASSERT_EQ(observer->SetDataSrc(eSrcMixToSend, 1), 0);
  // The very same call now has the opposite effect on the gate, because the application's mix must
  // still go out without the microphone.
  EXPECT_EQ(topo->EnableMic(false), 0);
  EXPECT_TRUE(topo->Prep()->TransmitEnabled());
  EXPECT_TRUE(KavoLogged(log_, "EnableMic: off"));
  // Voice detection stays off while the application mixes in.
  EXPECT_EQ(topo->EnableVAD(true), 0);
  EXPECT_FALSE(topo->IsVADEnabled());
  // The observer is reached through a static accessor and is not owned by this test, so the source
  // and its callback are removed from it again.
  observer->SetDataSrc(eSrcMixToSend, 0);
  observer->UnregisterAllCallbacks(eSrcMixToSend);
}

TEST_F(GraphSettingsTest, RoutesAboveTwoAreIllegalAndNoRouteIsReported) {
  CQTTopo* topo = Graph();
  EXPECT_EQ(topo->SetAudioRoute(3), -1);
  EXPECT_TRUE(KavoLogged(log_, "[Error] CQTTopo -- SetAudioRoute, Illegal args."));
  char route[128];
  EXPECT_EQ(topo->GetAudioRoute(route, sizeof(route)), -1);
  EXPECT_EQ(topo->GetAudioRoute(route, 127), -1);
  // The line is looked for after both calls, so this does not tell which of them wrote it.
  EXPECT_TRUE(KavoLogged(log_, "[Error] CQTTopo -- GetAudioRoute, Illegal args."));
  EXPECT_EQ(topo->SetAudioRoute(1), 0);
  EXPECT_TRUE(KavoLogged(log_, "SetAudioRoute: 1"));
}

TEST_F(GraphSettingsTest, DspParametersReachThePreProcessingNodeAndTheMixer) {
  CQTTopo* topo = Graph();
  EXPECT_EQ(topo->SetDSPParam("DSP1.0", "weights", 0, 6.0f), 0);
  // The value behaves as decibels: 10^(6 / 20) is 1.995, times 100 is 199.5, and the fraction is
  // cut to 199.
  EXPECT_EQ(topo->Mix()->Weight(), 199);
  EXPECT_EQ(topo->SetDSPParam("DSP2.0", "weights", 0, 0.0f), -1);
  // A value of 0 under the accepted version would have given 100, so 199 shows that the wrong
  // version name stopped the call before the mixer.
  EXPECT_EQ(topo->Mix()->Weight(), 199);
  EXPECT_EQ(topo->SetDSPParam("DSP1.0", "nothing", 0, 1.0f), -1);
  EXPECT_EQ(topo->SetDSPParam("DSP1.0", "preAGCvvolmax", 0, 120.0f), 0);
  EXPECT_FLOAT_EQ(topo->Prep()->AGCMaximum(), 120.0f);
  EXPECT_EQ(topo->SetDSPParam("DSP1.0", "preAGCdy", 0, 5.7f), 0);
  // The integer setting drops the fraction and does not round: 5.7 becomes 5.
  EXPECT_EQ(topo->Prep()->AGCDynamics(), 5);
  EXPECT_EQ(topo->SetDSPParam("DSP1.0", "preVADkind", 0, 7.0f), 0);
  // A kind of 7 is not kept; 1 is stored in its place and the call still succeeds.
  EXPECT_EQ(topo->Prep()->VADKind(), 1);
  EXPECT_EQ(topo->SetDSPParam("DSP1.0", "preVADkind", 0, 2.0f), 0);
  EXPECT_EQ(topo->Prep()->VADKind(), 2);
  // This name uses both numbers: the integer is the mode and the float is the gain in decibels.
  EXPECT_EQ(topo->SetDSPParam("DSP1.0", "postAGCmoddB", 2, -3.5f), 0);
  EXPECT_EQ(topo->Mix()->PostGainMode(), 2);
  EXPECT_FLOAT_EQ(topo->Mix()->PostGainDb(), -3.5f);
  // The result is the weight as a fraction of 100.
  EXPECT_FLOAT_EQ(topo->SetMixWeight(80), 0.8f);
  EXPECT_EQ(topo->Mix()->Weight(), 80);
}

TEST_F(GraphSettingsTest, TheCapabilityBlockListsTheEightCodecEntries) {
  CQTTopo* topo = Graph();
  int32_t size = 0;
  ASSERT_EQ(topo->GetCapabilityBlockSize(&size), 0);
  // 6 bytes of head, 8 entries of 10 bytes and 4 bytes of tail make 90.
  ASSERT_EQ(size, 90);
  // The fill byte and the 10 spare bytes show that the call writes the whole buffer and clears
  // what lies after the block.
  std::vector<uint8_t> block(100, 0xEE);
  ASSERT_EQ(topo->GetCapabilityBlock(block.data(), 100), 0);
  const std::vector<uint8_t> head = {0x87, 0x65, 0x43, 0x21, 0x00, 0x01};
  const std::vector<uint8_t> first = {0x00, 0x00, 0x03, 0x20, 0x25, 0x80, 0x20, 0xD0, 0x00, 0x70};
  // id 35: 4000, 96000, 32000 bit/s; the third property off.
  const std::vector<uint8_t> fourth = {0x00, 0x23, 0x01, 0x90, 0x25, 0x80, 0x0C, 0x80, 0x00, 0x50};
  const std::vector<uint8_t> tail = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 6), head);
  EXPECT_EQ(std::vector<uint8_t>(block.begin() + 6, block.begin() + 16), first);
  // The fourth entry starts at 6 + 3 * 10 = 36, and the tail at 6 + 8 * 10 = 86.
  EXPECT_EQ(std::vector<uint8_t>(block.begin() + 36, block.begin() + 46), fourth);
  EXPECT_EQ(std::vector<uint8_t>(block.begin() + 86, block.begin() + 90), tail);
  EXPECT_EQ(std::vector<uint8_t>(block.begin() + 90, block.end()), std::vector<uint8_t>(10, 0));
  // A short buffer gets what fits.
  std::vector<uint8_t> shortBlock(8, 0xEE);
  ASSERT_EQ(topo->GetCapabilityBlock(shortBlock.data(), 8), 0);
  // Only the head is compared; the two bytes after it are left unchecked.
  EXPECT_EQ(std::vector<uint8_t>(shortBlock.begin(), shortBlock.begin() + 6), head);
  EXPECT_EQ(topo->GetCapabilityBlock(nullptr, 90), -1);
  EXPECT_EQ(topo->GetCapabilityBlock(block.data(), 0), -1);
}

TEST_F(GraphSettingsTest, TheSpeechLevelReportNamesItsVersionAndWantsSpeech) {
  CQTTopo* topo = Graph();
  char header[8] = {};
  uint64_t tag = 0;
  KavoPesvRecord record{};
  // The result is 0 even though the log line below says that no level could be worked out.
  EXPECT_EQ(topo->GetPESVinfo(header, &tag, &record), 0);
  EXPECT_STREQ(header, "DSP1.0");
  // Seven characters and the closing null fill the 8-byte tag exactly, so it is compared as
  // memory.
  EXPECT_EQ(std::memcmp(&tag, "PESV1.0", 8), 0);
  EXPECT_FLOAT_EQ(record.figures[1], 5.678f);
  EXPECT_TRUE(KavoLogged(log_,
                         "[Info][CPrep][GetPESVinfo]failed:speech time is too short to get pesv!And m_bAGCOn is not "
                         "always On...(Maybe it has never been On.)And from starttime 0 to min(endtime,3s) input is "
                         "all zero!"));
}

TEST_F(GraphSettingsTest, TheModuleReportCollectsTheDeviceErrorFlags) {
  CQTTopo* topo = Graph();
  KavoSetDeviceErrorFlag(kKavoDevErrRenderOpen);
  // The engine is in mode 0, where noise suppression is accepted, so its bit can show up in the
  // report.
  topo->EnableNS(true);
  void* out = nullptr;
  ASSERT_EQ(topo->GetModuleReport(&out), 0);
  const auto* words = static_cast<const uint32_t*>(out);
  EXPECT_EQ(words[0] & kKavoDevErrRenderOpen, kKavoDevErrRenderOpen);
  EXPECT_EQ((words[2] >> 16) & 0x1, 0x1u);  // the echo node's noise-suppression flag
}

}  // namespace graph_settings_test
