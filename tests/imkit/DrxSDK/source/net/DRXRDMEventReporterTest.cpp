// The connection reports on a manual clock: a received event, a timed-out
// one that asks for the server list, a cancelled one, the file format, and
// the records that wait in memory until a batch is written.
#include <gtest/gtest.h>

#include <string>

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/base/DRXFileUtil.h"
#include "imkit/DrxSDK/source/net/DRXParamMgr.h"
#include "imkit/DrxSDK/source/net/DRXRDMEventReporter.h"
#include "imkit/DrxSDK/source/service/CConfigModule.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/FileManager.h"
#include "tests/imkit/DrxSDK/source/DrxLogCapture.h"
#include "tests/imkit/DrxSDK/source/net/DrxThreadTestSupport.h"

namespace {

// Runs the one shared reporter on "drxthread" and checks what it leaves behind through the static
// readers, which the tests call from their own thread. An event is opened by a send time, closed
// by an end, a timeout or a cancel, and its record waits in memory until something writes the
// batch to the report file. The globals point at this fixture's config and parameters, so a test
// can change a limit before it opens an event. Timeouts and the delayed write follow the manual
// clock and happen only when a test advances it. The reporter outlives each test, so it is reset
// both before and after.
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
      // The reporter is reset while the globals still point at config_ and params_. Both steps
      // finish before the fixture's members are destroyed, so no global is left pointing at a dead
      // object.
      reporter().resetForTesting();
      DrxGlobals::shared().reset();
    });
  }
  static DRXRDMEventReporter& reporter() { return DRXRDMEventReporter::instance(); }

  plat::ScopedTestHome home_;
  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  // Declared after clock_ because members are initialized in declaration order and this one reads
  // clock_.
  plat::ScopedClock scopedClock_{clock_};
  CConfigModule config_;
  DRXParamMgr params_;
};

TEST_F(DRXRDMEventReporterTest, ReceivedEventIsWrittenWithItsTimes) {
  OnDrxThread([&] {
    // The link data is given before any event is open and is kept for the events that follow. 35
    // comes back as the connect cost and the last 1 as the net type.
    reporter().updateConnAndRecvEvent_Conn("1.2.3.4", 8080, 0, 35, 1);
    // A send time with receive time 0 opens the event. The later call with both 1000 and 1250
    // fills in the receive time of that same event.
    reporter().updateConnAndRecvEvent_PacketTime(1000, 0);
    reporter().updateConnAndRecvEvent_PacketTime(1000, 0);  // one event at a time
    reporter().updateConnAndRecvEvent_PacketTime(1000, 1250);
    // Must come before the end call: the process status expected below is 2, the value for an
    // event closed in the background.
    DRXRDMEventReporter::setForeground(false);
    reporter().endConnAndRecvEvent(1);
  });
  // No Flush is needed, because reading writes the waiting records to the file first.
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
  // -1 means that no server list fetch belongs to this event. A fetch that did report, as in the
  // next test, leaves its own result here.
  EXPECT_EQ(r.int32_http_result(), -1);
}

TEST_F(DRXRDMEventReporterTest, TimeoutBelowTheErrorLimitWaitsForTheServerListFetch) {
  OnDrxThread([&] { reporter().updateConnAndRecvEvent_PacketTime(5000, 0); });
  // One second past the timeout, so the check does not depend on whether the limit itself already
  // counts.
  clock_->advanceSeconds(params_.xgPkgTimeout + 1);
  // The timer's work runs on "drxthread" some time after the clock moves, so the test polls for
  // the error count instead of reading it once.
  ASSERT_TRUE(WaitOnDrxThread([&] { return reporter().netErrorCount() == 1; }));
  EXPECT_TRUE(DRXRDMEventReporter::ReadConnReports().empty()) << "waits for the fetch";
  OnDrxThread([&] {
    reporter().endConnAndRecvEvent(1);  // a late answer does not close it
    // The result of the server list fetch is what closes a timed-out event. Only now does the
    // record exist.
    reporter().updateConnAndRecvEvent_HttpRequestRes(0);
  });
  const auto records = DRXRDMEventReporter::ReadConnReports();
  ASSERT_EQ(records.size(), 1u);
  // Still 0, the timeout's result. The late end call passed 1, so a 1 here would mean that it had
  // changed the waiting event.
  EXPECT_EQ(records[0].int32_recv_result(), 0);
  EXPECT_EQ(records[0].int32_http_result(), 0);
}

