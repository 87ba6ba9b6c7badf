// The connection layer against the loopback big-data server, with a test
// picture upload on the engine's worker thread: the connection limit, a
// server that closes a connection mid-transfer, a bad frame from the
// server, and a server that stops reading (time-out, resend, probe, broken
// connection). The clock is the manual one; every wait is bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "imkit/bdh/layerConnection/ConnMgr.h"
#include "imkit/bdh/layerConnection/TcpConnection.h"
#include "imkit/bdh/layerFileTransaction/DataTransInfo.h"
#include "imkit/bdh/layerFileTransaction/Transaction.h"
#include "imkit/bdh/layerRequest/BdhResponse.h"
#include "imkit/bdh/utils/MD5.h"
#include "testnet/bdhserver/BdhServer.h"
#include "tests/imkit/bdh/BdhTestSupport.h"
#include "tests/imkit/bdh/layerConnection/ConnectionTestSupport.h"

namespace bdhwire_test {

using bdh_test_support::Events;

std::string md5Of(const std::string& bytes) {
  openbdh::MD5 md5;
  md5.update(bytes);
  md5.final();
  return md5.getDigest();
}

// A picture upload of the given bytes: each answer confirms its segment's
// blocks; the answer that holds the whole file finishes it. Lines:
// "answer <code>", "done <file id>".
class WireUpload final : public openbdh::Transaction {
 public:
  WireUpload(openbdh::TransactionWorker* owner, Events* events, std::string content)
      : Transaction(owner, openbdh::TransactionWorker::nextTransactionId(), 7, nullptr),
        events_(events),
        content_(std::move(content)) {
    setCommandType(openbdh::kCmdTypePicUp);
    setFileDigest(md5Of(content_));
  }
  int32_t initTransaction() override {
    initBlocks(content_.size());
    return 0;
  }
  int32_t getData(openbdh::DataTransInfo& info) override {
    const std::string run = content_.substr(static_cast<size_t>(info.offset),
                                            static_cast<size_t>(info.length));
    info.data.assign(run.begin(), run.end());
    info.digest = md5Of(run);
    return 0;
  }
  int32_t onResponse(openbdh::BdhResponse& response, openbdh::DataTransInfo* info) override {
    events_->add("answer " + std::to_string(response.result_code));
    if (response.result_code != 0 || info == nullptr) return 0;
    for (uint32_t block = info->first_block; block <= info->last_block; ++block) {
      setBlockMark(static_cast<int32_t>(block), 1);
    }
    if (response.finished && getState() == openbdh::kTransStateRunning) {
      // Its requests still out go with it, as every transaction's do.
      getRequestWorker()->removeRequestsOf(getTransId());
      setState(openbdh::kTransStateFinished);
      events_->add("done " + response.file_id);
    }
    return 0;
  }

 private:
  Events* events_;
  std::string content_;
};

class BdhWireTest : public bdh_connection_support::LoopbackEngineTest {
 protected:
  // A picture of `segments` full segments and a short last one.
  std::string upload(int segments) {
    std::string content;
    for (int i = 0; i < segments * 8192 + 1000; ++i) content.push_back(static_cast<char>(i * 7 + i / 251));
    worker_->submitTransaction(std::make_unique<WireUpload>(worker_.get(), &events_, content));
    mgr_.getUVLoop()->notifyUVChange();
    return content;
  }
  // Waits until `count` uploads have finished.
  bool finished(size_t count = 1) {
    return events_.waitFor([this, count] {
      return static_cast<size_t>(std::count_if(events_.lines.begin(), events_.lines.end(), [](const std::string& l) {
               return l.rfind("done ", 0) == 0;
             })) >= count;
    });
  }
  // Waits for a request record that `match` accepts.
  std::optional<testnet::BdhRequestRecord> waitRecord(
      const std::function<bool(const testnet::BdhRequestRecord&)>& match) {
    std::optional<testnet::BdhRequestRecord> found;
    imcore::testing::PollUntil([&] {
      for (const auto& r : server_.requests()) {
        if (match(r)) {
          found = r;
          return true;
        }
      }
      return false;
    });
    return found;
  }
  std::string storedId() {
    for (const std::string& line : events_.snapshot()) {
      if (line.rfind("done ", 0) == 0) return line.substr(5);
    }
    return std::string();
  }
  // The data requests recorded by the server, by seq: the server
  // connections each try came on.
  std::vector<testnet::BdhRequestRecord> dataRecords() {
    std::vector<testnet::BdhRequestRecord> out;
    for (const auto& r : server_.requests()) {
      if (r.command == "IMBDH.PicUp") out.push_back(r);
    }
    return out;
  }

  Events events_;
};

TEST_F(BdhWireTest, UploadRunsOnAtMostTwoConnections) {
  const std::string content = upload(12);
  ASSERT_TRUE(finished());
  const auto stored = server_.storedFile(storedId());
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->bytes, content);
  EXPECT_LE(server_.connectionsAccepted(), 2u);
  EXPECT_GE(server_.connectionsAccepted(), 1u);
  const auto records = dataRecords();
  EXPECT_EQ(records.size(), 13u);
  for (const auto& r : records) {
    EXPECT_EQ(r.retryCount, 0u);
    EXPECT_EQ(r.result, 0) << r.error;
    EXPECT_EQ(r.tinyid, "12345");
  }
}

