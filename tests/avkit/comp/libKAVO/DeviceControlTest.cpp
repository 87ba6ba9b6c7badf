// The engine's speaker and microphone controls over a realised graph whose
// devices write down what they are asked (select, open, close), so the
// order of a selection on a running graph can be read back.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/comp/libKAVO/CMicCtrl.h"
#include "avkit/comp/libKAVO/CSpkCtrl.h"
#include "avkit/comp/libKAVO/QTTopo.h"
#include "avkit/comp/libKAVO/engine.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "tests/avkit/comp/libKAVO/EngineTestSupport.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace device_control_test {

using engine_test::WaitFor;
using engine_test_devices::TestCaptureDevice;
using engine_test_devices::TestFormat;
using engine_test_devices::TestRenderDevice;
using kavo_log_test::KavoLogged;

// What the devices of one graph were asked, in order.
struct Steps {
  // Guards seen, so a device may add a step on one thread while the test takes the list on
  // another.
  std::mutex mutex;
  std::vector<std::string> seen;
  void Add(const std::string& step) {
    std::lock_guard<std::mutex> lock(mutex);
    seen.push_back(step);
  }
  // The swap leaves the list empty, so each check sees just the steps since the previous Take.
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> out;
    out.swap(seen);
    return out;
  }
};

// The factories are plain functions and can carry no state to the devices they make, so devices
// and tests meet in this one object. It lives for the whole process and outlasts each test.
Steps& GraphSteps() {
  static Steps steps;
  return steps;
}

// A test device with two devices of its own, "Built-in" (id "b0") and
// "Headset" (id "h1"), that writes down each selection as "<kind> select
// <index>".
template <class Device>
class TwoDevices : public Device {
 public:
  // The pointer is kept, not the text, so kind must outlive the device; the string literals passed
  // below do.
  explicit TwoDevices(const char* kind) : Device(TestFormat{}), kind_(kind) {}
  int32_t GetDeviceCount() override { return 2; }
  int32_t GetDevName(int32_t index, char* name, int32_t nameSize, char* id, int32_t idSize) override {
    // An index out of range returns before either buffer is written. The failing lookup of index 5
    // in the listing test rests on this.
    if (index < 0 || index > 1) return KAVO_INVALID_ARG;
    snprintf(name, static_cast<size_t>(nameSize), "%s", index == 0 ? "Built-in" : "Headset");
    snprintf(id, static_cast<size_t>(idSize), "%s", index == 0 ? "b0" : "h1");
    return KAVO_OK;
  }
  int32_t SelDev(int32_t index) override {
    // The index is written down unchecked and accepted, so a step shows exactly what the graph
    // passed on.
    GraphSteps().Add(std::string(kind_) + " select " + std::to_string(index));
    return KAVO_OK;
  }

 private:
  const char* kind_;
};

// The capture device also writes down its opening and closing (the graph's
// start and stop).
class RecordingCapture : public TwoDevices<TestCaptureDevice> {
 public:
  RecordingCapture() : TwoDevices("capture") {}
  // Replaces the base device's opening: it records the step and reports success without calling
  // the base.
  int32_t OpenDevice() override {
    GraphSteps().Add("capture open");
    return 0;
  }
  int32_t CloseDevice() override {
    GraphSteps().Add("capture close");
    return 0;
  }
};

// Records selections but not its opening or closing, so a restart of the graph shows up through
// the capture device's steps alone.
class RecordingRender : public TwoDevices<TestRenderDevice> {
 public:
  RecordingRender() : TwoDevices("render") {}
};

CAudCapBase* MakeCapture(CQTTopo*) { return new RecordingCapture(); }
CAudRndBase* MakeRender(CQTTopo*) { return new RecordingRender(); }

