// Socket and name-resolution functions. Real sockets talk over 127.0.0.1
// only; calls that would target another address go to stand-ins that keep
// the address.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpnetstack.h"
#include "tests/avkit/XPlatform/xputil/XPLogCapture.h"

namespace xpnet_test {

// What the stand-in system calls saw.
struct Seen {
  int calls = 0;
  sockaddr_storage addr{};
  socklen_t len = 0;
  std::string data;
};
Seen seen;

// Fails with EINPROGRESS, as a non-blocking connect normally does at first, so xpsocket_connect
// has to treat that as success.
int fakeConnect(int, const sockaddr* addr, socklen_t len) {
  ++seen.calls;
  // Copied while the call lasts, since the address belongs to the caller. sockaddr_storage is
  // large enough for both families.
  memcpy(&seen.addr, addr, len);
  seen.len = len;
  errno = EINPROGRESS;
  return -1;
}

// Claims that everything was sent, so the caller's result equals the length it passed.
ssize_t fakeSendTo(int, const void* data, size_t len, int, const sockaddr* addr, socklen_t addrLen) {
  ++seen.calls;
  memcpy(&seen.addr, addr, addrLen);
  seen.len = addrLen;
  seen.data.assign(static_cast<const char*>(data), len);
  return static_cast<ssize_t>(len);
}

// Receiving stays real; the two calls that name a target are replaced.
const XPNetSysCalls kFakeCalls = {fakeConnect, fakeSendTo, ::recvfrom};

std::vector<std::string> askedNames;
int twelveAddresses(const char* name, uint32_t* out, int max) {
  askedNames.push_back(name);
  if (std::string(name) == "nohost") return 0;
  int n = 0;
  for (uint32_t i = 1; i <= 12 && n < max; ++i) out[n++] = htonl(0x0A010200u + i);
  return n;
}

// inet_ntop writes the shortened form, so expected texts need it too: "2001:db8::10", not the long
// spelling.
std::string ipv6Text(const sockaddr_storage& addr) {
  char text[INET6_ADDRSTRLEN] = {};
  inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr, text, sizeof text);
  return text;
}

in6_addr ipv6(const char* text) {
  in6_addr a{};
  inet_pton(AF_INET6, text, &a);
  return a;
}

class XPNetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seen = Seen{};
    askedNames.clear();
    // Fixes the kind of network to IPv4, so the results do not depend on the machine; tests of
    // IPv6 override it before they create sockets.
    xpnet_setstacktypefortesting(XPNET_STACK_IPV4);
  }
  void TearDown() override {
    for (int fd : fds_) close(fd);
    xpnet_setstacktypefortesting(-1);
    xpnet_setresolverfortesting(nullptr);
    xpnet_setsyscallsfortesting(nullptr);
  }
  // Hands the descriptor back unchanged, so it can wrap the creating call. Failed ones are not
  // stored, and the test still sees the negative value.
  int keep(int fd) {
    if (fd >= 0) fds_.push_back(fd);
    return fd;
  }
  // Also true when the peer has closed, since poll then reports the descriptor as well. The limit
  // is 10 s.
  static bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 10000) == 1;
  }
  xptest::LogCapture log_;
  std::vector<int> fds_;
};

