// The HTTP connector: distinct addresses of a host list, tried in turn
// until one connects; one report at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "HttpTestSupport.h"
#include "XPLogCapture.h"
#include "XPSocketTestSupport.h"
#include "avkit/XPlatform/xputil/HttpTCPConnector.h"

namespace http_connector_test {

class RecordingConnectorSink : public CHttpTCPConnectorSink {
 public:
  explicit RecordingConnectorSink(xpsockettest::Events* events) : events_(events) {}
  void OnConnect(bool success, int descriptor) override {
    fd.store(descriptor);
    events_->add(success ? "up" : "down");
  }
  std::atomic<int> fd{-2};

 private:
  xpsockettest::Events* events_;
};

class HttpTCPConnectorTest : public xpsockettest::SocketTaskTest {
 protected:
  std::vector<xp::strutf8> hosts(std::initializer_list<const char*> names) {
    std::vector<xp::strutf8> list;
    for (const char* n : names) list.emplace_back(n);
    return list;
  }
  CHttpTCPConnector* makeConnector() {
    return make<CHttpTCPConnector>([this] {
      auto* c = new CHttpTCPConnector(7, false);
      c->SetSink(&sink_);
      return c;
    });
  }
  xptest::LogCapture log_;
  httptest::NetSeam net_;
  xpsockettest::Events events_;
  RecordingConnectorSink sink_{&events_};
};

TEST_F(HttpTCPConnectorTest, TwoNamesOfOneAddressGiveOneEntry) {
  xpsockettest::Listener listener;
  net_.name("one.test", {"127.0.0.1"});
  net_.name("two.test", {"127.0.0.1"});
  CHttpTCPConnector* c = makeConnector();
  bool started = false;
  size_t pending = 0;
  onTask([&] {
    started = c->Connect(hosts({"one.test", "two.test", "127.0.0.1", "nowhere.test"}),
                         listener.port(), 0);
    pending = c->PendingAddresses().size();
  });
  ASSERT_TRUE(started);
  EXPECT_EQ(pending, 1u);
  EXPECT_EQ(log_.withMessage("CHttpTCPConnector::Connect:Id[7] unique ip of vecIPs:127.0.0.1").size(), 1u);
  EXPECT_TRUE(log_.has("Id[7] gethostbyname for host [one.test]->[0][127.0.0.1]"));
  EXPECT_TRUE(log_.has("Id[7] gethostbyname fail for host [nowhere.test]"));
  ASSERT_TRUE(events_.waitFor("up"));
  const int fd = sink_.fd.load();
  EXPECT_GE(fd, 0);
  const int peer = listener.accept();
  EXPECT_GE(peer, 0);
  ::close(peer);
  ::close(fd);
}

TEST_F(HttpTCPConnectorTest, ARefusedAddressLeadsToTheNextAndOnlyTheLastFailureIsReported) {
  xpsockettest::Listener listener;
  const uint16_t port = listener.port();
  net_.map("192.0.2.1", port, 0);  // refused after the attempt started
  net_.map("192.0.2.2", port, 0);
  CHttpTCPConnector* c = makeConnector();
  bool started = false;
  onTask([&] { started = c->Connect(hosts({"192.0.2.1", "192.0.2.2", "127.0.0.1"}), port, 0); });
  ASSERT_TRUE(started);
  ASSERT_TRUE(events_.waitFor("up"));
  EXPECT_EQ(events_.count("down"), 0);
  EXPECT_EQ(net_.asked(), (std::vector<std::string>{"192.0.2.1:" + std::to_string(port),
                                                    "192.0.2.2:" + std::to_string(port),
                                                    "127.0.0.1:" + std::to_string(port)}));
  EXPECT_TRUE(log_.has("Id[7] Connect To Next IP [127.0.0.1:" + std::to_string(port) + "] "));
  ::close(sink_.fd.load());

  events_.clear();
  CHttpTCPConnector* failing = makeConnector();
  onTask([&] { started = failing->Connect(hosts({"192.0.2.1", "192.0.2.2"}), port, 0); });
  ASSERT_TRUE(started);
  ASSERT_TRUE(events_.waitFor("down"));
  passes();
  EXPECT_EQ(events_.all(), std::vector<std::string>{"down"});
  EXPECT_EQ(sink_.fd.load(), -1);
  EXPECT_EQ(net_.asked().size(), 5u);
}

TEST_F(HttpTCPConnectorTest, RefusesAnEmptyListAPortOfZeroAndNamesWithoutAddresses) {
  CHttpTCPConnector* c = makeConnector();
  bool empty = true, zeroPort = true, unknown = true;
  onTask([&] {
    empty = c->Connect({}, 80, 0);
    zeroPort = c->Connect(hosts({"127.0.0.1"}), 0, 0);
    unknown = c->Connect(hosts({"nowhere.test"}), 80, 0);
  });
  EXPECT_FALSE(empty);
  EXPECT_FALSE(zeroPort);
  EXPECT_FALSE(unknown);
  EXPECT_TRUE(log_.has("Id[7] Connect:strIPs is empty or wPort[0] is 0"));
  passes();
  EXPECT_TRUE(events_.all().empty());
}

}  // namespace http_connector_test
