// The engine object: the factory and its modes, the interfaces by name and
// the realisation of the configuration, the result texts, properties, the
// readiness gate on received packets, the notifications, the shared data
// observer, and the settings the engine itself decides.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libKAVO/QTTopo.h"
#include "avkit/comp/libKAVO/engine.h"
#include "avkit/comp/libKAVO/CFECEncParser.h"
#include "avkit/comp/libSpeechEngine/CNetSrc.h"
#include "avkit/comp/libSpeechEngine/prep/CPrep.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/AudioSession.h"
#include "platform/MainLoop.h"
#include "tests/avkit/comp/libKAVO/EngineTestSupport.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace engine_object_test {

using engine_test::WaitFor;
using engine_test_devices::TestCaptureOf;
using kavo_log_test::KavoLogged;
using kavo_log_test::KavoLoggedCount;

const uint8_t kPacket[] = {0x00, 0x03, 0x3F, 0x01, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                           0x00, 0x00, 0x00, 0x4D, 0x00, 0x02, 0x01, 0x02, 0x00, 0x00};

class EngineTest : public engine_test::ManualClockEngineFixture {
 protected:
  // A started engine whose devices reported ready.
  CEngine* StartedReadyEngine() {
    // A failed step gives nullptr, because the fatal gtest assertions can't be used in a function
    // that returns a value. Callers have to check the result before using it.
    CEngine* engine = MakeRealisedEngine();
    if (engine == nullptr) return nullptr;
    // Set before the start, since the ready notification may come from another thread at any time
    // afterwards and a late listener would miss it.
    engine->SetSpeechNotify(&notify_);
    if (engine->InitEngine() != 0 || engine->StartEngine() != 0) return nullptr;
    if (!WaitFor([&] { return notify_.Count(SPENG_NOTIFY_ENGINE_READY) == 1; })) return nullptr;
    return engine;
  }
};

// Each creation sets the mode of the whole process: 3 through the factory with a mode, then 0
// through the plain one, even though the first engine still exists.
TEST_F(EngineTest, FactorySetsTheProcessModeAndRefusesModesAboveThree) {
  EXPECT_EQ(KavoCreateInstanceWithMode(nullptr, 4), nullptr);
  ASSERT_NE(MakeEngine(3), nullptr);
  EXPECT_TRUE(KavoLogged(log_, "[Info][KAVO]!!!!!Current KavoMode = eKavoMediaPlayAndRecordHighQuality "));
  EXPECT_EQ(KavoEngineMode(), 3);
  CKAVOInstance* plain = KavoCreateInstance();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(KavoEngineMode(), 0);
  // This instance didn't come from the fixture's MakeEngine, so the test releases it itself.
  // Releasing null is accepted and also gives 0.
  EXPECT_EQ(KavoReleaseInstance(plain), 0);
  EXPECT_EQ(KavoReleaseInstance(nullptr), 0);
}

TEST_F(EngineTest, AskingForAnInterfaceRealisesTheConfigurationOnce) {
  const std::string warning = "[WARNING] CEngine::MakeSureConfigurationDeterminedAndTopoCreated !!!";
  CEngine* engine = MakeEngine();
  void* out = nullptr;
  EXPECT_EQ(engine->QueryInterface("kavo_config", &out), 0);
  // The engine has several base classes, which can lie at different addresses inside it. The cast
  // yields the address of the base in question, which is what the untyped pointer must hold.
  EXPECT_EQ(out, static_cast<CKAVOConfiguration*>(engine));
  // Asking for the configuration is the one query here that leaves the graph unbuilt, so features
  // can still be chosen.
  EXPECT_EQ(engine->Topo(), nullptr);

  EXPECT_EQ(engine->QueryInterface("kavo_qt", &out), 0);
  EXPECT_EQ(out, static_cast<CSpeechEngine*>(engine));
  EXPECT_NE(engine->Topo(), nullptr);
  EXPECT_EQ(engine->QueryInterface("kavo_qt", &out), 0);
  // Two queries for the same interface but one warning: the second finds the graph already there.
  EXPECT_EQ(KavoLoggedCount(log_, warning), 1);

  EXPECT_EQ(engine->Realise(), -1);
  EXPECT_TRUE(KavoLogged(log_, "[ERROR]  CEngine::Realise -- Configuration Already Realised !!! "));

  // Given a non-null value first, so that the null seen after the failed call proves that the
  // engine cleared it.
  out = &out;
  EXPECT_EQ(engine->QueryInterface(nullptr, &out), KAVO_NULL_POINTER);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(engine->QueryInterface("kavo_qt", nullptr), KAVO_NULL_POINTER);
  out = &out;
  EXPECT_EQ(engine->QueryInterface("kavo_nothing", &out), KAVO_ITEM_NOT_FOUND);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(engine->QueryInterface("kavo_do", &out), 0);
  EXPECT_EQ(out, static_cast<CKAVODataInterface*>(CKAVODataObserver::GetInstance()));
}