// A machine without IPv6 cannot make the sockets of an IPv6-only network.
bool ipv6Sockets() {
  const int fd = socket(AF_INET6, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, which has
// to be the test body.
#define XPNET_NEEDS_IPV6() \
  if (!ipv6Sockets()) GTEST_SKIP() << "no IPv6 sockets on this machine"

int intOption(int fd, int level, int option) {
  // Stays -1 if getsockopt fails, which none of the expected option values equals.
  int value = -1;
  socklen_t len = sizeof value;
  getsockopt(fd, level, option, &value, &len);
  return value;
}

TEST_F(XPNetTest, ResolveUsesADottedAddressAsItIs) {
  xpnet_setresolverfortesting(twelveAddresses);
  tagXPNetAddrList list;
  // Starts as the opposite of the expected answer, so the call must really write it.
  bool lookedUp = true;
  ASSERT_TRUE(xpnet_resolve("10.0.0.1", &list, &lookedUp));
  EXPECT_FALSE(lookedUp);
  ASSERT_EQ(list.count, 1u);
  EXPECT_EQ(list.addrs[0], inet_addr("10.0.0.1"));
  EXPECT_TRUE(askedNames.empty());

  // 0.0.0.0 is no usable address: the resolver is asked.
  ASSERT_TRUE(xpnet_resolve("0.0.0.0", &list, &lookedUp));
  EXPECT_TRUE(lookedUp);
  // Exactly one name in the list: the usable dotted address before it never reached the resolver.
  EXPECT_EQ(askedNames, std::vector<std::string>{"0.0.0.0"});

  EXPECT_FALSE(xpnet_resolve(nullptr, &list, &lookedUp));
  // The list still held an address from the previous call, so a failure has to empty it.
  EXPECT_EQ(list.count, 0u);
  EXPECT_FALSE(xpnet_resolve("nohost", &list, &lookedUp));
  EXPECT_EQ(list.count, 0u);
}

TEST_F(XPNetTest, ResolveKeepsTenAddressesInOrder) {
  xpnet_setresolverfortesting(twelveAddresses);
  tagXPNetAddrList list;
  bool lookedUp = false;
  ASSERT_TRUE(xpnet_resolve("many.example", &list, &lookedUp));
  EXPECT_TRUE(lookedUp);
  // The resolver has twelve to give and the list keeps the first ten.
  ASSERT_EQ(list.count, 10u);
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(list.addrs[i], htonl(0x0A010201u + i));
}

TEST_F(XPNetTest, GetHostByNameAlwaysLooksUpAndLogsIt) {
  bool lookedUp = false;
  EXPECT_EQ(xpnet_gethostbyname("127.0.0.1", &lookedUp), inet_addr("127.0.0.1"));
  EXPECT_TRUE(lookedUp);
  EXPECT_TRUE(log_.has("xpnet_gethostbyname: Begin gethostbyname 127.0.0.1"));
  EXPECT_TRUE(log_.has("xpnet_gethostbyname: End gethostbyname 127.0.0.1"));
  const auto result = log_.withMessage("xpnet_gethostbyname  127.0.0.1");
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].level, XPLOG_DEBUG);
  EXPECT_EQ(result[0].module, "xpnet");

  xpnet_setresolverfortesting(twelveAddresses);
  lookedUp = false;
  // Failure is 0, and the lookup still counts as made.
  EXPECT_EQ(xpnet_gethostbyname("nohost", &lookedUp), 0u);
  EXPECT_TRUE(lookedUp);
  // The flag is optional, and of several addresses the first is returned.
  EXPECT_EQ(xpnet_gethostbyname("many.example", nullptr), htonl(0x0A010201u));
}

TEST_F(XPNetTest, CreateGivesNonBlockingSocketsWithTheirOptions) {
  const int tcp = keep(xpsocket_create(true, false));
  ASSERT_GE(tcp, 0);
  EXPECT_TRUE(fcntl(tcp, F_GETFL) & O_NONBLOCK);
  EXPECT_EQ(intOption(tcp, SOL_SOCKET, SO_TYPE), SOCK_STREAM);
  // Broadcast is set on datagram sockets alone; the reuse options follow the second argument,
  // which is false here and true for the datagram socket below.
  EXPECT_EQ(intOption(tcp, SOL_SOCKET, SO_BROADCAST), 0);
  EXPECT_EQ(intOption(tcp, SOL_SOCKET, SO_REUSEADDR), 0);
  EXPECT_TRUE(xpsocket_isipv4(tcp));
  EXPECT_TRUE(log_.has("xpsocket_create istcp:1 isipv6:0"));

  const int udp = keep(xpsocket_create(false, true));
  ASSERT_GE(udp, 0);
  EXPECT_TRUE(fcntl(udp, F_GETFL) & O_NONBLOCK);
  EXPECT_EQ(intOption(udp, SOL_SOCKET, SO_TYPE), SOCK_DGRAM);
  EXPECT_EQ(intOption(udp, SOL_SOCKET, SO_BROADCAST), 1);
  EXPECT_EQ(intOption(udp, SOL_SOCKET, SO_REUSEADDR), 1);
  EXPECT_EQ(intOption(udp, SOL_SOCKET, SO_REUSEPORT), 1);

  // Descriptor 0 is a valid number; validity means not negative.
  EXPECT_TRUE(xpsocket_isvalid(0));
  EXPECT_FALSE(xpsocket_isvalid(-1));
  EXPECT_FALSE(xpsocket_isipv4(-1));
  EXPECT_TRUE(log_.has("xpsocket_isipv4 getsockname error "));
}