class DeviceControlTest : public engine_test::EngineFixture {
 protected:
  // The factories must be in place before a test builds its engine, or the graph would not get the
  // recording devices. The last Take drops steps left over from an earlier test.
  void SetUp() override {
    EngineFixture::SetUp();
    CQTTopo::RegisterCaptureFactory(&MakeCapture);
    CQTTopo::RegisterRenderFactory(&MakeRender);
    GraphSteps().Take();
  }
  void TearDown() override {
    // The base fixture is torn down while the factories are still registered; they are then
    // withdrawn by the same function pointers that registered them.
    EngineFixture::TearDown();
    CQTTopo::UnregisterCaptureFactory(&MakeCapture);
    CQTTopo::UnregisterRenderFactory(&MakeRender);
  }
  // A realised, initialised engine and its two controls.
  CEngine* Engine(CSpeakerControl** speaker, CMicControl** mic) {
    // On failure the result is null and both out pointers stay untouched, so tests check the
    // engine before using a control.
    CEngine* engine = MakeRealisedEngine();
    if (engine == nullptr || engine->InitEngine() != 0) return nullptr;
    engine->SetSpeechNotify(&notify_);
    engine->GetSpeakerControl(speaker);
    engine->GetMicControl(mic);
    return engine;
  }
};

// The controls are built directly instead of being fetched from an engine, so they have no graph.
// Count starts at 7 to show that a failed call still writes 0.
TEST_F(DeviceControlTest, WithoutAGraphEveryOperationAnswersNullPointer) {
  CSpkCtrl speaker;
  CMicCtrl mic;
  int32_t count = 7;
  EXPECT_EQ(speaker.GetOutDevCnt(&count), KAVO_NULL_POINTER);
  EXPECT_EQ(count, 0);
  count = 7;
  EXPECT_EQ(mic.GetCapDevCnt(&count), KAVO_NULL_POINTER);
  EXPECT_EQ(count, 0);
  DevInfo info{};
  EXPECT_EQ(speaker.GetOutDevName(0, &info), KAVO_NULL_POINTER);
  EXPECT_EQ(speaker.SelOutDev(1), KAVO_NULL_POINTER);
  EXPECT_EQ(mic.SelCapDev(1), KAVO_NULL_POINTER);
  EXPECT_EQ(speaker.ReservedRnd(3), KAVO_NULL_POINTER);
  EXPECT_EQ(mic.GetCurrentCapDeviceInfo(&info), KAVO_NULL_POINTER);
}

TEST_F(DeviceControlTest, ListsTheGraphsDevicesAndLogsAFailedCall) {
  CSpeakerControl* speaker = nullptr;
  CMicControl* mic = nullptr;
  ASSERT_NE(Engine(&speaker, &mic), nullptr);
  int32_t count = 0;
  EXPECT_EQ(mic->GetCapDevCnt(&count), KAVO_OK);
  EXPECT_EQ(count, 2);
  DevInfo info{};
  EXPECT_EQ(speaker->GetOutDevName(1, &info), KAVO_OK);
  EXPECT_STREQ(info.strDevNameUTF8, "Headset");
  EXPECT_STREQ(info.strDevIdUTF8, "h1");
  EXPECT_EQ(speaker->GetOutDevName(0, nullptr), KAVO_NULL_POINTER);

  // The name is emptied before a failing graph call.
  EXPECT_EQ(mic->GetCapDevName(5, &info), KAVO_INVALID_ARG);
  // info still held "Headset" from the call for index 1, and the device writes nothing for index
  // 5, so the clearing happens above the device.
  EXPECT_EQ(info.strDevNameUTF8[0], '\0');
  // The expected line quotes the failing call's own text, so it depends on the argument names used
  // there.
  EXPECT_TRUE(KavoLogged(log_,
                         "[ERROR] Engine -- m_pTopo->GetCapDevName(nDevIdx, pInfo->strDevNameUTF8, "
                         "SP_ENG_DEV_INFO_MAX_SIZE, pInfo->strDevIdUTF8, SP_ENG_DEV_INFO_MAX_SIZE) return error "
                         "[Invalid Argument]"));

  // The current device: answered without a description.
  memset(&info, 'x', sizeof info);
  // The struct was filled with 'x' first, so an empty name can only come from this call.
  EXPECT_EQ(speaker->GetCurrentRndDeviceInfo(&info), KAVO_OK);
  EXPECT_EQ(info.strDevNameUTF8[0], '\0');
  EXPECT_EQ(mic->ReservedCap(9), KAVO_OK);
}