TEST_F(DRXRDMEventReporterTest, AtTheErrorLimitTheTimeoutIsWrittenAtOnce) {
  // With a limit of 1 the first timeout already reaches it, so the event does not wait for a fetch
  // and its record keeps -1 as the fetch result.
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
    // After the cancel there is no open event, so this end has nothing to close and must not
    // produce a record.
    reporter().endConnAndRecvEvent(1);
  });
  clock_->advanceSeconds(60);
  // An empty task makes the test wait for "drxthread", so that work queued there by the clock jump
  // is done before the file is read.
  OnDrxThread([] {});
  EXPECT_TRUE(DRXRDMEventReporter::ReadConnReports().empty());
  EXPECT_EQ(reporter().netErrorCount(), 0);
}

TEST_F(DRXRDMEventReporterTest, RecordsAreHexTextSeparatedByBars) {
  OnDrxThread([&] {
    for (int i = 0; i < 2; ++i) {
      // 124 is stored as the single byte 0x7c, which is the character '|'. Written raw it would
      // look like part of a separator; as hex it becomes the two characters "7c".
      reporter().updateConnAndRecvEvent_Conn("10.0.0.1", 124, 0, 0, 2);  // port 124 is 0x7c
      reporter().updateConnAndRecvEvent_PacketTime(7, 0);
      reporter().endConnAndRecvEvent(1);
    }
    reporter().Flush();
  });
  std::string content;
  ASSERT_TRUE(DRXFileUtil::DeSerialize(DRXFileUtil::GetConnReportPath(), false, &content));
  // Two records need one "||" between them and none at either end, which makes exactly two bars.
  EXPECT_EQ(std::count(content.begin(), content.end(), '|'), 2);
  EXPECT_EQ(content.find_first_not_of("0123456789abcdef|"), std::string::npos);
  // "zz" is not hex, so the text now has three pieces but still only two records. The piece count
  // includes what could not be read.
  DRXFileUtil::Serialize(DRXFileUtil::GetConnReportPath(), content + "||zz", false);
  size_t pieces = 0;
  EXPECT_EQ(DRXRDMEventReporter::ReadConnReports(&pieces).size(), 2u) << "a bad piece is skipped";
  EXPECT_EQ(pieces, 3u);
  DRXRDMEventReporter::ClearConnReports();
  EXPECT_TRUE(DRXRDMEventReporter::ReadConnReports().empty());
}

// Closes one received event sent at `sendTimeMs` (on "drxthread").
void CloseReportedEvent(int64_t sendTimeMs) {
  DRXRDMEventReporter::instance().updateConnAndRecvEvent_PacketTime(sendTimeMs, 0);
  DRXRDMEventReporter::instance().endConnAndRecvEvent(1);
}

// The pieces the file itself holds, without writing the waiting records.
size_t ConnReportPiecesOnDisk() {
  std::string content;
  // A file that cannot be read counts as no pieces. This has to be a separate case, because the
  // count below starts at 1 even for an empty text.
  if (!DRXFileUtil::DeSerialize(DRXFileUtil::GetConnReportPath(), false, &content)) return 0;
  size_t pieces = 1;
  // Each separator adds one piece: "a||b||c" has two of them and gives 3. The search goes on two
  // characters later, so no bar is used twice.
  for (size_t at = content.find("||"); at != std::string::npos; at = content.find("||", at + 2)) ++pieces;
  return pieces;
}

std::vector<uint64_t> ReportedSendTimes() {
  std::vector<uint64_t> times;
  // Reading has a side effect: it writes the waiting records first. A test that wants to know what
  // was on disk before must ask ConnReportPiecesOnDisk earlier.
  for (const auto& record : DRXRDMEventReporter::ReadConnReports()) times.push_back(record.uint64_send_time());
  return times;
}