TEST_F(EngineTest, AnExplicitRealiseBuildsTheGraphForTheIncludedFeatures) {
  CEngine* engine = MakeEngine();
  void* out = nullptr;
  ASSERT_EQ(engine->QueryInterface("kavo_config", &out), 0);
  // An untyped pointer may only be cast back to the very type it was made from, here the
  // configuration base and not the engine.
  auto* config = static_cast<CKAVOConfiguration*>(out);
  // Features have to be included before Realise, which builds the graph from them and can succeed
  // only once.
  EXPECT_EQ(config->IncludeFeature("kavo_feature_agcw"), 0);
  EXPECT_EQ(config->Realise(), 0);
  ASSERT_NE(engine->Topo(), nullptr);
  EXPECT_EQ(engine->Topo()->Features(), CKAVOConfigImpl::FeatureBit("kavo_feature_agcw"));
  EXPECT_EQ(engine->QueryInterface("kavo_qt", &out), 0);
  EXPECT_EQ(kavo_log_test::KavoLoggedCount(log_, "MakeSureConfigurationDeterminedAndTopoCreated"), 0);
}

// The graph is built before the name is looked up. A misspelt name therefore also ends the time in
// which the configuration can be changed.
TEST_F(EngineTest, AnUnknownNameStillRealises) {
  CEngine* engine = MakeEngine();
  void* out = nullptr;
  EXPECT_EQ(engine->QueryInterface("kavo_nothing", &out), KAVO_ITEM_NOT_FOUND);
  EXPECT_NE(engine->Topo(), nullptr);
}

TEST_F(EngineTest, ResultCodesAreNamedFromTheTable) {
  struct Case {
    int32_t code;
    const char* text;
  };
  // Small negative codes such as -3 and -9 carry their number in the text, while -10 already falls
  // outside that range. The codes with the top bit set need the cast, because they don't fit a
  // signed 32-bit value and the braces would refuse to narrow them.
  const Case cases[] = {{0, "OK"},
                        {-1, "Generic Error"},
                        {-3, "Generic Error -3"},
                        {-9, "Generic Error -9"},
                        {-10, "Unknown Error"},
                        {0x12345, "Unknown Error"},
                        {static_cast<int32_t>(0x80000006u), "Item Not Found"},
                        {static_cast<int32_t>(0x80010003u), "Error Creating Audio Renderer"},
                        {0x00020000, "Warning QT ooo"}};
  for (const Case& c : cases) EXPECT_STREQ(CEngine::ResultText(c.code), c.text) << c.code;
}

TEST_F(EngineTest, PropertiesReachTheHandlersByNameAndInstance) {
  CEngine* engine = MakeRealisedEngine();
  ASSERT_EQ(engine->InitEngine(), 0);
  CPrep* prep = engine->Topo()->Prep();

  tagParserProperty record{};
  // The record states its own size, and a value other than the expected one is refused before any
  // handler is looked for.
  record.size = 531;
  EXPECT_EQ(engine->SetProperty(&record), KAVO_INVALID_ARG);
  EXPECT_TRUE(KavoLogged(log_, "[ERROR] Engine -- m_pTopo->GetCtx()->SetProperty(p) return error [Invalid Argument]"));
  EXPECT_EQ(engine->SetProperty(nullptr), KAVO_NULL_POINTER);

  record.size = static_cast<int32_t>(sizeof(record));
  std::strcpy(record.targetName, "prep");
  std::strcpy(record.propertyName, "EnableDataDump");
  record.value = 1;
  record.targetId = 5;  // the capture device's id, not the prep node's
  // The name matches but the id doesn't, and the call still returns 0. Success therefore doesn't
  // show that a handler took the property, so the node's own switch is read.
  EXPECT_EQ(engine->SetProperty(&record), 0);
  EXPECT_FALSE(prep->DataDumpOn());
  record.targetId = 6;
  EXPECT_EQ(engine->SetProperty(&record), 0);
  EXPECT_TRUE(prep->DataDumpOn());
  // The engine's own call ends at the same switch of the same node as the named property.
  EXPECT_EQ(engine->EnableDataDump(false), 0);
  EXPECT_FALSE(prep->DataDumpOn());
}

