// The request worker on the test thread (which plays the engine's worker
// thread), with test transactions, a test double of the connection side
// and the manual clock: queue order, the request limit, segment requests
// by command type, resends, time-outs, closed connections, reports, and
// what each request kind gives the codec.
#include "imkit/bdh/layerRequest/RequestWorker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imkit/bdh/layerFileTransaction/TransactionWorker.h"
#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/bdh/layerRequest/BdhRequest.h"
#include "imkit/bdh/layerRequest/BdhResponse.h"
#include "imkit/bdh/utils/TransReportStore.h"
#include "tests/imkit/bdh/BdhTestSupport.h"
#include "tests/imkit/imcore/src/TestEnv.h"

namespace reqworker_test {

using bdh_test_support::Events;
using bdh_test_support::FakeConnMgr;
using bdh_test_support::FakeEncoder;
using bdh_test_support::TestTransaction;
using openbdh::BdhRequest;

class RequestWorkerTest : public imcore::testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
    mgr_.setClientInfo("12345", 1400000001);
    freshWorker();
  }
  // A new transaction worker with a new request worker and connection side.
  void freshWorker() {
    worker_.reset();
    worker_ = std::make_unique<openbdh::TransactionWorker>(&mgr_);
    auto conn = std::make_unique<FakeConnMgr>();
    conn_ = conn.get();
    requests().replaceConnMgrForTesting(std::move(conn));
  }
  void TearDown() override {
    worker_.reset();
    CoreTest::TearDown();
  }

  openbdh::RequestWorker& requests() { return *worker_->getRequestWorker(); }

  // A running transaction listed with the worker.
  TestTransaction* running(uint64_t size, uint32_t commandType = openbdh::kCmdTypePicUp) {
    auto transaction = std::make_unique<TestTransaction>(
        worker_.get(), &events_, TestTransaction::Options{size, commandType});
    TestTransaction* shown = transaction.get();
    shown->startRunning();
    worker_->submitTransaction(std::move(transaction));
    return shown;
  }
  // Prepares up to `room` segment requests and hands every waiting one to
  // connection `connId` as written.
  std::vector<BdhRequest*> sendAll(uint32_t connId) {
    std::vector<BdhRequest*> sent;
    while (auto request = requests().popRequestFor(connId, false)) {
      BdhRequest* shown = requests().markSent(std::move(request), connId);
      requests().updateRequestAfterSend(shown->seq);
      sent.push_back(shown);
    }
    return sent;
  }
  void answer(uint32_t seq, int32_t code, bool noRetry = false) {
    openbdh::BdhResponseList answers;
    auto response = std::make_unique<openbdh::BdhResponse>();
    response->seq = seq;
    response->result_code = code;
    response->no_retry = noRetry;
    answers.push_back(std::move(response));
    requests().addResponses(&answers);
  }
  std::vector<uint32_t> waitingKinds(uint32_t connId) {
    std::vector<uint32_t> kinds;
    while (auto request = requests().popRequestFor(connId, false)) kinds.push_back(request->kind);
    return kinds;
  }
  size_t logCount(const std::string& text) {
    EXPECT_TRUE(sink_->Flush());
    return sink_->CountContaining(text);
  }
  std::string id(const TestTransaction* t) const { return std::to_string(t->getTransId()); }

  Events events_;
  openbdh::BdhMgr mgr_;
  std::unique_ptr<openbdh::TransactionWorker> worker_;
  FakeConnMgr* conn_ = nullptr;
};