TEST_F(DeviceControlTest, SelectionOnARunningGraphStopsSelectsStartsAndRestoresTheSwitches) {
  CSpeakerControl* speaker = nullptr;
  CMicControl* mic = nullptr;
  CEngine* engine = Engine(&speaker, &mic);
  ASSERT_NE(engine, nullptr);
  ASSERT_EQ(engine->StartEngine(), 0);
  // Both directions must be running before the steps are cleared below, so that steps of the start
  // itself do not mix with those of the selection.
  ASSERT_TRUE(WaitFor([&] { return engine->IsCaptureRunning() && engine->IsRenderRunning(); }));
  // The two switches get opposite values, so a selection that swapped them or set both alike would
  // fail the checks below.
  ASSERT_EQ(engine->EnableMic(false), 0);
  ASSERT_EQ(engine->EnableSpeaker(true), 0);
  GraphSteps().Take();

  EXPECT_EQ(mic->SelCapDev(1), KAVO_OK);
  // Comparing the whole list pins the order: the device is closed before the selection and
  // reopened after it, with no further step.
  EXPECT_EQ(GraphSteps().Take(), (std::vector<std::string>{"capture close", "capture select 1", "capture open"}));
  EXPECT_EQ(engine->Topo()->IsGraphStarted(), 1);
  EXPECT_FALSE(engine->IsMicEnabled());
  EXPECT_TRUE(engine->IsSpeakerEnabled());

  // The other way round on the speaker.
  ASSERT_EQ(engine->EnableMic(true), 0);
  ASSERT_EQ(engine->EnableSpeaker(false), 0);
  EXPECT_EQ(speaker->SelOutDev(0), KAVO_OK);
  const std::vector<std::string> steps = GraphSteps().Take();
  // Stops the test here if a step is missing, since the lines below index the list.
  ASSERT_EQ(steps.size(), 3u);
  // Selecting a speaker closes and reopens the microphone too, because the whole graph is stopped
  // and started around the selection.
  EXPECT_EQ(steps[0], "capture close");
  EXPECT_EQ(steps[1], "render select 0");
  EXPECT_EQ(steps[2], "capture open");
  EXPECT_TRUE(engine->IsMicEnabled());
  EXPECT_FALSE(engine->IsSpeakerEnabled());
}

TEST_F(DeviceControlTest, SelectionOnAStoppedGraphOnlySelectsAndRestoresTheSwitches) {
  CSpeakerControl* speaker = nullptr;
  CMicControl* mic = nullptr;
  CEngine* engine = Engine(&speaker, &mic);
  ASSERT_NE(engine, nullptr);
  ASSERT_EQ(engine->EnableMic(true), 0);
  ASSERT_EQ(engine->EnableSpeaker(false), 0);
  GraphSteps().Take();
  EXPECT_EQ(speaker->SelOutDev(1), KAVO_OK);
  EXPECT_EQ(mic->SelCapDev(0), KAVO_OK);
  // With no close or open around them, the two selections appear alone, in the order they were
  // called.
  EXPECT_EQ(GraphSteps().Take(), (std::vector<std::string>{"render select 1", "capture select 0"}));
  // A selection must not start a graph that was stopped before it.
  EXPECT_EQ(engine->Topo()->IsGraphStarted(), 0);
  EXPECT_TRUE(engine->IsMicEnabled());
  EXPECT_FALSE(engine->IsSpeakerEnabled());
}

}  // namespace device_control_test