TEST_F(EngineTest, PacketsWaitForTheStartAndBothDevices) {
  CEngine* engine = MakeRealisedEngine();
  engine->SetSpeechNotify(&notify_);
  ASSERT_EQ(engine->InitEngine(), 0);
  CNetSrc* source = engine->Topo()->NetSrc();
  // A packet that comes too early is dropped without an error. The result is 0 in either case, and
  // only the source's queue count shows the difference.
  EXPECT_EQ(engine->ReceiveNetPacket(kPacket, sizeof(kPacket), 1, 2), 0);
  EXPECT_EQ(engine->ReceiveNetPacket(kPacket, sizeof(kPacket)), 0);

  // Keeps the capture device from reporting that it runs, so the engine is started with at most
  // the render device ready.
  TestCaptureOf(engine->Topo())->HoldStart(true);
  ASSERT_EQ(engine->StartEngine(), 0);
  EXPECT_FALSE(engine->IsEngineReady());
  EXPECT_EQ(engine->ReceiveNetPacket(kPacket, sizeof(kPacket), 1, 2), 0);
  EXPECT_EQ(engine->ReceiveEOS(1, 2), 0);
  // Covers all four calls so far: two packets before the start, then one packet and one end of
  // stream while capture is held back. None of them is queued for later.
  EXPECT_EQ(source->Queued(), 0);
  EXPECT_EQ(notify_.Count(SPENG_NOTIFY_ENGINE_READY), 0);

  TestCaptureOf(engine->Topo())->HoldStart(false);
  ASSERT_TRUE(WaitFor([&] { return notify_.Count(SPENG_NOTIFY_ENGINE_READY) == 1; }));
  EXPECT_EQ(engine->ReceiveNetPacket(kPacket, sizeof(kPacket), 1, 2), 0);
  EXPECT_EQ(source->Queued(), 1);
}

TEST_F(EngineTest, ReadyIsToldOnceAndEveryStartIsTold) {
  CEngine* engine = StartedReadyEngine();
  ASSERT_NE(engine, nullptr);
  ASSERT_EQ(engine->StopEngine(), 0);
  ASSERT_EQ(engine->StartEngine(), 0);
  // The second start sends no ready notification, so the test has to wait on the state of the
  // devices instead.
  ASSERT_TRUE(WaitFor([&] { return engine->IsCaptureRunning() && engine->IsRenderRunning(); }));
  EXPECT_EQ(notify_.Count(SPENG_NOTIFY_ENGINE_READY), 1);
  EXPECT_EQ(notify_.Count(SPENG_NOTIFY_ENGINE_STARTED), 2);
  // The microphone state is 0 while capture runs with the microphone on, 1 once it is switched
  // off, and 3 when the engine is stopped.
  EXPECT_EQ(engine->GetMicState(), 0);
  EXPECT_EQ(engine->EnableMic(false), 0);
  EXPECT_EQ(engine->GetMicState(), 1);
  engine->StopEngine();
  EXPECT_EQ(engine->GetMicState(), 3);
}

TEST_F(EngineTest, ARecordingRefusalThatComesLaterIsStillTold) {
  CEngine* engine = StartedReadyEngine();
  ASSERT_NE(engine, nullptr);
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  ASSERT_TRUE(session.askedForRecordPermission());
  // The refusal is delivered through the main loop, so the loop must be run before each count.
  // This first run shows that an open question alone tells nothing.
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(notify_.Count(SPENG_NOTIFY_RECORD_REFUSED), 0);
  session.answerRecordPermission(false);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(notify_.Count(SPENG_NOTIFY_RECORD_REFUSED), 1);
  // A refusal known before the next start is told again.
  engine->StopEngine();
  // The answer is already known at this start, so the notification comes without a new answer and
  // the count goes from 1 to 2.
  engine->StartEngine();
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(notify_.Count(SPENG_NOTIFY_RECORD_REFUSED), 2);
}