TEST_F(RequestWorkerTest, ConnectionRequestsGoFirstLastAddedFirst) {
  TestTransaction* transaction = running(3 * 8192);
  EXPECT_EQ(requests().prepareRequests(3), 0u);
  ASSERT_EQ(requests().waitingCount(), 3u);
  requests().sendEcho(1);
  requests().sendEcho(1);
  requests().sendDetect(1);
  EXPECT_EQ(conn_->notifies, 3);

  // A detecting connection takes only its own probe; another connection
  // skips this one's heartbeats.
  EXPECT_EQ(requests().popRequestFor(2, true), nullptr);
  auto probe = requests().popRequestFor(1, true);
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->kind, openbdh::kReqKindDetect);
  EXPECT_EQ(probe->command, "IMBDH.Detect");
  EXPECT_EQ(probe->trans_id, openbdh::kNoTransaction);
  EXPECT_EQ(probe->business_id, 0u);
  EXPECT_EQ(probe->tinyid_text, "12345");
  EXPECT_EQ(probe->app_id, 1400000001u);
  auto data = requests().popRequestFor(2, false);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->kind, openbdh::kReqKindDataUp);
  EXPECT_EQ(data->trans_id, transaction->getTransId());
  requests().putBack(std::move(data));
  requests().putBack(std::move(probe));

  std::vector<std::unique_ptr<BdhRequest>> order;
  while (auto request = requests().popRequestFor(1, false)) order.push_back(std::move(request));
  ASSERT_EQ(order.size(), 6u);
  EXPECT_EQ(order[0]->kind, openbdh::kReqKindDetect);
  EXPECT_EQ(order[1]->kind, openbdh::kReqKindHeartBeat);
  EXPECT_EQ(order[2]->kind, openbdh::kReqKindHeartBeat);
  EXPECT_GT(order[1]->seq, order[2]->seq);  // the second heartbeat first
  EXPECT_EQ(order[1]->command, "IMBDH.Echo");
  // The data requests keep their order, the one put back last.
  EXPECT_EQ(order[3]->info->first_block, 2u);
  EXPECT_EQ(order[4]->info->first_block, 4u);
  EXPECT_EQ(order[5]->info->first_block, 0u);
}

struct LimitCase {
  const char* name;
  size_t heartbeats;                  // already waiting
  std::vector<uint64_t> sizes;        // running transactions' files
  std::vector<size_t> expectedOf;     // requests per transaction
  uint32_t flag;
  bool notified;
};

TEST_F(RequestWorkerTest, HandlePreparesWithinTheRequestLimit) {
  const LimitCase cases[] = {
      {"no room", 8, {8192 * 4}, {0}, openbdh::kReqWorkNoRoom, false},
      {"room 5 of 2 and 10", 3, {8192 * 2, 8192 * 10}, {2, 3}, openbdh::kReqWorkNoRoom, true},
      {"room 5 of 3", 3, {8192 * 2, 8192}, {2, 1}, openbdh::kReqWorkNoSegment, true},
  };
  for (const LimitCase& c : cases) {
    freshWorker();
    for (size_t i = 0; i < c.heartbeats; ++i) requests().sendEcho(9);
    std::vector<TestTransaction*> transactions;
    for (uint64_t size : c.sizes) transactions.push_back(running(size));
    const int notifiesBefore = conn_->notifies;
    requests().setHasWork();
    requests().handle();
    EXPECT_EQ(requests().workFlag(), c.flag) << c.name;
    EXPECT_EQ(conn_->notifies > notifiesBefore, c.notified) << c.name;

    std::vector<std::unique_ptr<BdhRequest>> made;
    while (auto request = requests().popRequestFor(1, false)) made.push_back(std::move(request));
    size_t at = 0;
    for (size_t t = 0; t < transactions.size(); ++t) {
      for (size_t k = 0; k < c.expectedOf[t]; ++k, ++at) {
        ASSERT_LT(at, made.size()) << c.name;
        EXPECT_EQ(made[at]->trans_id, transactions[t]->getTransId()) << c.name;
        EXPECT_EQ(made[at]->info->offset, 8192 * k) << c.name;
      }
    }
    EXPECT_EQ(at, made.size()) << c.name;
    // A flag that is not 1 makes handle do nothing.
    const size_t waiting = requests().waitingCount();
    requests().handle();
    EXPECT_EQ(requests().waitingCount(), waiting) << c.name;
  }
}