TEST_F(DRXRDMEventReporterTest, EveryRecordSurvivesABatchWriteAndARestart) {
  OnDrxThread([&] {
    reporter().updateConnAndRecvEvent_Conn("1.2.3.4", 8080, 0, 5, 1);
    for (int64_t t : {1, 2, 3}) CloseReportedEvent(t);
  });
  EXPECT_EQ(ConnReportPiecesOnDisk(), 0u) << "closing an event writes nothing";
  EXPECT_EQ(reporter().waitingRecords(), 3u);

  // Moves past the write delay, which is the only trigger in this step: three records wait, the
  // link is up and the app has not changed state.
  clock_->advanceSeconds(DRXRDMEventReporter::kFlushDelaySeconds + 1);
  ASSERT_TRUE(WaitOnDrxThread([&] { return reporter().waitingRecords() == 0; }));
  EXPECT_EQ(ConnReportPiecesOnDisk(), 3u);

  OnDrxThread([&] {
    for (int64_t t : {4, 5}) CloseReportedEvent(t);
    // No event is open here, yet the cancel still writes the two waiting records, which takes the
    // file from 3 pieces to 5.
    reporter().cancelConnAndRecvEvent();  // the link is dropped
  });
  EXPECT_EQ(ConnReportPiecesOnDisk(), 5u);

  // A new process: nothing of the old one is left in memory.
  OnDrxThread([&] {
    // Clears only the memory. The five records on disk must survive, and event 6 has to be added
    // after them.
    reporter().resetForTesting();
    reporter().updateConnAndRecvEvent_Conn("1.2.3.4", 8080, 0, 5, 1);
    CloseReportedEvent(6);
  });
  // The order of these two checks matters: record 6 is still in memory, and this read is what puts
  // it on disk for the count of 6 below.
  EXPECT_EQ(ReportedSendTimes(), (std::vector<uint64_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ConnReportPiecesOnDisk(), 6u) << "reading writes the waiting records first";
}

TEST_F(DRXRDMEventReporterTest, WaitingRecordsAreWrittenAtOnceWhenTheyMustNotWait) {
  struct Case {
    const char* name;
    std::function<void()> trigger;
  };
  const Case cases[] = {
      {"background", [] { DRXRDMEventReporter::setForeground(false); }},
      {"broken link", [] { DRXRDMEventReporter::instance().updateConnAndRecvEvent_Conn("1.2.3.4", 80, 15, 0, 1); }},
      {"dropped link", [] { DRXRDMEventReporter::instance().cancelConnAndRecvEvent(); }},
      {"full batch",
       [] {
         // Starts at 1 because the loop below has already closed one event, with time 99. Together
         // that makes exactly kFlushRecords, so the last close is the one that fills the batch.
         for (size_t i = 1; i < DRXRDMEventReporter::kFlushRecords; ++i) CloseReportedEvent(100 + int64_t(i));
       }},
  };
  for (const Case& c : cases) {
    OnDrxThread([&] {
      // Every case starts with no waiting record and no file, so a piece found on disk can only
      // come from its own trigger.
      reporter().resetForTesting();
      DRXRDMEventReporter::ClearConnReports();
      CloseReportedEvent(99);
      c.trigger();
    });
    EXPECT_GE(ConnReportPiecesOnDisk(), 1u) << c.name;
    EXPECT_EQ(reporter().waitingRecords(), 0u) << c.name;
  }
}

TEST_F(DRXRDMEventReporterTest, EmptyingDropsTheWaitingRecordsToo) {
  OnDrxThread([&] {
    CloseReportedEvent(1);
    reporter().Flush();
    CloseReportedEvent(2);
    DRXRDMEventReporter::ClearConnReports();
  });
  // Passes the write delay, to show that no timer started by record 2 brings it back after the
  // clearing.
  clock_->advanceSeconds(DRXRDMEventReporter::kFlushDelaySeconds + 1);
  OnDrxThread([] {});
  EXPECT_EQ(ConnReportPiecesOnDisk(), 0u);
  EXPECT_TRUE(DRXRDMEventReporter::ReadConnReports().empty());
}

TEST_F(DRXRDMEventReporterTest, AFullFileKeepsItsNewestRecords) {
  // A file written before (by an older build or a long offline spell) that
  // has almost reached the limit.
  Corvane::Yor::Monitor::Request_Conn old;
  old.set_str_ip("10.0.0.1");
  std::string content;
  uint64_t count = 0;
  // Stops less than 8 bytes below the limit or just past it. A hex record with its separator is
  // longer than that, so the next one cannot be added without dropping old ones.
  while (content.size() < DRXRDMEventReporter::kMaxFileBytes - 8) {
    old.set_uint64_send_time(++count);
    if (!content.empty()) content += "||";
    content += plat::Crypto::hex(old.SerializeAsString());
  }
  DRXFileUtil::Serialize(DRXFileUtil::GetConnReportPath(), content, false);
  OnDrxThread([&] {
    CloseReportedEvent(1000000);
    reporter().Flush();
  });
  size_t pieces = 0;
  const auto records = DRXRDMEventReporter::ReadConnReports(&pieces);
  // Equal counts show that the trimming removed whole pieces. A record cut in the middle would be
  // counted as a piece and could fail to parse.
  EXPECT_EQ(pieces, records.size()) << "no record is cut";
  ASSERT_GE(records.size(), 2u);
  // The total includes the new record, so fewer than `count` means that at least two old ones were
  // dropped.
  EXPECT_LT(records.size(), count) << "the oldest records went";
  EXPECT_EQ(records.back().uint64_send_time(), 1000000u);
  EXPECT_EQ(records[records.size() - 2].uint64_send_time(), count) << "the newest old record stays";
  const auto attributes = plat::FileManager::attributesOfItem(DRXFileUtil::GetConnReportPath());
  ASSERT_TRUE(attributes);
  EXPECT_LE(attributes->size, DRXRDMEventReporter::kMaxFileBytes);
  for (size_t i = 1; i < records.size(); ++i) {
    EXPECT_LT(records[i - 1].uint64_send_time(), records[i].uint64_send_time()) << "in order";
  }
}

}  // namespace