TEST_F(XPNetTest, OnAnIPv6OnlyNetworkSocketsAreIPv6) {
  XPNET_NEEDS_IPV6();
  // Must precede the create, which picks the socket's family from this setting.
  xpnet_setstacktypefortesting(XPNET_STACK_IPV6);
  const int six = keep(xpsocket_create(false, false));
  ASSERT_GE(six, 0);
  EXPECT_FALSE(xpsocket_isipv4(six));
  EXPECT_EQ(intOption(six, SOL_SOCKET, SO_BROADCAST), 1);
  EXPECT_TRUE(log_.has("xpsocket_create istcp:0 isipv6:1"));
}

TEST_F(XPNetTest, OnAnIPv6OnlyNetworkDottedAddressesGoThroughNat64) {
  XPNET_NEEDS_IPV6();
  xpnet_setstacktypefortesting(XPNET_STACK_IPV6);
  xpnet_setsyscallsfortesting(&kFakeCalls);
  const int tcp = keep(xpsocket_create(true, false));
  ASSERT_GE(tcp, 0);
  EXPECT_TRUE(xpsocket_connect(tcp, "1.2.3.4", 443));
  ASSERT_EQ(seen.calls, 1);
  ASSERT_EQ(seen.addr.ss_family, AF_INET6);
  const auto& target = reinterpret_cast<const sockaddr_in6&>(seen.addr);
  const in6_addr nat64 = ipv6("64:ff9b::1.2.3.4");
  EXPECT_EQ(memcmp(&target.sin6_addr, &nat64, sizeof nat64), 0) << ipv6Text(seen.addr);
  EXPECT_EQ(ntohs(target.sin6_port), 443);

  // A longer text is an IPv6 literal, and so is a short one with colons.
  EXPECT_TRUE(xpsocket_connect(tcp, "2001:db8:0:0:0:0:0:10", 80));
  EXPECT_EQ(ipv6Text(seen.addr), "2001:db8::10");
  EXPECT_TRUE(xpsocket_connect(tcp, "2001:db8::11", 80));
  EXPECT_EQ(ipv6Text(seen.addr), "2001:db8::11");

  const int udp = keep(xpsocket_create(false, false));
  EXPECT_EQ(xpsocket_sendto(udp, "ping", 4, "1.2.3.4", 9000), 4);
  EXPECT_EQ(ipv6Text(seen.addr), "64:ff9b::102:304");
  EXPECT_EQ(ntohs(reinterpret_cast<const sockaddr_in6&>(seen.addr).sin6_port), 9000);
  EXPECT_EQ(seen.data, "ping");
  EXPECT_EQ(xpsocket_sendtoip(udp, "pong", 4, inet_addr("5.6.7.8"), 9001), 4);
  EXPECT_EQ(ipv6Text(seen.addr), "64:ff9b::506:708");
  EXPECT_EQ(xpsocket_sendto(udp, "x", 1, "2001:db8::20", 9002), 1);
  EXPECT_EQ(ipv6Text(seen.addr), "2001:db8::20");
  // A short name has no NAT64 form.
  const int before = seen.calls;
  // Refused before any system call, as the unchanged call count below confirms; the resolver is
  // not used as a way out.
  EXPECT_EQ(xpsocket_sendto(udp, "x", 1, "name.example", 9002), -1);
  EXPECT_FALSE(xpsocket_connect(tcp, "name.example", 80));
  EXPECT_EQ(seen.calls, before);
}