TEST_F(RequestWorkerTest, SegmentRequestByCommandType) {
  struct Case {
    uint32_t commandType;
    uint32_t kind;
    std::string command;
    int32_t maxTries;
  };
  const Case cases[] = {
      {openbdh::kCmdTypePicUp, openbdh::kReqKindDataUp, "IMBDH.PicUp", 10},
      {openbdh::kCmdTypePicDown, openbdh::kReqKindDataDown, "IMBDH.PicDown", 10},
      {openbdh::kCmdTypeFileUp, openbdh::kReqKindDataUp, "IMBDH.FileUp", 10},
      {openbdh::kCmdTypeVideoUp, openbdh::kReqKindDataUp, "IMBDH.VideoUp", 10},
      {openbdh::kCmdTypePassThrough, openbdh::kReqKindPassThrough, "IMBDH.TestRelay", 2},
      {openbdh::kCmdTypePttUp, openbdh::kReqKindDataUp, "IMBDH.PttUp", 10},
  };
  for (const Case& c : cases) {
    TestTransaction* transaction = running(100, c.commandType);
    EXPECT_EQ(requests().prepareRequests(5), 4u);
    // Data-down requests are not handed to connections; take from the
    // sent side through a closed connection instead.
    auto request = requests().popRequestFor(1, false);
    if (c.kind == openbdh::kReqKindDataDown) {
      EXPECT_EQ(request, nullptr);
      EXPECT_EQ(requests().waitingCount(), 1u);
      requests().removeRequestsOf(transaction->getTransId());
    } else {
      ASSERT_NE(request, nullptr) << c.command;
      EXPECT_EQ(request->kind, c.kind);
      EXPECT_EQ(request->command, c.command);
      EXPECT_EQ(request->getMaxTries(), c.maxTries);
      EXPECT_EQ(request->business_id, 7u);
      EXPECT_EQ(request->trans_id, transaction->getTransId());
    }
    transaction->setState(openbdh::kTransStateFinished);
  }

  running(100, 3);
  EXPECT_EQ(requests().prepareRequests(5), 5u);
  EXPECT_EQ(requests().waitingCount(), 0u);
  EXPECT_EQ(logCount("invaid transaction type:3 when prepare request.\n"), 1u);
}

TEST_F(RequestWorkerTest, FailedDataAnswersAreResentOrDelivered) {
  struct Case {
    const char* name;
    uint32_t commandType;
    bool noRetry;
    // answers before the transaction hears one
    int resends;
  };
  const Case cases[] = {
      {"no_retry at the first try", openbdh::kCmdTypePicUp, true, 0},
      {"pass-through resent once", openbdh::kCmdTypePassThrough, false, 1},
      {"data up resent nine times", openbdh::kCmdTypeFileUp, false, 9},
  };
  for (const Case& c : cases) {
    TestTransaction* transaction = running(100, c.commandType);
    requests().prepareRequests(1);
    const std::string delivered = "answer " + id(transaction) + " -7 0";
    for (int round = 0; round <= c.resends; ++round) {
      std::vector<BdhRequest*> sent = sendAll(1);
      ASSERT_EQ(sent.size(), 1u) << c.name;
      EXPECT_EQ(sent[0]->tries, static_cast<uint32_t>(round + 1)) << c.name;
      answer(sent[0]->seq, -7, c.noRetry);
      requests().handleDataResponse();
      EXPECT_EQ(events_.count(delivered), round == c.resends ? 1u : 0u) << c.name << round;
      EXPECT_EQ(requests().waitingCount(), round == c.resends ? 0u : 1u) << c.name << round;
    }
    EXPECT_EQ(requests().sentCount(), 0u);
    transaction->setState(openbdh::kTransStateFinished);
  }
  // Every matched answer fed its round trip to the time-out.
  EXPECT_EQ(conn_->roundTrips.size(), 1u + 2u + 10u);
}