TEST_F(BdhWireTest, ServerClosingMidTransferPutsRequestsBack) {
  testnet::BdhFault close;
  close.kind = testnet::BdhFaultKind::CloseAfterFrames;
  close.command = "IMBDH.PicUp";
  // The last of three segments to reach the server closes its connection:
  // no answer has finished the upload, so the one put back must go again.
  close.frames = 3;
  server_.addFault(close);
  const std::string content = upload(2);
  ASSERT_TRUE(finished());
  const auto stored = server_.storedFile(storedId());
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->bytes, content);
  EXPECT_TRUE(waitLog("read tcp error:"));
  // The frame that closed the connection was sent again, on another one.
  const auto records = dataRecords();
  const auto& closing = records.at(2);
  bool resent = false;
  for (const auto& r : records) {
    if (r.seq == closing.seq && r.index != closing.index) {
      resent = true;
      EXPECT_NE(r.connectionId, closing.connectionId);
      EXPECT_GE(r.retryCount, 1u);
    }
  }
  EXPECT_TRUE(resent);
  EXPECT_LE(server_.openConnections(), 2u);
  EXPECT_LE(server_.connectionsAccepted(), 3u);
}

TEST_F(BdhWireTest, BadFrameFromServerBreaksTheConnectionAndResends) {
  testnet::BdhFault bad;
  bad.kind = testnet::BdhFaultKind::BadLastByte;
  bad.command = "IMBDH.PicUp";
  server_.addFault(bad);
  // One segment: the only answer that finishes the upload is the bad one.
  const std::string content = upload(0);
  ASSERT_TRUE(finished());
  EXPECT_EQ(server_.storedFile(storedId())->bytes, content);
  EXPECT_TRUE(waitLog("decodePackage return -6, will close connection."));
  const auto records = dataRecords();
  const auto& first = records.front();
  bool resent = false;
  for (const auto& r : records) {
    if (r.seq == first.seq && r.index != first.index) {
      resent = true;
      EXPECT_EQ(r.retryCount, 1u);
      EXPECT_NE(r.connectionId, first.connectionId);
    }
  }
  EXPECT_TRUE(resent);
  // The broken connection was closed by the client.
  EXPECT_TRUE(waitLog("close_cb, delete it now"));
}

TEST_F(BdhWireTest, PausedServerLeadsToTimeoutResendProbeAndBrokenConnection) {
  // The first segment is taken in, never answered, and its connection
  // reads nothing more.
  testnet::BdhFault drop;
  drop.kind = testnet::BdhFaultKind::DropAnswer;
  drop.command = "IMBDH.PicUp";
  server_.addFault(drop);
  testnet::BdhFault pause;
  pause.kind = testnet::BdhFaultKind::PauseReading;
  pause.command = "IMBDH.PicUp";
  server_.addFault(pause);
  const std::string content = upload(0);

  const auto first = server_.waitForRequest("IMBDH.PicUp", 0, std::chrono::seconds(20));
  ASSERT_TRUE(first.has_value());
  // Its write is complete at the client: only then does its time-out run.
  ASSERT_TRUE(waitLog("wrote IMBDH.PicUp seq:" + std::to_string(first->seq) + "."));
  // Time-outs are looked at when answers arrive or a transaction starts:
  // a second upload starts after the time-out has passed.
  advance(openbdh::TcpConnection::dataTimeoutValue() + 1);
  upload(0);

  // Sent again on the other connection, and finished there.
  const auto again = waitRecord([&](const testnet::BdhRequestRecord& r) {
    return r.command == "IMBDH.PicUp" && r.seq == first->seq && r.index > first->index;
  });
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->retryCount, 1u);
  EXPECT_NE(again->connectionId, first->connectionId);
  ASSERT_TRUE(finished(2));
  EXPECT_EQ(logCount("request timeout on conn:"), 1u);
  bool stored = false;
  for (const auto& file : server_.storedFiles()) stored = stored || file.bytes == content;
  EXPECT_TRUE(stored);

  // The probe went to the silent connection and is not answered: 10000 ms
  // later it has not timed out, a millisecond more and it has.
  ASSERT_TRUE(waitLog("wrote IMBDH.Detect seq:"));
  advance(openbdh::TcpConnection::detectTimeout());
  upload(0);
  ASSERT_TRUE(finished(3));
  EXPECT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("detect hb timout on conn:"), 0u);
  advance(1);
  upload(0);
  ASSERT_TRUE(waitLog("detect hb timout on conn:"));
  ASSERT_TRUE(waitLog("close_cb, delete it now"));
  ASSERT_TRUE(finished(4));

  // Once the server reads again it finds the probe on that connection.
  server_.resumeReading();
  const auto probe = server_.waitForRequest("IMBDH.Detect", 0, std::chrono::seconds(20));
  ASSERT_TRUE(probe.has_value());
  EXPECT_EQ(probe->connectionId, first->connectionId);
}

}  // namespace bdhwire_test
