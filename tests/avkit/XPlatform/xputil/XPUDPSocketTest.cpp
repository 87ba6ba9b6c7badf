// The UDP sockets against loopback peers: the direct socket's binding,
// receiving and recovery after a receive error, and the SOCKS5 socket
// through the loopback proxy's UDP relay, with the bytes on the wire
// checked exactly.
#include <gtest/gtest.h>

#include <cerrno>

#include "XPLogCapture.h"
#include "XPSocketTestSupport.h"
#include "XPSocks5TestProxy.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpnetstack.h"
#include "avkit/XPlatform/xputil/xpproxy.h"
#include "avkit/XPlatform/xputil/xpudpsocket.h"

namespace xpudpsockettest {

using xpsockettest::bytes;
using xpsockettest::Datagram;
using xpsockettest::Events;
using xpsockettest::UdpPeer;

// In network byte order, as are all the addresses passed to and reported by these sockets. Ports
// are in host order.
const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// What a UDP socket's sink heard: "bind:<ok>:<port>" and
// "recv:<data>:<port>" (the sender's).
class RecordingUdpSink : public CXPIUDPSocketSink {
 public:
  explicit RecordingUdpSink(Events* events) : events_(events) {}
  void OnBind(bool result, uint32_t localIp, uint16_t localPort, CXPIUDPSocket*) override {
    boundIp = localIp;
    boundPort = localPort;
    events_->add("bind:" + std::to_string(result ? 1 : 0) + ":" + std::to_string(localPort));
  }
  void OnRecv(const uint8_t* data, uint32_t length, uint32_t fromIp, uint16_t fromPort,
              CXPIUDPSocket*) override {
    // Set before the event is added, so a test that has waited for the "recv" text reads the
    // address of that datagram or a later one.
    lastFromIp = fromIp;
    events_->add("recv:" + std::string(reinterpret_cast<const char*>(data), length) + ":" +
                 std::to_string(fromPort));
  }
  // Written on the task thread before the event is added.
  std::atomic<uint32_t> boundIp{0};
  // Atomic because the task's thread writes them while the test's thread reads.
  std::atomic<uint16_t> boundPort{0};
  std::atomic<uint32_t> lastFromIp{0};

 private:
  Events* events_;
};

// A recvfrom stand-in: while an error is armed, the next call takes the
// datagram and fails with it.
std::atomic<int> armedRecvError{0};
// Has the signature of recvfrom, so it can take its place in the table of system calls below.
ssize_t failingRecvFrom(int fd, void* buffer, size_t len, int flags, sockaddr* from,
                        socklen_t* fromLen) {
  // The real read comes first, so a failing call also uses up the datagram. Otherwise the same
  // datagram would still be waiting and would be delivered by the next read.
  const ssize_t got = ::recvfrom(fd, buffer, len, flags, from, fromLen);
  // Reading and clearing are one atomic step: an armed error fails exactly one call, and later
  // reads work again.
  const int error = armedRecvError.exchange(0);
  if (error == 0) return got;
  errno = error;
  return -1;
}
// Only receiving is replaced; connecting and sending use the system's functions.
const XPNetSysCalls kFailingRecv = {::connect, ::sendto, failingRecvFrom};

class UdpSocketTest : public xpsockettest::SocketTaskTest {
 protected:
  // The stack type is fixed to IPv4 so that the results do not depend on the network of the
  // machine running the tests.
  UdpSocketTest() { xpnet_setstacktypefortesting(XPNET_STACK_IPV4); }
  ~UdpSocketTest() override {
    // Both overrides apply beyond this fixture, so they are taken back here to keep them from
    // reaching later tests.
    xpnet_setsyscallsfortesting(nullptr);
    xpnet_setstacktypefortesting(-1);
  }
  CXPIUDPSocket* direct() {
    CXPIUDPSocket* s = make<CXPIUDPSocket>([] { return XPCreateUDPSocketEx(0, nullptr, 0, nullptr, nullptr); });
    EXPECT_NE(s, nullptr);
    // The sink is set before Create is called, because a direct socket reports its bind before
    // Create returns.
    onTask([&] { s->SetSink(&sink_); });
    return s;
  }
  bool create(CXPIUDPSocket* s, uint32_t ip, uint32_t timeoutMs = 0) {
    bool ok = false;
    // The port is 0, so the system picks a free one. Tests learn it from the sink or from
    // GetLocalAddr.
    onTask([&] { ok = s->Create(timeoutMs, ip, 0); });
    return ok;
  }
  // Destroys a socket made with make() now.
  void destroy(CXPIUDPSocket* s) {
    onTask([s] { delete s; });
    forgetLast();
  }