TEST_F(XPNetTest, AnIPv6SocketBindsOnlyTheAnyAddress) {
  XPNET_NEEDS_IPV6();
  xpnet_setstacktypefortesting(XPNET_STACK_IPV6);
  const int udp = keep(xpsocket_create(false, false));
  ASSERT_GE(udp, 0);
  // An IPv4 address other than 0 cannot be bound on this socket, so the call must fail instead of
  // binding something else.
  EXPECT_FALSE(xpsocket_bind(udp, inet_addr("127.0.0.1"), 0));
  // The log prints the address as a signed int in its stored byte order, so the expected text is
  // built with the same cast.
  EXPECT_TRUE(log_.has("xpsocket_bind faild! ip:" + std::to_string(static_cast<int>(inet_addr("127.0.0.1"))) +
                       " port:0 ipstr:127.0.0.1"));
  // Address 0 stands for any address, and with port 0 the system picks a free one.
  EXPECT_TRUE(xpsocket_bind(udp, 0, 0));
  EXPECT_TRUE(log_.has("xpsocket_bind success! ip:0 port:0 ipstr:0.0.0.0"));
}

TEST_F(XPNetTest, ConnectOnIPv4ResolvesTheHost) {
  xpnet_setsyscallsfortesting(&kFakeCalls);
  xpnet_setresolverfortesting(twelveAddresses);
  const int tcp = keep(xpsocket_create(true, false));
  EXPECT_TRUE(xpsocket_connect(tcp, "1.2.3.4", 80));
  ASSERT_EQ(seen.addr.ss_family, AF_INET);
  EXPECT_EQ(reinterpret_cast<const sockaddr_in&>(seen.addr).sin_addr.s_addr, htonl(0x0A010201u));
  EXPECT_FALSE(log_.has("xpsocket_connect dns[1.2.3.4->1.2.3.4] "));

  EXPECT_TRUE(xpsocket_connect(tcp, "many.example", 8080));
  // The name's first address, 0x0A010201, written as text.
  EXPECT_TRUE(log_.has("xpsocket_connect dns[many.example->10.1.2.1] "));
  EXPECT_EQ(ntohs(reinterpret_cast<const sockaddr_in&>(seen.addr).sin_port), 8080);

  EXPECT_FALSE(xpsocket_connect(tcp, "nohost", 80));
  const auto failed = log_.withMessage("xpsocket_connect dns[nohost] fail");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].level, XPLOG_ERROR);
}

TEST_F(XPNetTest, DatagramTextsOnIPv4MustBeAddresses) {
  xpnet_setsyscallsfortesting(&kFakeCalls);
  const int udp = keep(xpsocket_create(false, false));
  EXPECT_EQ(xpsocket_sendto(udp, "x", 1, "1.2.3.4", 53), 1);
  EXPECT_EQ(reinterpret_cast<const sockaddr_in&>(seen.addr).sin_addr.s_addr, inet_addr("1.2.3.4"));
  EXPECT_EQ(xpsocket_sendto(udp, "x", 1, "1234.1234.1234.1", 53), -1);  // 16 characters
  EXPECT_EQ(xpsocket_sendto(udp, "x", 1, "not.an.address", 53), -1);
  // The text is well formed but names the address 0, so the result is 0 as for an invalid
  // argument, not -1.
  EXPECT_EQ(xpsocket_sendto(udp, "x", 1, "0.0.0.0", 53), 0);
  // The first send alone got as far as the system call.
  EXPECT_EQ(seen.calls, 1);
}

