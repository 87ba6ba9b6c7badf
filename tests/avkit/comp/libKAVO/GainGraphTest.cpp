// The gain control pair in the graph: the engine's switch, a kernel that
// cannot be made, and the pre-processing node's gain feedback reaching the
// capture device.
#include <gtest/gtest.h>

#include "avkit/comp/libKAVO/QTTopo.h"
#include "avkit/comp/libSpeechEngine/CAgcFeedbackEvent.h"
#include "avkit/comp/libSpeechEngine/CAgcWAnalyze.h"
#include "avkit/comp/libSpeechEngine/CAgcWProcess.h"
#include "avkit/comp/libSpeechEngine/CAudCapBase.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "tests/avkit/comp/libKAVO/EngineTestSupport.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace gain_graph_test {

// Builds a real CQTTopo under a manual clock and watches its two CAgcW nodes from outside, through
// their state and the log. One test drives the graph's switch, one makes kernel creation fail
// beforehand, and one plays the pre-processing node by calling the feedback object directly. The
// failure hook is static, so TearDown clears it or later tests would build graphs without a
// kernel.
class GainGraphTest : public engine_test::ManualClockEngineFixture {
 protected:
  void TearDown() override { CAgcW::FailKernelCreationForTesting(false); }
};

TEST_F(GainGraphTest, TheSwitchEnablesBothNodesInFixedModeLoggingEachChange) {
  CQTTopo topo;
  ASSERT_EQ(KAVO_OK, topo.BuildResult());
  ASSERT_NE(nullptr, topo.AgcWAnalyze()->Kernel());
  EXPECT_EQ(topo.AgcWAnalyze()->Kernel(), topo.AgcWProcess()->Kernel());
  // Mode 1 on one node makes the later 3 meaningful: the switch must overwrite it.
  topo.AgcWProcess()->SetMode(1);
  ASSERT_EQ(KAVO_OK, topo.EnableAgcW(true));
  EXPECT_TRUE(topo.AgcWAnalyze()->IsEnabled());
  EXPECT_TRUE(topo.AgcWProcess()->IsEnabled());
  EXPECT_EQ(3, topo.AgcWAnalyze()->Mode());
  EXPECT_EQ(3, topo.AgcWProcess()->Mode());
  // One call logs two lines, one for each node.
  EXPECT_EQ(2, kavo_log_test::KavoLoggedCount(log_, "CAgcW -- Enable analyze/process."));
  ASSERT_EQ(KAVO_OK, topo.EnableAgcW(true));  // no change, no line
  EXPECT_EQ(2, kavo_log_test::KavoLoggedCount(log_, "CAgcW -- Enable analyze/process."));
  ASSERT_EQ(KAVO_OK, topo.EnableAgcW(false));
  EXPECT_EQ(2, kavo_log_test::KavoLoggedCount(log_, "CAgcW -- Disable analyze/process."));
  EXPECT_FALSE(topo.AgcWProcess()->IsEnabled());
}

TEST_F(GainGraphTest, AKernelThatCannotBeMadeStillBuildsTheGraph) {
  // The hook must be set before the graph is constructed, because the kernel is already there when
  // the constructor returns.
  CAgcW::FailKernelCreationForTesting(true);
  CQTTopo topo;
  EXPECT_EQ(KAVO_OK, topo.BuildResult());
  EXPECT_EQ(KAVO_OK, topo.Init());
  // The flag is tested as a bit, so other error flags may be set beside it.
  EXPECT_NE(0u, topo.AgcWAnalyze()->GetErrorFlags() & CAgcW::kErrNoInstance);
  EXPECT_NE(0u, topo.AgcWProcess()->GetErrorFlags() & CAgcW::kErrNoInstance);
  EXPECT_TRUE(kavo_log_test::KavoLogged(log_, "[Error][AGCW] Create AgcW instance failed. "));
  // The switch still reports success when there is no kernel behind the nodes.
  EXPECT_EQ(KAVO_OK, topo.EnableAgcW(true));
}

TEST_F(GainGraphTest, FeedbackSetsTheCaptureGain) {
  CQTTopo topo;
  ASSERT_EQ(KAVO_OK, topo.Init());
  CAgcFeedbackEvent* feedback = topo.GainFeedback();
  ASSERT_NE(nullptr, feedback);
  CAudCapBase* capture = topo.CaptureDevice();
  ASSERT_NE(nullptr, capture);
  // A start value of 0.5 differs from every gain set below, so an ignored event shows.
  capture->SetGainFactor(0.5f);
  feedback->OnEvent(CAgcFeedbackEvent::kEventCode, 0, 1);
  feedback->OnEvent(CAgcFeedbackEvent::kEventCode, 0, 0);
  EXPECT_FLOAT_EQ(0.5f, capture->GainFactor());
  // With 0 as the middle argument, -2 restores full gain, while 1 and 0 above change nothing.
  feedback->OnEvent(CAgcFeedbackEvent::kEventCode, 0, -2);
  EXPECT_FLOAT_EQ(1.0f, capture->GainFactor());
  feedback->OnEvent(CAgcFeedbackEvent::kEventCode, 3, 1000);
  // The value is scaled by 65535, so 1000 becomes about 0.0153.
  EXPECT_FLOAT_EQ(1000.0f / 65535.0f, capture->GainFactor());
  // A middle argument of -1 makes the event void: the same -2 that gave 1.0 now leaves the gain
  // alone.
  feedback->OnEvent(CAgcFeedbackEvent::kEventCode, -1, -2);
  EXPECT_FLOAT_EQ(1000.0f / 65535.0f, capture->GainFactor());
}

}  // namespace gain_graph_test