TEST_F(RequestWorkerTest, DataRequestTimesOutStrictlyAfterTheLimit) {
  struct Case {
    const char* name;
    uint32_t commandType;
    uint64_t size;
    uint32_t dataTimeout;
    uint64_t limit;
  };
  const Case cases[] = {
      {"picture under 90000", openbdh::kCmdTypePicUp, 100, 90000, 90000},
      {"video's last segment", openbdh::kCmdTypeVideoUp, 100, 15000, 60000},
      {"pass-through", openbdh::kCmdTypePassThrough, 100, 15000, 15000},
  };
  uint32_t conn = 1;
  for (const Case& c : cases) {
    conn_->dataTimeout = c.dataTimeout;
    TestTransaction* transaction = running(c.size, c.commandType);
    requests().prepareRequests(1);
    BdhRequest* sent = sendAll(conn)[0];
    const uint32_t seq = sent->seq;
    clock_->advance(plat::millis(static_cast<int64_t>(c.limit)));
    requests().handleTimeoutRequest();
    EXPECT_EQ(requests().sentCount(), 1u) << c.name;
    clock_->advance(plat::millis(1));
    requests().handleTimeoutRequest();
    EXPECT_EQ(requests().sentCount(), 0u) << c.name;
    // Back in the queue with its tries, behind the probe of its connection.
    EXPECT_EQ(conn_->getConnState(conn), openbdh::kConnStateDetecting) << c.name;
    auto probe = requests().popRequestFor(conn, true);
    ASSERT_NE(probe, nullptr) << c.name;
    auto again = requests().popRequestFor(conn, false);
    ASSERT_NE(again, nullptr) << c.name;
    EXPECT_EQ(again->seq, seq);
    EXPECT_EQ(again->tries, 1u);
    EXPECT_EQ(logCount("request timeout on conn:" + std::to_string(conn) + ", seq:" +
                       std::to_string(seq) + ", reqType:"),
              1u);
    transaction->setState(openbdh::kTransStateFinished);
    ++conn;
  }

  // A video segment short of the file's end has the data time-out.
  conn_->dataTimeout = 15000;
  running(3 * 8192, openbdh::kCmdTypeVideoUp);
  requests().prepareRequests(1);
  sendAll(conn);
  clock_->advance(plat::millis(15001));
  requests().handleTimeoutRequest();
  EXPECT_EQ(requests().sentCount(), 0u);

  // A request that was never completely written does not time out.
  running(100);
  requests().prepareRequests(1);
  requests().markSent(requests().popRequestFor(conn, false), conn);
  clock_->advance(plat::millis(1000000));
  requests().handleTimeoutRequest();
  EXPECT_EQ(requests().sentCount(), 1u);
}

TEST_F(RequestWorkerTest, TenthTimeoutFailsTheTransaction) {
  TestTransaction* transaction = running(100);
  requests().prepareRequests(1);
  uint32_t seq = 0;
  for (uint32_t round = 1; round <= 10; ++round) {
    // A new connection each round, so that each gets its own probe.
    std::unique_ptr<BdhRequest> request = requests().popRequestFor(100 + round, false);
    ASSERT_NE(request, nullptr) << round;
    ASSERT_EQ(request->kind, openbdh::kReqKindDataUp);
    BdhRequest* sent = requests().markSent(std::move(request), 100 + round);
    seq = sent->seq;
    requests().updateRequestAfterSend(seq);
    clock_->advance(plat::millis(30001));
    requests().handleTimeoutRequest();
    EXPECT_EQ(events_.count("answer " + id(transaction) +
                            " -995 -1 segment timeout too much times"),
              round == 10 ? 1u : 0u)
        << round;
    EXPECT_EQ(conn_->getConnState(100 + round), openbdh::kConnStateDetecting) << round;
  }
  EXPECT_EQ(requests().sentCount(), 0u);
  // Only the probes are left.
  EXPECT_EQ(requests().waitingCount(), 10u);
  answer(seq, 0);
  requests().handleDataResponse();
  EXPECT_EQ(logCount("cannot find request same to the response seqence:" + std::to_string(seq) +
                     ".\n"),
            1u);
}

