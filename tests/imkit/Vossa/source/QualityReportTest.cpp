// Quality reports against the loopback access point: what a report
// carries, how its reply is read, and the store of reports the transport
// could not deliver ("zel_database_quallity_report.db", table REPORTS):
// one row per failure, resends of up to ten after each answered report,
// rows deleted by their answers and kept across a restart.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/QualityReport.h"
#include "imkit/Vossa/source/QualityReportDAOImp.h"
#include "imkit/Vossa/source/ZELInnerRunloop.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "tests/imkit/Vossa/source/BridgeTestSupport.h"

namespace {

using bridgetest::Outcome;
namespace qr = corvane::im::quality::report;
constexpr const char* kCmd = "AVQualityReportSvc.C2S";

class QualityReports : public bridgetest::Bridge {
 protected:
  void SetUp() override {
    QualityReportDAOImp::closeForTesting();
    Bridge::SetUp();
  }
  void TearDown() override {
    Drain();
    Bridge::TearDown();
    Drain();
    QualityReportDAOImp::closeForTesting();
  }
  // Lets "ZELInnerThread" finish what it was given.
  static void Drain() { ZELInnerRunloop::instance().thread()->perform([] {}, true); }
  static QualityReportDAOImp& dao() { return QualityReportDAOImp::sharedInstance(); }
  std::vector<QualityReportItem> Rows() {
    Drain();
    return dao().fetchBatchItems(1000);
  }
  bool WaitRows(size_t n) {
    return PumpUntil([&] { return Rows().size() == n; });
  }
  std::vector<std::string> Sent() {
    std::vector<std::string> bodies;
    for (const auto& r : server.requests()) {
      if (r.command == kCmd) bodies.push_back(r.body);
    }
    return bodies;
  }
  bool WaitSent(size_t n) {
    return PumpUntil([&] { return Sent().size() == n; });
  }
  // A stored report as a first sending would have left it.
  static std::string StoredPayload(uint32_t n) {
    vossa::QualityReportInput input;
    input.reportType = 1;
    input.reportData = "stored " + std::to_string(n);
    return *imcore::frameSsoMessage(vossa::BuildQualityReport(input, {}));
  }
  plat::ScopedTestHome home_;
};

TEST_F(QualityReports, AReportCarriesTheUserTheTimeAndTheDevice) {
  Outcome o;
  EXPECT_EQ(bridge().requestQualityReport("data", 1, [&] { ++o.succ; }, o.fail()), 0);
  ASSERT_TRUE(Wait(o));
  EXPECT_EQ(o.succ, 1);
  ASSERT_EQ(Sent().size(), 1u);
  qr::ReqBody req;
  ASSERT_TRUE(imcore::parseFramedSsoMessage(Sent()[0], req));
  EXPECT_EQ(req.uint32_sdk_app_id(), 1400u);
  EXPECT_EQ(req.uint64_tiny_id(), bridgetest::kAliceTinyId);
  EXPECT_EQ(req.uint32_report_time(), 1767225600u) << "the clock's whole seconds";
  const auto& dev = req.msg_common_info().msg_device_info();
  EXPECT_EQ(dev.enum_device_type(), qr::DEVICE_TYPE_PHONE) << "the build's device is a phone";
  EXPECT_EQ(dev.str_manufacturer(), "Apple");
  EXPECT_EQ(dev.str_model(), "iPhone");
  EXPECT_FALSE(dev.has_str_machine_arch());
  const auto& sys = req.msg_common_info().msg_system_info();
  EXPECT_EQ(sys.enum_os_type(), qr::SYSTEM_TYPE_IOS);
  EXPECT_EQ(sys.str_os_version(), "10.3") << "no build version, no brackets";
  EXPECT_TRUE(req.msg_common_info().has_msg_network_info());
  EXPECT_EQ(req.msg_common_info().msg_network_info().ByteSizeLong(), 0u);
  EXPECT_EQ(req.msg_report_content().uint32_report_type(), 1u);
  EXPECT_EQ(req.msg_report_content().bytes_report_data(), "data");
  EXPECT_TRUE(Rows().empty());
}

TEST_F(QualityReports, RefusedAndUnreadableRepliesFailWithoutStoring) {
  struct Case {
    testnet::BridgeAnswer answer;
    std::pair<int32_t, std::string> err;
  };
  for (const Case& c : {Case{{5, "later", std::nullopt, false}, {5, "later"}},
                        Case{{0, "", std::nullopt, true}, bridgetest::kParseErr}}) {
    server.setBridgeAnswer(kCmd, c.answer);
    Outcome o;
    bridge().requestQualityReport("d", 1, [&] { ++o.succ; }, o.fail());
    ASSERT_TRUE(Wait(o));
    EXPECT_EQ(o.succ, 0);
    EXPECT_EQ(o.errs, (std::vector<std::pair<int32_t, std::string>>{c.err}));
  }
  EXPECT_TRUE(Rows().empty());

  Outcome none;
  EXPECT_EQ(bridge().requestQualityReport("", 1, [&] { ++none.succ; }, none.fail()), 0);
  EXPECT_EQ(none.errs, (std::vector<std::pair<int32_t, std::string>>{{6017, "data is nil"}}));
  EXPECT_EQ(bridge().requestQualityReport("", 1, nullptr, nullptr), 0);
  Settle();
  EXPECT_EQ(Sent().size(), 2u) << "nothing sent without data";
}

TEST_F(QualityReports, EachTransportFailureStoresTheReportAsSentAndTheNextAnswerResendsThem) {
  FailTransport(kCmd, 3);
  Outcome failed;
  for (const char* data : {"one", "two", "three"}) {
    bridge().requestQualityReport(data, 1, [&] { ++failed.succ; }, failed.fail());
  }
  ASSERT_TRUE(WaitSent(3));
  Expire();
  ASSERT_TRUE(PumpUntil([&] { return failed.errs.size() == 3; }));
  ASSERT_TRUE(WaitRows(3));
  std::vector<std::string> stored;
  for (const auto& row : Rows()) stored.push_back(row.data);
  std::vector<std::string> sent = Sent();
  std::sort(sent.begin(), sent.end());
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, sent) << "rows hold the payloads exactly as sent";
  EXPECT_TRUE(plat::FileManager::fileExists(plat::AppPaths::documents() +
                                                  "/zel_database_quallity_report.db"));