  Events events_;
  // Declared after events_, so the list it points at is destroyed after the sink.
  RecordingUdpSink sink_{&events_};
  xptest::LogCapture log_;
};

TEST_F(UdpSocketTest, CreateRaisesTheBuffersLogsAndReportsTheBoundAddress) {
  struct Case {
    uint32_t ip;
    uint32_t reported;
  } cases[] = {
      {kLoopback, kLoopback},
      // Bound to any: the machine's own address in place of 0.
      {0, xpnet_getlocalip()},
  };
  for (const Case& c : cases) {
    // Both records are emptied for each case, since the checks below expect exactly one event and
    // one matching log line.
    events_.clear();
    log_.clear();
    CXPIUDPSocket* s = direct();
    ASSERT_TRUE(create(s, c.ip));
    // Reported before Create returned.
    ASSERT_EQ(events_.all().size(), 1u);
    // Starts as 1, which neither case expects, so a match proves that GetLocalAddr wrote the
    // value.
    uint32_t ip = 1;
    uint16_t port = 0;
    int sendSize = 0;
    int recvSize = 0;
    onTask([&] {
      s->GetLocalAddr(&ip, &port);
      xpsocket_getsendbufsize(s->GetSocket(), &sendSize);
      xpsocket_getrecvbufsize(s->GetSocket(), &recvSize);
    });
    // GetLocalAddr gives the address as bound, 0 in the second case, while the sink is told the
    // machine's own address for the same socket.
    EXPECT_EQ(ip, c.ip);
    EXPECT_EQ(events_.all()[0], "bind:1:" + std::to_string(port));
    EXPECT_EQ(sink_.boundIp.load(), c.reported);
    // Only a lower bound, because the system may grant a larger buffer than was asked for.
    EXPECT_GE(sendSize, 10240);
    EXPECT_GE(recvSize, 10240);
    // Built from the sizes read back from the socket, so the log has to show what the system
    // granted.
    const std::string line = "Udp Create sendbufsize[" + std::to_string(sendSize) +
                             "] recvbufsize[" + std::to_string(recvSize) + "] port[" +
                             std::to_string(port) + "]";
    const auto logged = log_.withMessage(line);
    ASSERT_EQ(logged.size(), 1u) << line;
    EXPECT_EQ(logged[0].level, XPLOG_NOTICE);
    EXPECT_EQ(logged[0].module, "unnamed");
  }
}

TEST_F(UdpSocketTest, DatagramsReachTheSinkWithTheirSenderAndGoOutToAnAddress) {
  UdpPeer peer;
  CXPIUDPSocket* s = direct();
  ASSERT_TRUE(create(s, kLoopback));
  const uint16_t port = sink_.boundPort.load();
  ASSERT_TRUE(peer.sendTo(port, "ping"));
  ASSERT_TRUE(events_.waitFor("recv:ping:" + std::to_string(peer.port())));
  EXPECT_EQ(sink_.lastFromIp.load(), kLoopback);

  int byNumber = 0;
  int byText = 0;
  const std::string a = "by-number", b = "by-text";
  // The same send through both overloads: one takes the address as a number in network order, the
  // other as text. Each answers the number of payload bytes.
  onTask([&] {
    byNumber = s->SendTo(kLoopback, peer.port(), reinterpret_cast<const uint8_t*>(a.data()),
                         static_cast<uint32_t>(a.size()));
    byText = s->SendTo("127.0.0.1", peer.port(), reinterpret_cast<const uint8_t*>(b.data()),
                       static_cast<uint32_t>(b.size()));
  });
  EXPECT_EQ(byNumber, static_cast<int>(a.size()));
  EXPECT_EQ(byText, static_cast<int>(b.size()));
  Datagram d;
  ASSERT_TRUE(peer.recv(&d));
  EXPECT_EQ(d.bytes, a);
  // Sending uses the bound socket itself, so the peer can answer to the port it sees here.
  EXPECT_EQ(d.fromPort, port);
  ASSERT_TRUE(peer.recv(&d));
  EXPECT_EQ(d.bytes, b);
}

TEST_F(UdpSocketTest, AReceiveErrorRecreatesTheSocketOnItsPortWithoutANewBind) {
  UdpPeer peer;
  CXPIUDPSocket* s = direct();
  ASSERT_TRUE(create(s, kLoopback));
  const uint16_t port = sink_.boundPort.load();
  xpnet_setsyscallsfortesting(&kFailingRecv);
  // ECONNREFUSED stands for a real receive failure, the kind that makes the socket replace itself.
  // EAGAIN in the next test does not.
  armedRecvError.store(ECONNREFUSED);
  ASSERT_TRUE(peer.sendTo(port, "lost"));
  const std::string recovered = "Udp RecoverSocket success port[" + std::to_string(port) + "] !!";
  // Recovery sends nothing to the sink, so the log line is what the test waits for, within a
  // bounded real time.
  const auto limit = std::chrono::steady_clock::now() + xptasktest::kBound;
  while (!log_.has(recovered) && std::chrono::steady_clock::now() < limit) passes(1);
  ASSERT_TRUE(log_.has(recovered));
  uint32_t ip = 0;
  uint16_t nowPort = 0;
  onTask([&] { s->GetLocalAddr(&ip, &nowPort); });
  // The new socket must take the same port, or peers that know the old one could no longer reach
  // it.
  EXPECT_EQ(nowPort, port);
  EXPECT_EQ(ip, kLoopback);

  ASSERT_TRUE(peer.sendTo(port, "again"));
  ASSERT_TRUE(events_.waitFor("recv:again:" + std::to_string(peer.port())));
  // The single report is the one from Create; the recovery must not add a second.
  EXPECT_EQ(events_.count("bind:1:" + std::to_string(port)), 1);
  EXPECT_EQ(events_.count("recv:lost:" + std::to_string(peer.port())), 0);
}

TEST_F(UdpSocketTest, EmptyDatagramsAndAVanishedDatagramDoNotRecreateTheSocket) {
  UdpPeer peer;
  CXPIUDPSocket* s = direct();
  ASSERT_TRUE(create(s, kLoopback));
  const uint16_t port = sink_.boundPort.load();
  int fd = -1;
  onTask([&] { fd = s->GetSocket(); });
  xpnet_setsyscallsfortesting(&kFailingRecv);
  // An empty datagram, then one whose read answers EAGAIN.
  ASSERT_TRUE(peer.sendTo(port, ""));
  // Serves as a marker: once it is heard, the empty datagram sent before it has been dealt with.
  ASSERT_TRUE(peer.sendTo(port, "first"));
  ASSERT_TRUE(events_.waitFor("recv:first:" + std::to_string(peer.port())));
  // Armed only after "first" was heard, so that neither of the earlier datagrams is the one that
  // fails.
  armedRecvError.store(EAGAIN);
  ASSERT_TRUE(peer.sendTo(port, "vanished"));
  ASSERT_TRUE(peer.sendTo(port, "second"));
  ASSERT_TRUE(events_.waitFor("recv:second:" + std::to_string(peer.port())));
  EXPECT_EQ(events_.count("recv:vanished:" + std::to_string(peer.port())), 0);
  // Starts at -2 while fd starts at -1, so two values that were never filled in cannot compare
  // equal.
  int fdAfter = -2;
  onTask([&] { fdAfter = s->GetSocket(); });
  EXPECT_EQ(fdAfter, fd);
  // The unchanged descriptor alone is weak proof, since a recreated socket can be given the same
  // number. The log must not mention a recovery either.
  for (const xptest::LoggedLine& l : log_.all())
    EXPECT_EQ(l.message().find("RecoverSocket"), std::string::npos) << l.message();
}

TEST(UdpSocketFactoryTest, TypesPickTheSocketAndASocks5ProxyNeedsHostAndPort) {
  struct Case {
    int type;
    const char* host;
    uint16_t port;
    const char* made;  // "direct", "socks5" or null
  } cases[] = {
      {XPPROXY_NONE, nullptr, 0, "direct"}, {XPPROXY_HTTP, "127.0.0.1", 8080, "direct"},
      {XPPROXY_SOCKS5, "127.0.0.1", 1080, "socks5"}, {XPPROXY_SOCKS5, nullptr, 1080, nullptr},
      {XPPROXY_SOCKS5, "127.0.0.1", 0, nullptr},     {7, "127.0.0.1", 1080, nullptr},
  };
  // An HTTP proxy yields a direct socket, not a failure. A SOCKS5 proxy without a host or with
  // port 0 gives null, and so does the unknown type 7.
  for (const Case& c : cases) {
    CXPIUDPSocket* s = XPCreateUDPSocketEx(c.type, c.host, c.port, nullptr, nullptr);
    if (!c.made) {
      EXPECT_EQ(s, nullptr) << c.type;
      continue;
    }
    ASSERT_NE(s, nullptr) << c.type;
    const bool socks5 = dynamic_cast<CXPSocks5ProxyUDPSocket*>(s) != nullptr;
    EXPECT_EQ(socks5 ? "socks5" : "direct", std::string(c.made)) << c.type;
    // The sockets were never created on the network, so they can be deleted here without a task.
    delete s;
  }
  // The process-wide settings say no proxy.
  CXPIUDPSocket* s = XPCreateUDPSocket();
  EXPECT_NE(dynamic_cast<CXPUDPSocket*>(s), nullptr);
  delete s;
}

TEST(Socks5UdpHeaderTest, OnlyUnfragmentedIPv4SendersWithAPayloadCount) {
  struct Case {
    const char* why;
    std::string datagram;
    // Where the payload starts, or 0 when the datagram is refused. An IPv4 header takes 4 + 4 + 2
    // = 10 bytes, so 11 bytes give 10, while exactly 10 bytes leave no payload and give 0.
    uint32_t offset;
  } cases[] = {
      {"IPv4 sender and one byte", bytes({0, 0, 0, 1, 10, 1, 2, 3, 0x1F, 0x90, 'x'}), 10},
      {"exactly the header", bytes({0, 0, 0, 1, 10, 1, 2, 3, 0x1F, 0x90}), 0},
      {"fragment", bytes({0, 0, 1, 1, 10, 1, 2, 3, 0x1F, 0x90, 'x'}), 0},
      {"reserved not 0", bytes({0, 1, 0, 1, 10, 1, 2, 3, 0x1F, 0x90, 'x'}), 0},
      {"domain-name sender", bytes({0, 0, 0, 3, 1, 'h', 0x1F, 0x90, 'x', 'y', 'z'}), 0},
      {"IPv6 sender", bytes({0, 0, 0, 4}) + std::string(16, '\1') + bytes({0x1F, 0x90, 'x'}), 0},
      {"empty", "", 0},
  };
  for (const Case& c : cases) {
    uint32_t ip = 0;
    uint16_t port = 0;
    const uint32_t offset =
        XPSocks5UnwrapUdp(reinterpret_cast<const uint8_t*>(c.datagram.data()),
                          static_cast<uint32_t>(c.datagram.size()), &ip, &port);
    EXPECT_EQ(offset, c.offset) << c.why;
    // The address and port are only checked for an accepted datagram.
    if (offset == 0) continue;
    EXPECT_EQ(ip, htonl(0x0A010203u)) << c.why;
    // The port arrives high byte first and is returned in host order: 0x1F * 256 + 0x90 = 8080.
    // The address stays in network order.
    EXPECT_EQ(port, 0x1F90) << c.why;
  }
}

// A loopback SOCKS5 proxy whose UDP ASSOCIATE gets its own relay.
struct RelayedProxy {
  // Lets the plan be filled in while the members are being initialised, when the relay already
  // exists.
  static xpsockettest::Socks5Plan planFor(xpsockettest::Socks5UdpRelay* relay) {
    xpsockettest::Socks5Plan plan;
    plan.relay = relay;
    return plan;
  }
  xpsockettest::Socks5UdpRelay relay;
  xpsockettest::Seen seen;
  xpsockettest::Socks5Plan plan = planFor(&relay);
  // Declared last because its script uses plan and seen through this. It is built after them and
  // destroyed before them.
  xpsockettest::ScriptedPeer proxy{{[this](int fd) { xpsockettest::serveSocks5(fd, plan, &seen); }}};
};

class Socks5UdpSocketTest : public UdpSocketTest {
 protected:
  // A SOCKS5 socket bound to 127.0.0.1, associated through the proxy.
  CXPIUDPSocket* associated(uint16_t proxyPort) {
    CXPIUDPSocket* s = make<CXPIUDPSocket>([&] {
      return XPCreateUDPSocketEx(XPPROXY_SOCKS5, "127.0.0.1", proxyPort, nullptr, nullptr);
    });
    EXPECT_NE(s, nullptr);
    onTask([&] { s->SetSink(&sink_); });
    // Create answers true before the association is settled. The outcome comes later as a bind
    // report, so callers have to wait for that before sending.
    EXPECT_TRUE(create(s, kLoopback, 5000));
    return s;
  }
  // A socket associated through the relayed proxy, null when the relay's
  // announced port was not reported bound within the bound.
  CXPIUDPSocket* associatedThrough(RelayedProxy& p) {
    CXPIUDPSocket* s = associated(p.proxy.port());
    // Waiting first matters: the relay knows the client's port only after the proxy has handled
    // the request, which is certain once a successful bind is reported.
    const std::string bound = bindReport();
    EXPECT_EQ(bound, "bind:1:" + std::to_string(p.relay.clientPort()));
    return bound == "bind:1:" + std::to_string(p.relay.clientPort()) ? s : nullptr;
  }
  // The first report of the association, within the bound.
  std::string bindReport() {
    // Accepts a bind report of either outcome. A failed association is returned at once and shows
    // its text in the caller's check, where waiting for the exact success text would only time
    // out.
    const auto limit = std::chrono::steady_clock::now() + xptasktest::kBound;
    while (std::chrono::steady_clock::now() < limit) {
      for (const std::string& e : events_.all())
        if (e.rfind("bind:", 0) == 0) return e;
      std::this_thread::yield();
    }
    return "";
  }
  int sendText(CXPIUDPSocket* s, const char* host, uint16_t port, const std::string& data) {
    // -1 is neither the 0 of a refused send nor a payload size, so a send that never ran is
    // recognisable.
    int r = -1;
    onTask([&] {
      r = s->SendTo(host, port, reinterpret_cast<const uint8_t*>(data.data()),
                    static_cast<uint32_t>(data.size()));
    });
    return r;
  }
};

TEST_F(Socks5UdpSocketTest, AssociatesAndWrapsEveryDatagramForTheRelay) {
  RelayedProxy p;
  xpsockettest::Socks5UdpRelay& relay = p.relay;
  UdpPeer target;
  CXPIUDPSocket* s = associatedThrough(p);
  ASSERT_NE(s, nullptr);
  uint32_t localIp = 0;
  uint16_t localPort = 0;
  onTask([&] { s->GetLocalAddr(&localIp, &localPort); });
  EXPECT_EQ(relay.clientPort(), localPort);
  // Version 5, one method offered, and that method is 0, no authentication.
  EXPECT_EQ(p.seen.greeting, bytes({5, 1, 0}));
  EXPECT_EQ(p.seen.request, bytes({5, 3, 0, 1, 0, 0, 0, 0, localPort >> 8, localPort & 0xFF}));
  auto* socks = dynamic_cast<CXPSocks5ProxyUDPSocket*>(s);
  ASSERT_NE(socks, nullptr);
  EXPECT_EQ(socks->RelayIp(), kLoopback);
  EXPECT_EQ(socks->RelayPort(), relay.port());

  // 10 bytes of header and 10230 of payload fill the send buffer exactly.
  const std::string full(10230, 'f');
  EXPECT_EQ(sendText(s, "127.0.0.1", target.port(), full), 10230);
  // One byte more makes 10241 with the header. The send is refused as a whole with 0 and is not
  // cut short.
  EXPECT_EQ(sendText(s, "127.0.0.1", target.port(), full + "x"), 0);
  Datagram d;
  ASSERT_TRUE(target.recv(&d));
  EXPECT_EQ(d.bytes, full);
  // The target sees the relay's port as the sender, which proves that the datagram did not go
  // there directly.
  EXPECT_EQ(d.fromPort, relay.port());
  ASSERT_TRUE(relay.waitFromClient(1));
  const std::string head = bytes({0, 0, 0, 1, 127, 0, 0, 1, target.port() >> 8, target.port() & 0xFF});
  EXPECT_EQ(relay.fromClient()[0], head + full);

  // A host name travels as itself; the broadcast number goes by name too.
  EXPECT_EQ(sendText(s, "example.lan", 9, "hi"), 2);
  int broadcast = 0;
  onTask([&] {
    broadcast = s->SendTo(0xFFFFFFFFu, 9, reinterpret_cast<const uint8_t*>("b"), 1);
  });
  EXPECT_EQ(broadcast, 1);
  // A name longer than its length byte can carry is refused.
  EXPECT_EQ(sendText(s, std::string(256, 'n').c_str(), 9, "hi"), 0);
  ASSERT_TRUE(relay.waitFromClient(3));
  const auto sent = relay.fromClient();
  // Three entries for five sends: the oversized payload and the overlong name never reached the
  // relay.
  ASSERT_EQ(sent.size(), 3u);
  // Type 3 is a name with its length in front, 11 for "example.lan", followed by port 9 in two
  // bytes. The broadcast address below is sent the same way, as a text of 15 characters.
  EXPECT_EQ(sent[1], bytes({0, 0, 0, 3, 11}) + "example.lan" + bytes({0, 9}) + "hi");
  EXPECT_EQ(sent[2], bytes({0, 0, 0, 3, 15}) + "255.255.255.255" + bytes({0, 9}) + "b");

  // Answers come back through the relay with the target as their sender.
  ASSERT_TRUE(target.sendTo(relay.port(), "pong"));
  ASSERT_TRUE(events_.waitFor("recv:pong:" + std::to_string(target.port())));
  // The sender is read from the relay's header, so the sink sees the target and not the relay.
  EXPECT_EQ(sink_.lastFromIp.load(), kLoopback);
  // Destroying the socket also closes its connection to the proxy. The script can then finish, and
  // records that the client ended it.
  destroy(s);
  ASSERT_TRUE(p.proxy.waitDone());
  EXPECT_TRUE(p.seen.endedByClient);
}

TEST_F(Socks5UdpSocketTest, DatagramsThatDoNotCountAreDropped) {
  RelayedProxy p;
  xpsockettest::Socks5UdpRelay& relay = p.relay;
  UdpPeer stranger;
  CXPIUDPSocket* s = associatedThrough(p);
  ASSERT_NE(s, nullptr);
  const std::string valid = bytes({0, 0, 0, 1, 10, 1, 2, 3, 0x1F, 0x90});
  ASSERT_TRUE(relay.sendRawToClient(valid));  // exactly 10 bytes
  ASSERT_TRUE(relay.sendRawToClient(bytes({0, 0, 1, 1, 10, 1, 2, 3, 0x1F, 0x90}) + "frag"));
  ASSERT_TRUE(relay.sendRawToClient(bytes({0, 0, 0, 3, 1, 'h', 0x1F, 0x90}) + "name"));
  ASSERT_TRUE(relay.sendRawToClient(bytes({0, 0, 0, 4}) + std::string(16, '\1') +
                                    bytes({0x1F, 0x90}) + "six"));
  ASSERT_TRUE(relay.sendRawToClient(""));
  // Well formed, but not from the relay.
  ASSERT_TRUE(stranger.sendTo(relay.clientPort(), valid + "forged"));
  // Sent last as a marker: when it is heard, the six before it have been read and judged.
  ASSERT_TRUE(relay.sendRawToClient(valid + "kept"));
  ASSERT_TRUE(events_.waitFor("recv:kept:" + std::to_string(0x1F90)));
  EXPECT_EQ(sink_.lastFromIp.load(), htonl(0x0A010203u));
  const auto heard = events_.all();
  // The bind report and "kept"; nothing else may have reached the sink.
  ASSERT_EQ(heard.size(), 2u);
  uint32_t dropped = 0;
  onTask([&] { dropped = dynamic_cast<CXPSocks5ProxyUDPSocket*>(s)->DroppedCount(); });
  // Bare header, fragment, name sender, IPv6 sender, empty datagram and the stranger's: each
  // counts once, including the empty one.
  EXPECT_EQ(dropped, 6u);
  destroy(s);
  ASSERT_TRUE(p.proxy.waitDone());
}

TEST_F(Socks5UdpSocketTest, ARefusedAssociationReportsAFailedBindAndSendsNothing) {
  xpsockettest::Socks5UdpRelay relay;
  xpsockettest::Seen seen;
  xpsockettest::Socks5Plan plan;
  // A reply code other than 0 refuses the request. No relay is set in the plan, since the
  // association never gets that far.
  plan.replyCode = 1;
  xpsockettest::ScriptedPeer proxy({[&](int fd) { xpsockettest::serveSocks5(fd, plan, &seen); }});
  CXPIUDPSocket* s = associated(proxy.port());
  // Create still answered true, so this report, with result 0 and port 0, is how the owner learns
  // of the refusal.
  ASSERT_TRUE(events_.waitFor("bind:0:0"));
  EXPECT_EQ(sink_.boundIp.load(), 0u);
  // Without an association there is no relay to send to. The send answers 0 and does not fall back
  // to sending directly.
  EXPECT_EQ(sendText(s, "127.0.0.1", relay.port(), "nowhere"), 0);
  ASSERT_TRUE(proxy.waitDone());
  // The socket gives up the proxy connection by itself after the refusal; it is destroyed only
  // afterwards.
  EXPECT_TRUE(seen.endedByClient);
  destroy(s);
}

}  // namespace xpudpsockettest