TEST_F(RequestWorkerTest, ConnectionRequestsTimeOut) {
  // A probe after 10000 ms breaks its connection.
  requests().sendDetect(4);
  BdhRequest* probe = requests().markSent(requests().popRequestFor(4, true), 4);
  requests().updateRequestAfterSend(probe->seq);
  requests().sendEcho(5);
  BdhRequest* heartbeat = requests().markSent(requests().popRequestFor(5, false), 5);
  requests().updateRequestAfterSend(heartbeat->seq);
  const uint32_t heartbeatSeq = heartbeat->seq;
  clock_->advance(plat::millis(10000));
  requests().handleTimeoutRequest();
  EXPECT_EQ(requests().sentCount(), 2u);
  clock_->advance(plat::millis(1));
  requests().handleTimeoutRequest();
  EXPECT_EQ(requests().sentCount(), 1u);
  EXPECT_EQ(conn_->getConnState(4), openbdh::kConnStateBroken);
  EXPECT_EQ(logCount("detect hb timout on conn:4\n"), 1u);
  clock_->advance(plat::millis(20000));
  requests().handleTimeoutRequest();
  EXPECT_EQ(requests().sentCount(), 0u);
  EXPECT_EQ(requests().waitingCount(), 0u);
  EXPECT_EQ(logCount("heartbeat req timeout on conn:5, seq:" + std::to_string(heartbeatSeq) + "\n"),
            1u);
}

TEST_F(RequestWorkerTest, LogRequestGivesUpAfterTenTimeoutsAndKeepsTheReport) {
  const uint32_t transId = openbdh::TransactionWorker::nextTransactionId();
  openbdh::TransReportStore::instance().append(transId, false, "%s", "line;");
  requests().sendLog(transId);
  for (uint32_t round = 1; round <= 10; ++round) {
    auto request = requests().popRequestFor(1, false);
    ASSERT_NE(request, nullptr) << round;
    EXPECT_EQ(request->command, "IMBDH.LogUp");
    BdhRequest* sent = requests().markSent(std::move(request), 1);
    requests().updateRequestAfterSend(sent->seq);
    clock_->advance(plat::millis(30001));
    requests().handleTimeoutRequest();
  }
  EXPECT_EQ(requests().waitingCount(), 0u);
  EXPECT_EQ(requests().sentCount(), 0u);
  EXPECT_EQ(openbdh::TransReportStore::instance().getReport(transId), "line;");
  EXPECT_EQ(logCount("retryTimers:10\n"), 1u);

  // An answered log request erases the report.
  requests().sendLog(transId);
  BdhRequest* sent = requests().markSent(requests().popRequestFor(1, false), 1);
  answer(sent->seq, 0);
  requests().handleDataResponse();
  EXPECT_FALSE(openbdh::TransReportStore::instance().eraseReport(transId));
}

TEST_F(RequestWorkerTest, ClosedConnectionRequeuesDataAndDropsItsHeartbeats) {
  TestTransaction* transaction = running(3 * 8192);
  requests().prepareRequests(2);
  requests().sendEcho(1);
  std::vector<BdhRequest*> sent = sendAll(1);
  ASSERT_EQ(sent.size(), 3u);  // heartbeat, then the two data requests
  const uint32_t first = sent[1]->seq, second = sent[2]->seq;
  requests().prepareRequests(1);  // a third data request, still waiting
  requests().sendDetect(1);       // and a probe for the connection
  requests().sendEcho(2);         // another connection's heartbeat stays

  requests().onConnectionClosed(1);
  EXPECT_EQ(requests().sentCount(), 0u);
  std::vector<std::unique_ptr<BdhRequest>> order;
  while (auto request = requests().popRequestFor(1, false)) order.push_back(std::move(request));
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0]->info->first_block, 4u);
  EXPECT_EQ(order[1]->seq, first);
  EXPECT_EQ(order[2]->seq, second);
  EXPECT_EQ(order[1]->tries, 1u);
  EXPECT_EQ(order[2]->tries, 1u);
  auto other = requests().popRequestFor(2, false);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->kind, openbdh::kReqKindHeartBeat);
  (void)transaction;
}

