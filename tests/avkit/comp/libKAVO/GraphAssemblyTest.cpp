// Making the graph's nodes: the mixer's format by engine mode, the
// demultiplexer and mixer sized to the receive chains, every role filled
// anew on a second call, and what is left when a device factory makes
// nothing.
#include <gtest/gtest.h>

#include <string>

#include "avkit/comp/libKAVO/CDmx.h"
#include "avkit/comp/libKAVO/QTTopo.h"
#include "avkit/comp/libSpeechEngine/CAudCapBase.h"
#include "avkit/comp/libSpeechEngine/CAudRndBase.h"
#include "avkit/comp/libSpeechEngine/CAuxInMix.h"
#include "avkit/comp/libSpeechEngine/CJitter.h"
#include "avkit/comp/libSpeechEngine/CMix.h"
#include "avkit/comp/libSpeechEngine/CQTEnc.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "tests/avkit/comp/libKAVO/EngineTestSupport.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace graph_assembly_test {

using engine_test_devices::NextDevices;

// Builds whole graphs and checks which nodes exist, how they are set up and whether they link.
// Construction makes the nodes, BuildResult tells how that went, and Init then links them. Links
// counts the link lines in the captured log, which goes on growing through a test, so a second
// Init adds to the first count. The device switches are static and are put back at the end of the
// test that changes them.
class GraphAssemblyTest : public engine_test::ManualClockEngineFixture {
 protected:
  int Links() {
    int n = 0;
    for (const std::string& m : kavo_log_test::KavoMessages(log_)) n += m.find("TopoNode: LINK") != std::string::npos;
    return n;
  }
};

TEST_F(GraphAssemblyTest, TheMixerPlaysByEngineModeAndEverythingIsSizedToTheChains) {
  struct Case {
    int32_t mode;
    CMix::Format format;
    int32_t frameBytes;
  };
  // A mixer frame is 20 ms of 16-bit samples: 16000 / 50 * 1 * 2 = 640 bytes for mode 0, and 48000
  // / 50 * 2 * 2 = 3840 for the others.
  const Case cases[] = {{0, {16000, 1}, 640}, {1, {48000, 2}, 3840}, {2, {48000, 2}, 3840}, {3, {48000, 2}, 3840}};
  for (const Case& c : cases) {
    // The mode goes in before the graph is constructed, since the constructor already picks the
    // mixer's format.
    SetKavoEngineMode(c.mode);
    CQTTopo topo;
    EXPECT_EQ(topo.BuildResult(), KAVO_OK);
    ASSERT_NE(topo.Mix(), nullptr);
    EXPECT_EQ(topo.Mix()->OutputFormat(), c.format) << c.mode;
    EXPECT_EQ(topo.Mix()->FrameBytes(), c.frameBytes) << c.mode;
    EXPECT_EQ(topo.Mix()->InputCount(), 10);
    EXPECT_EQ(topo.Dmx()->ChannelCount(), 10);
    ASSERT_EQ(topo.StreamCount(), 10);
    for (int32_t i = 0; i < topo.StreamCount(); ++i) {
      const CQTTopo::StreamChain& chain = topo.Chain(i);
      EXPECT_TRUE(chain.fecDec != nullptr && chain.qtDec != nullptr && chain.jitter != nullptr &&
                  chain.autoDec != nullptr && chain.pcmConv != nullptr)
          << i;
    }
    EXPECT_NE(topo.SendConverter(), nullptr);
    EXPECT_TRUE(topo.AuxInMix()->IsMicOpen());
    EXPECT_EQ(topo.Framer()->RequestedVersion(), 3);
    EXPECT_EQ(topo.Framer()->RequestedFramesPerPacket(), 1);
  }
}

