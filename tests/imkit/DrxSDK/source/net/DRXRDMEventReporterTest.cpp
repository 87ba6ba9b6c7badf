// The connection reports on a manual clock: a received event, a timed-out
// one that asks for the server list, a cancelled one, and the file format.
#include <gtest/gtest.h>

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/base/DRXFileUtil.h"
#include "imkit/DrxSDK/source/net/DRXParamMgr.h"
#include "imkit/DrxSDK/source/net/DRXRDMEventReporter.h"
#include "imkit/DrxSDK/source/service/CConfigModule.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "tests/imkit/DrxSDK/source/DrxLogCapture.h"
#include "tests/imkit/DrxSDK/source/net/DrxThreadTestSupport.h"

namespace {

class DRXRDMEventReporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OnDrxThread([&] {
      DrxGlobals::shared().configModule = &config_;
      DrxGlobals::shared().paramMgr = &params_;
      reporter().resetForTesting();
    });
  }
  void TearDown() override {
    OnDrxThread([&] {
      reporter().resetForTesting();
      DrxGlobals::shared().reset();
    });
  }
  static DRXRDMEventReporter& reporter() { return DRXRDMEventReporter::instance(); }

  plat::ScopedTestHome home_;
  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scopedClock_{clock_};
  CConfigModule config_;
  DRXParamMgr params_;
};

TEST_F(DRXRDMEventReporterTest, ReceivedEventIsWrittenWithItsTimes) {
  OnDrxThread([&] {
    reporter().updateConnAndRecvEvent_Conn("1.2.3.4", 8080, 0, 35, 1);
    reporter().updateConnAndRecvEvent_PacketTime(1000, 0);
    reporter().updateConnAndRecvEvent_PacketTime(1000, 0);  // one event at a time
    reporter().updateConnAndRecvEvent_PacketTime(1000, 1250);
    DRXRDMEventReporter::setForeground(false);
    reporter().endConnAndRecvEvent(1);
  });
  const auto records = DRXRDMEventReporter::ReadConnReports();
  ASSERT_EQ(records.size(), 1u);
  const auto& r = records[0];
  EXPECT_EQ(r.str_ip(), "1.2.3.4");
  EXPECT_EQ(r.uint32_port(), 8080u);
  EXPECT_EQ(r.uint32_conn_cost(), 35u);
  EXPECT_EQ(r.int32_net_type(), 1);
  EXPECT_EQ(r.uint64_send_time(), 1000u);
  EXPECT_EQ(r.uint64_recv_time(), 1250u);
  EXPECT_EQ(r.int32_recv_result(), 1);
  EXPECT_EQ(r.int32_process_status(), 2);
  EXPECT_EQ(r.int32_http_result(), -1);
}

TEST_F(DRXRDMEventReporterTest, TimeoutBelowTheErrorLimitWaitsForTheServerListFetch) {
  OnDrxThread([&] { reporter().updateConnAndRecvEvent_PacketTime(5000, 0); });
  clock_->advanceSeconds(params_.xgPkgTimeout + 1);
  ASSERT_TRUE(WaitOnDrxThread([&] { return reporter().netErrorCount() == 1; }));
  EXPECT_TRUE(DRXRDMEventReporter::ReadConnReports().empty()) << "waits for the fetch";
  OnDrxThread([&] {
    reporter().endConnAndRecvEvent(1);  // a late answer does not close it
    reporter().updateConnAndRecvEvent_HttpRequestRes(0);
  });
  const auto records = DRXRDMEventReporter::ReadConnReports();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].int32_recv_result(), 0);
  EXPECT_EQ(records[0].int32_http_result(), 0);
}

TEST_F(DRXRDMEventReporterTest, AtTheErrorLimitTheTimeoutIsWrittenAtOnce) {
  params_.regInTimeNetErrorNum = 1;
  OnDrxThread([&] { reporter().updateConnAndRecvEvent_PacketTime(5000, 0); });
  clock_->advanceSeconds(params_.xgPkgTimeout + 1);
  ASSERT_TRUE(WaitOnDrxThread([&] { return !reporter().hasOpenEvent(); }));
  const auto records = DRXRDMEventReporter::ReadConnReports();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].int32_http_result(), -1);
}

TEST_F(DRXRDMEventReporterTest, CancelledEventIsNotWritten) {
  OnDrxThread([&] {
    reporter().updateConnAndRecvEvent_PacketTime(5000, 0);
    reporter().cancelConnAndRecvEvent();
    reporter().endConnAndRecvEvent(1);
  });
  clock_->advanceSeconds(60);
  OnDrxThread([] {});
  EXPECT_TRUE(DRXRDMEventReporter::ReadConnReports().empty());
  EXPECT_EQ(reporter().netErrorCount(), 0);
}

TEST_F(DRXRDMEventReporterTest, RecordsAreHexTextSeparatedByBars) {
  OnDrxThread([&] {
    for (int i = 0; i < 2; ++i) {
      reporter().updateConnAndRecvEvent_Conn("10.0.0.1", 124, 0, 0, 2);  // port 124 is 0x7c
      reporter().updateConnAndRecvEvent_PacketTime(7, 0);
      reporter().endConnAndRecvEvent(1);
    }
  });
  std::string content;
  ASSERT_TRUE(DRXFileUtil::DeSerialize(DRXFileUtil::GetConnReportPath(), false, &content));
  EXPECT_EQ(std::count(content.begin(), content.end(), '|'), 2);
  EXPECT_EQ(content.find_first_not_of("0123456789abcdef|"), std::string::npos);
  DRXFileUtil::Serialize(DRXFileUtil::GetConnReportPath(), content + "||zz", false);
  size_t pieces = 0;
  EXPECT_EQ(DRXRDMEventReporter::ReadConnReports(&pieces).size(), 2u) << "a bad piece is skipped";
  EXPECT_EQ(pieces, 3u);
  DRXRDMEventReporter::ClearConnReports();
  EXPECT_TRUE(DRXRDMEventReporter::ReadConnReports().empty());
}

}  // namespace