TEST_F(RequestWorkerTest, AnswersAddReportLinesAndProbesMakeReady) {
  TestTransaction* transaction = running(100);
  requests().prepareRequests(1);
  std::unique_ptr<BdhRequest> request = requests().popRequestFor(1, false);
  clock_->advance(plat::millis(40));
  request->start_tick = worker_->now() - 40;
  BdhRequest* sent = requests().markSent(std::move(request), 1);
  const uint32_t seq = sent->seq;
  requests().sendDetect(1);
  BdhRequest* probe = requests().markSent(requests().popRequestFor(1, true), 1);
  clock_->advance(plat::millis(250));

  openbdh::BdhResponseList answers;
  for (uint32_t s : {seq, probe->seq}) {
    auto response = std::make_unique<openbdh::BdhResponse>();
    response->seq = s;
    response->result_code = 5;
    response->no_retry = true;
    answers.push_back(std::move(response));
  }
  requests().handle();  // flag 0: nothing yet
  requests().addResponses(&answers);
  EXPECT_EQ(requests().workFlag(), openbdh::kReqWorkPending);
  EXPECT_EQ(openbdh::TransReportStore::instance().getReport(transaction->getTransId()),
            std::to_string(seq) + "_-5_250_40;");
  EXPECT_EQ(openbdh::TransReportStore::instance().getReport(openbdh::kNoTransaction), "");

  requests().handle();
  EXPECT_EQ(events_.count("answer " + id(transaction) + " 5 0"), 1u);
  EXPECT_EQ(conn_->getConnState(1), openbdh::kConnStateReady);
  EXPECT_EQ(conn_->roundTrips, (std::vector<uint32_t>{250, 250}));

  requests().addResponses(nullptr);
  EXPECT_EQ(logCount("resplist is null\n"), 1u);
  requests().updateRequestAfterSend(777777);
  EXPECT_EQ(logCount("cannot find request 777777 when updateRequestAfterSend.\n"), 1u);
  openbdh::TransReportStore::instance().eraseReport(transaction->getTransId());
}

TEST_F(RequestWorkerTest, RemovedTransactionsRequestsUnconfirmTheirBlocks) {
  TestTransaction* other = running(8192);
  TestTransaction* transaction = running(4 * 8192);
  requests().prepareRequests(2);  // the other's one segment, then blocks 0 and 1
  sendAll(1);
  requests().prepareRequests(2);  // blocks 2 to 5, still waiting
  for (int32_t block = 0; block < 8; ++block) transaction->confirm(block);
  requests().removeRequestsOf(transaction->getTransId());
  // Its three cut segments (blocks 0 to 5) are unconfirmed; the others'
  // requests stay.
  for (int32_t block = 0; block < 8; ++block) {
    EXPECT_EQ(transaction->getBlockMark(block), block < 6 ? 0 : 1) << block;
  }
  EXPECT_EQ(requests().sentCount() + requests().waitingCount(), 1u);
  (void)other;
}

TEST_F(RequestWorkerTest, SequenceWrapsToOne) {
  openbdh::RequestWorker::resetSequenceForTesting(2147483647);
  EXPECT_EQ(openbdh::RequestWorker::nextSequence(), 1u);
  EXPECT_EQ(openbdh::RequestWorker::nextSequence(), 2u);
}