TEST_F(GraphAssemblyTest, ASecondCallFillsEveryRoleAnew) {
  CQTTopo topo;
  ASSERT_EQ(topo.Init(), KAVO_OK);
  const int linked = Links();
  // Without at least one link the comparison with 2 * linked below would hold for 0 and prove
  // nothing.
  ASSERT_GT(linked, 0);
  // Marks on the first set that fresh nodes do not carry.
  topo.Mix()->SetWeight(37);
  topo.Dmx()->SetChannelCount(3);
  topo.AuxInMix()->SetMicOpen(false);
  topo.Framer()->SetVersion(1);
  topo.CaptureDevice()->SetSoftwareGain(3.0f);
  topo.RenderDevice()->SetSoftwareGain(3.0f);
  for (int32_t i = 0; i < topo.StreamCount(); ++i) topo.Chain(i).jitter->SetMinDelay(990);

  // Called on a graph that is already linked, this replaces the nodes, so pointers taken from the
  // first set must not be used afterwards.
  ASSERT_EQ(topo.CreateNodes(), KAVO_OK);
  // The fresh nodes are not linked yet, so the graph falls back to uninitialised and needs Init
  // again.
  EXPECT_FALSE(topo.IsInitialised());
  EXPECT_EQ(topo.Mix()->Weight(), 100);
  EXPECT_EQ(topo.Dmx()->ChannelCount(), 10);
  EXPECT_TRUE(topo.AuxInMix()->IsMicOpen());
  EXPECT_EQ(topo.Framer()->RequestedVersion(), 3);
  EXPECT_FLOAT_EQ(topo.CaptureDevice()->GetSoftwareGain(), 1.0f);
  EXPECT_FLOAT_EQ(topo.RenderDevice()->GetSoftwareGain(), 1.0f);
  // The default delay is not pinned here; it only has to differ from the mark.
  for (int32_t i = 0; i < topo.StreamCount(); ++i) EXPECT_NE(topo.Chain(i).jitter->MinDelay(), 990) << i;
  // And the new set links as the first did.
  ASSERT_EQ(topo.Init(), KAVO_OK);
  // The log still holds the first Init's lines, hence twice the count.
  EXPECT_EQ(Links(), 2 * linked);
  topo.Uninit();
}

TEST_F(GraphAssemblyTest, WithoutARenderDeviceTheReceiveSideStaysAndNothingLinks) {
  CQTTopo::SetBuiltInDevicesForTesting(false);
  NextDevices().testRender = false;
  {
    CQTTopo topo;
    // The code is above the int32_t range as an unsigned literal, so it is cast to compare as the
    // negative result it is.
    EXPECT_EQ(topo.BuildResult(), static_cast<int32_t>(0x80010003u));
    // A repeated attempt fails in the same way and does not report success for the nodes already
    // there.
    EXPECT_EQ(topo.CreateNodes(), static_cast<int32_t>(0x80010003u));
    EXPECT_NE(topo.NetSrc(), nullptr);
    EXPECT_NE(topo.NetSink(), nullptr);
    EXPECT_NE(topo.Mix(), nullptr);
    EXPECT_NE(topo.CaptureDevice(), nullptr);
    EXPECT_EQ(topo.RenderDevice(), nullptr);
    for (int32_t i = 0; i < topo.StreamCount(); ++i) EXPECT_NE(topo.Chain(i).jitter, nullptr);
    // Creation ends at the missing render device, so the nodes made after it, these two among
    // them, stay null and callers must check for that.
    EXPECT_EQ(topo.Prep(), nullptr);
    EXPECT_EQ(topo.Echo(), nullptr);
    // Init hands on the build failure instead of linking the half that exists.
    EXPECT_EQ(topo.Init(), static_cast<int32_t>(0x80010003u));
    EXPECT_EQ(Links(), 0);
  }
  // The render device is still switched off, so both are missing now. The result is the capture
  // code, 0x80010000, which shows that the capture device is made first.
  NextDevices().testCapture = false;
  {
    CQTTopo topo;
    EXPECT_EQ(topo.BuildResult(), static_cast<int32_t>(0x80010000u));
    EXPECT_NE(topo.Mix(), nullptr);
    EXPECT_EQ(topo.CaptureDevice(), nullptr);
    EXPECT_EQ(topo.RenderDevice(), nullptr);
    EXPECT_EQ(topo.Init(), static_cast<int32_t>(0x80010000u));
  }
  // The switch outlives the graphs, so the built-in devices are turned on again for later tests.
  CQTTopo::SetBuiltInDevicesForTesting(true);
}

}  // namespace graph_assembly_test