  Outcome answered;
  bridge().requestQualityReport("four", 1, [&] { ++answered.succ; }, answered.fail());
  ASSERT_TRUE(WaitRows(0));
  EXPECT_EQ(answered.succ, 1);
  const std::vector<std::string> all = Sent();
  ASSERT_EQ(all.size(), 7u);
  std::vector<std::string> resent(all.begin() + 4, all.end());
  std::sort(resent.begin(), resent.end());
  EXPECT_EQ(resent, sent) << "resent unchanged";
}

TEST_F(QualityReports, TwelveStoredRowsNeedTwoAnsweredReports) {
  for (uint32_t n = 0; n < 12; ++n) bridge().storeReport(StoredPayload(n));
  ASSERT_EQ(Rows().size(), 12u);
  const std::string firstKept = StoredPayload(10);

  bridge().requestQualityReport("a", 1, nullptr, nullptr);
  ASSERT_TRUE(WaitSent(11));
  ASSERT_TRUE(WaitRows(2));
  Settle();
  EXPECT_EQ(Sent().size(), 11u) << "ten at a time";
  EXPECT_EQ(Rows()[0].data, firstKept) << "in the table's order";

  bridge().requestQualityReport("b", 1, nullptr, nullptr);
  ASSERT_TRUE(WaitRows(0));
  ASSERT_TRUE(WaitSent(14));
}

TEST_F(QualityReports, AFailingResendKeepsItsRowForTheNextRound) {
  bridge().storeReport(StoredPayload(1));
  // The resend follows this answer: it is the one that gets no reply.
  bridge().requestQualityReport("a", 1, [&] { FailTransport(kCmd, 1); }, nullptr);
  ASSERT_TRUE(WaitSent(2));
  Expire();
  Settle();
  ASSERT_EQ(Rows().size(), 1u);

  bridge().requestQualityReport("b", 1, nullptr, nullptr);
  ASSERT_TRUE(WaitRows(0));
  EXPECT_EQ(Sent().size(), 4u);
}

TEST_F(QualityReports, ARowWhoseResendIsOnItsWayIsNotSentAgain) {
  bridge().storeReport(StoredPayload(1));
  // Two batches before any answer can arrive (answers come through the main
  // thread, which waits here).
  for (int i = 0; i < 2; ++i) {
    ZELInnerRunloop::instance().thread()->perform([] { VossaInt::sharedInstance().uploadLocalReports(); },
                                                   true);
  }
  ASSERT_TRUE(WaitRows(0));
  Settle();
  EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(QualityReports, RowsSurviveARestart) {
  bridge().storeReport(StoredPayload(1));
  bridge().storeReport(std::string("\0\x01\x02", 3));
  const auto before = Rows();
  ASSERT_EQ(before.size(), 2u);
  QualityReportDAOImp::closeForTesting();
  const auto after = dao().fetchBatchItems(10);
  ASSERT_EQ(after.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(after[i].key, before[i].key);
    EXPECT_EQ(after[i].data, before[i].data);
  }
  EXPECT_EQ(after[1].data, std::string("\0\x01\x02", 3)) << "kept as a blob";
  EXPECT_EQ(dao().deleteItem(after[0]), 0);
  EXPECT_EQ(dao().fetchBatchItems(10).size(), 1u);
  EXPECT_EQ(dao().fetchBatchItems(0).size(), 0u);
}

}  // namespace

namespace {

TEST(ZELInnerRunloop, OneNamedThreadRunsQueuedWorkInOrder) {
  ZELInnerRunloop& runloop = ZELInnerRunloop::instance();
  runloop.start();
  plat::Thread* thread = runloop.thread();
  ASSERT_NE(thread, nullptr);
  runloop.start();
  EXPECT_EQ(runloop.thread(), thread) << "a second start makes no second thread";
  EXPECT_EQ(thread->name(), "ZELInnerThread");
  std::vector<int> order;
  std::string name;
  for (int i = 0; i < 3; ++i) thread->perform([&order, i] { order.push_back(i); }, false);
  thread->perform([&] { name = plat::Thread::currentName(); }, true);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(name, "ZELInnerThread");
}

}  // namespace