TEST_F(XPNetTest, InvalidDescriptorsPointersAndLengthsGiveZero) {
  // A real socket, so each call below fails for its one bad argument and not for a bad descriptor
  // too.
  const int udp = keep(xpsocket_create(false, false));
  char buffer[8];
  uint32_t ip = 0;
  uint16_t port = 0;
  const uint32_t somewhere = inet_addr("127.0.0.1");
  // Bad arguments give 0 in the sending and receiving calls, which sets them apart from the
  // negative result of a failed send; the calls with a yes-or-no result give false.
  EXPECT_EQ(xpsocket_send(-1, "x", 1), 0);
  EXPECT_EQ(xpsocket_send(udp, nullptr, 1), 0);
  EXPECT_EQ(xpsocket_send(udp, "x", 0), 0);
  EXPECT_EQ(xpsocket_recv(-1, buffer, 8), 0);
  EXPECT_EQ(xpsocket_recv(udp, nullptr, 8), 0);
  EXPECT_EQ(xpsocket_recv(udp, buffer, 0), 0);
  EXPECT_EQ(xpsocket_sendto(-1, "x", 1, "127.0.0.1", 9), 0);
  EXPECT_EQ(xpsocket_sendto(udp, nullptr, 1, "127.0.0.1", 9), 0);
  EXPECT_EQ(xpsocket_sendto(udp, "x", 0, "127.0.0.1", 9), 0);
  EXPECT_EQ(xpsocket_sendto(udp, "x", 1, nullptr, 9), 0);
  EXPECT_EQ(xpsocket_sendto(udp, "x", 1, "127.0.0.1", 0), 0);
  EXPECT_EQ(xpsocket_sendtoip(-1, "x", 1, somewhere, 9), 0);
  EXPECT_EQ(xpsocket_sendtoip(udp, nullptr, 1, somewhere, 9), 0);
  EXPECT_EQ(xpsocket_sendtoip(udp, "x", 0, somewhere, 9), 0);
  // The integer form has no text to check, so address 0 is what it refuses in place of a null
  // pointer.
  EXPECT_EQ(xpsocket_sendtoip(udp, "x", 1, 0, 9), 0);
  EXPECT_EQ(xpsocket_sendtoip(udp, "x", 1, somewhere, 0), 0);
  EXPECT_EQ(xpsocket_recvfrom(-1, buffer, 8, &ip, &port), 0);
  EXPECT_EQ(xpsocket_recvfrom(udp, nullptr, 8, &ip, &port), 0);
  EXPECT_EQ(xpsocket_recvfrom(udp, buffer, 0, &ip, &port), 0);
  EXPECT_EQ(xpsocket_recvfrom(udp, buffer, 8, nullptr, &port), 0);
  EXPECT_EQ(xpsocket_recvablelen(-1), 0);
  EXPECT_FALSE(xpsocket_close(-1));
  EXPECT_FALSE(xpsocket_getsockname(-1, &ip, &port));
  EXPECT_FALSE(xpsocket_setnodelay(-1, true));
}