// Each engine adds one to the observer's count, and its release takes one off. The observer is
// gone once the count reaches 0, so a pointer to it must not be kept beyond the last engine.
TEST_F(EngineTest, TheObserverLivesAsLongAsAnyEngine) {
  CEngine* first = MakeEngine();
  CEngine* second = MakeEngine();
  EXPECT_EQ(CKAVODataObserver::EngineInstanceCount(), 2u);
  Release(first);
  EXPECT_TRUE(KavoLogged(log_, "CKAVODataObserver [DestroyInstance] exit, ins_count_: 1"));
  EXPECT_NE(CKAVODataObserver::GetInstance(), nullptr);
  Release(second);
  EXPECT_TRUE(KavoLogged(log_, "CKAVODataObserver [DestroyInstance] exit, ins_count_: 0"));
  EXPECT_EQ(CKAVODataObserver::GetInstance(), nullptr);
}

TEST_F(EngineTest, HighQualityModeForcesTheRedundancyCode) {
  CEngine* engine = MakeRealisedEngine(3);
  ASSERT_NE(engine, nullptr);
  // The call reports success although mode 3 ignores the values: 9 and 9 go in, and 4 and 4 are
  // read back. SetFECConfig below behaves alike, taking 7 and staying at 1.
  EXPECT_EQ(engine->SetFECParam(9, 9, 0), 0);
  int32_t k = 0;
  int32_t m = 0;
  ASSERT_EQ(engine->GetFECParam(&k, &m), 0);
  EXPECT_EQ(k, 4);
  EXPECT_EQ(m, 4);
  CFECEncParser* fec = engine->Topo()->FecEncoder();
  EXPECT_EQ(fec->Config(), 1);
  EXPECT_TRUE(fec->IsActive());
  EXPECT_EQ(engine->SetFECConfig(7), 0);
  EXPECT_EQ(fec->Config(), 1);
}

TEST_F(EngineTest, LoopbackActsOnlyInPlayAndRecord) {
  CEngine* engine = MakeRealisedEngine(0);
  EXPECT_FALSE(engine->EnableLoopback(true));
  EXPECT_FALSE(engine->IsLoopbackEnabled());
  // The engine was made in mode 0 and is not rebuilt. That loopback now works shows that the
  // process mode is read at each call and not kept from creation.
  SetKavoEngineMode(1);
  EXPECT_TRUE(engine->EnableLoopback(true));
  EXPECT_TRUE(engine->IsLoopbackEnabled());
}

TEST_F(EngineTest, AnEmptySpeechBreakReportYieldsTheDefaultRecord) {
  CEngine* engine = MakeRealisedEngine();
  KavoSpeechBreakInfo records[10];
  // Filled with a pattern other than zero, so each zero checked below must have been written by
  // the call.
  std::memset(records, 0xAB, sizeof(records));
  // Goes in as the room in the array and comes back as the number of records written: 10 in, 1
  // out.
  int32_t count = 10;
  ASSERT_EQ(engine->GetSpeechBreakList(records, &count), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(records[0].words[2], 0x140000u);
  for (int i : {0, 1, 3, 4, 5, 6}) EXPECT_EQ(records[0].words[i], 0u) << i;
  EXPECT_EQ(records[0].last, 0);
}

TEST_F(EngineTest, WithoutAGraphTheEngineAnswersNullPointer) {
  // Created but never realised, and no interface is asked for, since a query would build the
  // graph.
  CEngine* engine = MakeEngine();
  EXPECT_EQ(engine->InitEngine(), KAVO_NULL_POINTER);
  EXPECT_EQ(engine->StartEngine(), KAVO_NULL_POINTER);
  EXPECT_EQ(engine->SetCodecType(4102, 0), KAVO_NULL_POINTER);
  EXPECT_FALSE(engine->IsMicEnabled());
  EXPECT_EQ(engine->GetMicState(), 3);
  EXPECT_EQ(engine->ReservedD(), 1);
  // Starts at 7 so that the 0 read at the end shows that the failing call wrote it.
  int32_t count = 7;
  CSpeakerControl* speaker = nullptr;
  // The speaker control can be had without a graph; the missing graph shows only when the control
  // is used.
  ASSERT_EQ(engine->GetSpeakerControl(&speaker), 0);
  EXPECT_EQ(speaker->GetOutDevCnt(&count), KAVO_NULL_POINTER);
  EXPECT_EQ(count, 0);
}

}  // namespace engine_object_test
