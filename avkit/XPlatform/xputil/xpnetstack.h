// The parts behind xpnet_getstacktype and xpnet_getlocalip, as pure
// decisions over facts read from the system, plus the seams tests use to
// stand in for the network: an injected stack kind, resolver and the two
// system calls that would send to an address.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the stack kind is decided from.
struct XPNetStackFacts {
  bool reach4 = false;  // a UDP socket connects to a public IPv4 address
  bool reach6 = false;  // a UDP socket connects to 2000::
  bool hasV6DefaultRoute = false;
  bool v6GatewayZero = true;
  bool hasV4DefaultRoute = false;  // only through an "en", "eth" or "wl" interface
  uint32_t v4Gateway = 0;          // network byte order
  int dnsV4 = 0;                   // configured name servers (first three) by family
  int dnsV6 = 0;
};
int xpnet_decidestacktype(const XPNetStackFacts& facts);

// The IPv6 default route's gateway from the text of /proc/net/ipv6_route
// (the first gateway route whose destination is all zero); false when none.
bool xpnet_parseipv6defaultroute(const std::string& table, bool* gatewayZero);
// The IPv4 default route's gateway from /proc/net/route, through an "en",
// "eth" or "wl" interface only; false when none.
bool xpnet_parseipv4defaultroute(const std::string& table, uint32_t* gateway);

// One interface address, as the interface list gives it.
struct XPNetInterface {
  std::string name;
  unsigned flags = 0;  // IFF_UP, IFF_LOOPBACK, ...
  uint32_t addr = 0;   // network byte order
};
// The preferred address among the listed IPv4 interfaces; 0 when none.
uint32_t xpnet_pickinterfaceaddr(const std::vector<XPNetInterface>& interfaces);
// The fallback rule over every IPv4 address of the device.
uint32_t xpnet_pickanyaddr(const std::vector<uint32_t>& addrs);

// Tests: a fixed stack kind instead of detection (-1 detects again).
void xpnet_setstacktypefortesting(int kind);
// Tests: a resolver answering up to `max` addresses of `name` (null: the
// system's).
using xpnet_resolver = int (*)(const char* name, uint32_t* out, int max);
void xpnet_setresolverfortesting(xpnet_resolver resolver);
// Tests: connect and sendto stand-ins that see the address a call targets,
// and a recvfrom stand-in that can fail as a network would (null: the
// system's).
struct XPNetSysCalls {
  int (*connect)(int fd, const sockaddr* addr, socklen_t len);
  ssize_t (*sendto)(int fd, const void* data, size_t len, int flags, const sockaddr* addr,
                    socklen_t addrLen);
  ssize_t (*recvfrom)(int fd, void* buffer, size_t len, int flags, sockaddr* from,
                      socklen_t* fromLen);
};
void xpnet_setsyscallsfortesting(const XPNetSysCalls* calls);
// The calls in force (the system's unless a test set others).
const XPNetSysCalls& xpnet_syscalls();