TEST_F(XPNetTest, TcpStreamOverLoopback) {
  const int listener = keep(socket(AF_INET, SOCK_STREAM, 0));
  // Zeroed, so the port is 0 and the system picks a free one, which is read back below. Fixed
  // ports could clash with other programs.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = inet_addr("127.0.0.1");
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  uint32_t listenIp = 0;
  uint16_t listenPort = 0;
  ASSERT_TRUE(xpsocket_getsockname(listener, &listenIp, &listenPort));
  EXPECT_EQ(listenIp, inet_addr("127.0.0.1"));

  const int client = keep(xpsocket_create(true, true));
  ASSERT_TRUE(xpsocket_setnodelay(client, true));
  EXPECT_EQ(intOption(client, IPPROTO_TCP, TCP_NODELAY), 1);
  ASSERT_TRUE(xpsocket_setsendbufsize(client, 65536));
  ASSERT_TRUE(xpsocket_setrecvbufsize(client, 65536));
  int size = 0;
  ASSERT_TRUE(xpsocket_getsendbufsize(client, &size));
  // The system may grant more than was asked for (Linux doubles the value), so only a lower bound
  // holds.
  EXPECT_GE(size, 65536);
  ASSERT_TRUE(xpsocket_getrecvbufsize(client, &size));
  EXPECT_GE(size, 65536);

  // The socket is non-blocking, so true may mean that the connection is merely under way.
  ASSERT_TRUE(xpsocket_connect(client, "127.0.0.1", listenPort));
  // A listener becomes readable when a connection waits to be accepted, so the accept that follows
  // does not block.
  ASSERT_TRUE(readable(listener));
  const int server = keep(accept(listener, nullptr, nullptr));
  ASSERT_GE(server, 0);
  pollfd writable{client, POLLOUT, 0};
  // Writable means the client's own connect has finished, and the peer's name is available from
  // then on.
  ASSERT_EQ(poll(&writable, 1, 10000), 1);

  uint32_t peerIp = 0;
  uint16_t peerPort = 0;
  ASSERT_TRUE(xpsocket_getpeername(client, &peerIp, &peerPort));
  EXPECT_EQ(peerIp, inet_addr("127.0.0.1"));
  EXPECT_EQ(peerPort, listenPort);

  EXPECT_EQ(xpsocket_send(client, "hello", 5), 5);
  // The bytes may arrive a little later; without this wait the count of receivable bytes could
  // still be 0.
  ASSERT_TRUE(readable(server));
  EXPECT_EQ(xpsocket_recvablelen(server), 5);
  char buffer[16] = {};
  EXPECT_EQ(xpsocket_recv(server, buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");

  // A send to a closed peer fails without a SIGPIPE.
  close(server);
  // Taken off the list, or TearDown would close the number a second time, when it might already
  // belong to something else.
  fds_.erase(std::find(fds_.begin(), fds_.end(), server));
  // The end of the stream makes the client readable, so the close has arrived before it sends
  // again.
  ASSERT_TRUE(readable(client));
  int rc = 0;
  // The first send can still succeed, because the peer's reset comes back afterwards; the loop
  // repeats until an error shows.
  for (int i = 0; i < 100 && rc >= 0; ++i) rc = xpsocket_send(client, "x", 1);
  EXPECT_LT(rc, 0);
}

TEST_F(XPNetTest, DatagramsOverLoopback) {
  const uint32_t loopback = inet_addr("127.0.0.1");
  const int a = keep(xpsocket_create(false, false));
  const int b = keep(xpsocket_create(false, false));
  ASSERT_TRUE(xpsocket_bind(a, loopback, 0));
  ASSERT_TRUE(xpsocket_bind(b, loopback, 0));
  uint16_t portA = 0, portB = 0;
  // The address output may be null when just the port is wanted.
  ASSERT_TRUE(xpsocket_getsockname(a, nullptr, &portA));
  ASSERT_TRUE(xpsocket_getsockname(b, nullptr, &portB));

  EXPECT_EQ(xpsocket_sendto(a, "one", 3, "127.0.0.1", portB), 3);
  ASSERT_TRUE(readable(b));
  char buffer[16] = {};
  uint32_t fromIp = 0;
  uint16_t fromPort = 0;
  EXPECT_EQ(xpsocket_recvfrom(b, buffer, sizeof buffer, &fromIp, &fromPort), 3);
  EXPECT_EQ(std::string(buffer, 3), "one");
  EXPECT_EQ(fromIp, loopback);
  // The sender's bound port is reported in host order, so it can be compared with getsockname's
  // and used to reply.
  EXPECT_EQ(fromPort, portA);

  EXPECT_EQ(xpsocket_sendtoip(b, "two", 3, loopback, portA), 3);
  ASSERT_TRUE(readable(a));
  EXPECT_EQ(xpsocket_recvfrom(a, buffer, sizeof buffer, &fromIp, &fromPort), 3);
  EXPECT_EQ(fromPort, portB);
  EXPECT_EQ(xp_inet_ntoa(fromIp).c_str(), std::string("127.0.0.1"));
  // The same value that inet_addr gives for a text it cannot read.
  EXPECT_EQ(xp_inet_addr(nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(xp_inet_addr("1.2.3.4"), inet_addr("1.2.3.4"));
}

// Detection on this machine: whatever the network, a kind comes out and
// sockets are made in its family; the local address is never loopback.
TEST(XPStackDetectionTest, DetectsAKindAndMakesSocketsOfItsFamily) {
  // Drops any fixed kind, so the next question looks at the machine itself.
  xpnet_setstacktypefortesting(-1);
  const int kind = xpnet_getstacktype();
  EXPECT_GE(kind, XPNET_STACK_NONE);
  EXPECT_LE(kind, XPNET_STACK_DUAL);
  const int fd = xpsocket_create(false, false);
  ASSERT_GE(fd, 0);
  // Sockets are IPv6 for the IPv6-only kind alone; with no network found, or with both families,
  // they are IPv4.
  EXPECT_EQ(xpsocket_isipv4(fd), xpnet_getstacktype() != XPNET_STACK_IPV6);
  EXPECT_TRUE(xpsocket_close(fd));
  EXPECT_NE(xpnet_getlocalip(), inet_addr("127.0.0.1"));
}

TEST(XPLocalIpTest, SkipsLoopbackVirtualAndUsbInterfaces) {
  const unsigned up = IFF_UP;
  auto addr = [](const char* text) { return inet_addr(text); };
  // Each entry but two is passed over: loopback by flag or name, virtual and USB names, an
  // interface that is not up, and one without an address. That leaves docker0 and tun0.
  const std::vector<XPNetInterface> others = {
      {"lo", up | IFF_LOOPBACK, addr("127.0.0.1")}, {"lo1", up, addr("10.9.9.9")},
      {"vmnet8", up, addr("10.0.0.1")},            {"vnic0", up, addr("10.0.0.2")},
      {"usb0", up, addr("10.0.0.3")},              {"eth0", 0, addr("10.0.0.4")},
      {"docker0", up, addr("172.17.0.1")},          {"tun0", up, addr("10.8.0.2")},
      {"tap0", up, 0}};
  // No preferred interface: the last of the others.
  EXPECT_EQ(xpnet_pickinterfaceaddr(others), addr("10.8.0.2"));

  for (const char* name : {"en0", "eth1", "wlan0", "wlp2s0"}) {
    std::vector<XPNetInterface> list = others;
    // Placed among the others, before vnic0, with a second preferred name at the very end: the
    // first preferred interface wins, wherever it stands, and later ones do not replace it.
    list.insert(list.begin() + 3, XPNetInterface{name, up, addr("192.168.1.5")});
    list.push_back(XPNetInterface{"en5", up, addr("192.168.1.6")});
    EXPECT_EQ(xpnet_pickinterfaceaddr(list), addr("192.168.1.5")) << name;
  }
  // With nothing but loopback the answer is 0, meaning no address.
  EXPECT_EQ(xpnet_pickinterfaceaddr({{"lo", up | IFF_LOOPBACK, addr("127.0.0.1")}}), 0u);

  // Skips the any address, loopback and the link-local 169.254 range, then takes the first that is
  // left, whereas the fallback among interfaces takes the last.
  EXPECT_EQ(xpnet_pickanyaddr({addr("0.0.0.0"), addr("127.0.0.1"), addr("169.254.3.4"),
                               addr("10.1.1.1"), addr("10.2.2.2")}),
            addr("10.1.1.1"));
  EXPECT_EQ(xpnet_pickanyaddr({addr("127.0.0.1")}), 0u);
}

struct StackCase {
  const char* what;
  XPNetStackFacts facts;
  int kind;
};

TEST(XPStackTypeTest, DecidesFromReachRoutesAndNameServers) {
  // The base for the cases: both families reached, each with a default route and a real gateway,
  // and no name servers counted.
  XPNetStackFacts dual;
  dual.reach4 = dual.reach6 = true;
  dual.hasV6DefaultRoute = true;
  dual.v6GatewayZero = false;
  dual.hasV4DefaultRoute = true;
  dual.v4Gateway = inet_addr("192.168.1.1");
  // Changes a copy, so no case inherits another's change.
  auto with = [&](auto change) {
    XPNetStackFacts f = dual;
    change(f);
    return f;
  };
  const StackCase cases[] = {
      {"nothing reached", XPNetStackFacts{}, 0},
      {"v4 only, no v6 route", with([](XPNetStackFacts& f) { f.reach6 = false; f.hasV6DefaultRoute = false; }), 1},
      {"v4 reached, v6 gateway zero", with([](XPNetStackFacts& f) { f.v6GatewayZero = true; }), 1},
      {"v6 reached, no v4 route", with([](XPNetStackFacts& f) { f.reach4 = false; f.hasV4DefaultRoute = false; }), 2},
      {"v6 reached, v4 gateway zero", with([](XPNetStackFacts& f) { f.v4Gateway = 0; }), 2},
      {"v6 reached, v4 gateway broadcast", with([](XPNetStackFacts& f) { f.v4Gateway = 0xFFFFFFFFu; }), 2},
      {"both, no name server", dual, 3},
      {"both, v4 name server", with([](XPNetStackFacts& f) { f.dnsV4 = 1; }), 1},
      {"both, v6 name server", with([](XPNetStackFacts& f) { f.dnsV6 = 2; }), 2},
      {"both, either name server", with([](XPNetStackFacts& f) { f.dnsV4 = 1; f.dnsV6 = 1; }), 3},
      {"v4 only with routes", with([](XPNetStackFacts& f) { f.reach6 = false; }), 1},
  };
  for (const StackCase& c : cases) EXPECT_EQ(xpnet_decidestacktype(c.facts), c.kind) << c.what;
}

TEST(XPRouteTableTest, ReadsTheDefaultRoutesOfBothFamilies) {
  // The unreachable default route of lo carries no gateway flag.
  const std::string rejectLine =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
  // Rows of Linux's IPv6 route table. The first is a local network with prefix length 40 hex, that
  // is 64, so it is no default route. The second has length 0 and flags 3, up and gateway, with
  // fd00::1 as next hop; it is the one to be found.
  const std::string six =
      "fd000000000000000000000000000000 40 00000000000000000000000000000000 00 "
      "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n"
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n" +
      rejectLine;
  // Preset to the opposite of what the first table should report.
  bool zero = true;
  ASSERT_TRUE(xpnet_parseipv6defaultroute(six, &zero));
  EXPECT_FALSE(zero);
  EXPECT_FALSE(xpnet_parseipv6defaultroute(rejectLine, &zero));
  EXPECT_FALSE(xpnet_parseipv6defaultroute("", &zero));
  // A default gateway route without a gateway address.
  ASSERT_TRUE(xpnet_parseipv6defaultroute(
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "00000000000000000000000000000000 00000400 00000002 00000000 00000003     eth0\n",
      &zero));
  // The route counts as found although its next hop is all zero; the flag passes that on, and the
  // stack decision then discounts the family.
  EXPECT_TRUE(zero);

  const std::string header =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
  // Addresses are hex numbers in the machine's byte order: on a little-endian machine 010200C0 is
  // stored as C0 00 02 01, or 192.0.2.1. The second row is the local network, with a destination
  // that is not 0 and no gateway flag.
  const std::string four = header +
                           "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                           "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
  uint32_t gateway = 0;
  ASSERT_TRUE(xpnet_parseipv4defaultroute(four, &gateway));
  EXPECT_EQ(gateway, inet_addr("192.0.2.1"));
  // A default route through another interface does not count.
  EXPECT_FALSE(xpnet_parseipv4defaultroute(
      header + "tun0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", &gateway));
  // The heading row alone holds no route, so nothing is found.
  EXPECT_FALSE(xpnet_parseipv4defaultroute(header, &gateway));
}

}  // namespace xpnet_test