TEST_F(RequestWorkerTest, PrepareDataGivesTheCodecEachKindsBody) {
  FakeEncoder codec;
  TestTransaction* transaction = running(5000);
  requests().prepareRequests(1);
  std::unique_ptr<BdhRequest> data = requests().popRequestFor(1, false);
  const uint8_t* frame = nullptr;
  uint32_t length = 0;
  ASSERT_EQ(data->prepareData(codec, &frame, &length), 0);
  EXPECT_EQ(codec.bodies.back(), std::vector<uint8_t>(5000, 0));
  EXPECT_EQ(length, std::string("IMBDH.PicUp|").size() + 5000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(frame), 12), "IMBDH.PicUp|");

  struct Case {
    const char* name;
    uint32_t commandType;
    int32_t dataResult;
    int32_t encodeResult;
    int32_t expected;
    std::string logLine;
  };
  const Case cases[] = {
      {"read failure", openbdh::kCmdTypePicUp, -12, 0, -12, "get segment data error.\n"},
      {"encode failure", openbdh::kCmdTypePicUp, 0, -9, -990, "encode package error:-9\n"},
      {"relay read failure", openbdh::kCmdTypePassThrough, -12, 0, -12,
       "get path through segment data error.\n"},
      {"relay encode failure", openbdh::kCmdTypePassThrough, 0, -9, -990,
       "encode path through package error:-9\n"},
  };
  for (const Case& c : cases) {
    TestTransaction* source = running(100, c.commandType);
    source->failData(c.dataResult);
    requests().prepareRequests(1);
    std::unique_ptr<BdhRequest> request = requests().popRequestFor(1, false);
    while (request && request->trans_id != source->getTransId()) {
      request = requests().popRequestFor(1, false);
    }
    ASSERT_NE(request, nullptr) << c.name;
    codec.result = c.encodeResult;
    EXPECT_EQ(request->prepareData(codec, &frame, &length), c.expected) << c.name;
    EXPECT_EQ(logCount(c.logLine), 1u) << c.name;
    source->setState(openbdh::kTransStateFinished);
  }
  codec.result = 0;

  // Without a segment.
  openbdh::BdhRequestArgs bare;
  bare.command = "IMBDH.PicUp";
  openbdh::DataUpRequest noSegment(&requests(), std::move(bare));
  EXPECT_EQ(noSegment.prepareData(codec, &frame, &length), -100);
  EXPECT_EQ(logCount("dataTransInfo is null for a dataup request.\n"), 1u);
  openbdh::PassThroughRequest noRelaySegment(&requests(), openbdh::BdhRequestArgs{});
  EXPECT_EQ(noRelaySegment.prepareData(codec, &frame, &length), -100);
  EXPECT_EQ(logCount("dataTransInfo is null for a path through request.\n"), 1u);

  // The log request sends the report and its terminating zero.
  openbdh::TransReportStore::instance().append(transaction->getTransId(), false, "%s", "r1;");
  requests().sendLog(transaction->getTransId());
  std::unique_ptr<BdhRequest> log = requests().popRequestFor(1, false);
  ASSERT_EQ(log->prepareData(codec, &frame, &length), 0);
  EXPECT_EQ(codec.bodies.back(), (std::vector<uint8_t>{'r', '1', ';', 0}));
  EXPECT_EQ(logCount("length:4 to send, data:r1;\n"), 1u);
  codec.result = -9;
  EXPECT_EQ(log->prepareData(codec, &frame, &length), -990);
  EXPECT_EQ(logCount("encode log request package error:-9\n"), 1u);

  // Heartbeats and probes have no body.
  codec.result = 0;
  requests().sendEcho(3);
  std::unique_ptr<BdhRequest> echo = requests().popRequestFor(3, false);
  ASSERT_EQ(echo->prepareData(codec, &frame, &length), 0);
  EXPECT_TRUE(codec.bodies.back().empty());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(frame), length), "IMBDH.Echo|");
  openbdh::TransReportStore::instance().eraseReport(transaction->getTransId());
}

}  // namespace reqworker_test
