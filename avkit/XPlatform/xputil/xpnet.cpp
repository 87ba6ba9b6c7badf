#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "avkit/XPlatform/xputil/xplog.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpnetstack.h"
#include "platform/BuildSettings.h"

namespace xpnet_detail {

constexpr const char* kModule = "xpnet";
constexpr const char* kProbeSetting = "av.net.reachabilityProbeIPv4";
constexpr const char* kProbeDefault = "203.0.113.1";
constexpr const char* kProbeIPv6 = "2000::";
constexpr uint16_t kProbePort = 65535;
constexpr int kMaxNameServers = 3;
constexpr unsigned kRouteGateway = 0x0002;  // RTF_GATEWAY
constexpr size_t kIfConfBuffer = 1024;

std::atomic<int> injectedStack{-1};
std::atomic<xpnet_resolver> injectedResolver{nullptr};
std::atomic<const XPNetSysCalls*> injectedCalls{nullptr};

const XPNetSysCalls kSystemCalls = {::connect, ::sendto, ::recvfrom};

bool startsWith(const std::string& s, const char* prefix) {
  return s.compare(0, strlen(prefix), prefix) == 0;
}

// Interfaces whose default route counts for the IPv4 test, and whose
// address is preferred as the local one.
bool isWiredOrWireless(const std::string& name) {
  return startsWith(name, "en") || startsWith(name, "eth") || startsWith(name, "wl");
}

std::string readFile(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A UDP socket of `family` connects to the address (no packet is sent).
bool reaches(int family, const sockaddr* addr, socklen_t len) {
  const int fd = socket(family, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  int rc;
  do {
    rc = ::connect(fd, addr, len);
  } while (rc != 0 && errno == EINTR);
  close(fd);
  return rc == 0;
}

bool reach4() {
  const std::string probe =
      plat::BuildSettings::shared().string(kProbeSetting, kProbeDefault);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(kProbePort);
  if (inet_pton(AF_INET, probe.c_str(), &addr.sin_addr) != 1) return false;
  return reaches(AF_INET, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
}

bool reach6() {
  sockaddr_in6 addr{};
  addr.sin6_family = AF_INET6;
  addr.sin6_port = htons(kProbePort);
  inet_pton(AF_INET6, kProbeIPv6, &addr.sin6_addr);
  return reaches(AF_INET6, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
}

void countNameServers(XPNetStackFacts& facts) {
  struct __res_state state;
  memset(&state, 0, sizeof state);
  if (res_ninit(&state) != 0) return;
  for (int i = 0; i < state.nscount && i < kMaxNameServers; ++i) {
    const sockaddr_in6* six = state._u._ext.nsaddrs[i];
    if (six && six->sin6_family == AF_INET6) ++facts.dnsV6;
    else if (state.nsaddr_list[i].sin_family == AF_INET) ++facts.dnsV4;
  }
  res_nclose(&state);
}

int systemResolve(const char* name, uint32_t* out, int max) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;  // each address once
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0) return 0;
  int n = 0;
  for (addrinfo* a = found; a && n < max; a = a->ai_next)
    if (a->ai_family == AF_INET)
      out[n++] = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return n;
}

int resolve(const char* name, uint32_t* out, int max) {
  const xpnet_resolver r = injectedResolver.load();
  const int n = r ? r(name, out, max) : systemResolve(name, out, max);
  return n < 0 ? 0 : n > max ? max : n;
}

std::vector<XPNetInterface> listInterfaces() {
  std::vector<XPNetInterface> list;
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return list;
  char buffer[kIfConfBuffer];
  ifconf conf{};
  conf.ifc_len = sizeof buffer;
  conf.ifc_buf = buffer;
  if (ioctl(fd, SIOCGIFCONF, &conf) == 0) {
    const int count = conf.ifc_len / static_cast<int>(sizeof(ifreq));
    for (int i = 0; i < count; ++i) {
      ifreq entry = conf.ifc_req[i];
      if (entry.ifr_addr.sa_family != AF_INET) continue;
      XPNetInterface item;
      item.name.assign(entry.ifr_name, strnlen(entry.ifr_name, IFNAMSIZ));
      item.addr = reinterpret_cast<const sockaddr_in*>(&entry.ifr_addr)->sin_addr.s_addr;
      if (ioctl(fd, SIOCGIFFLAGS, &entry) == 0) item.flags = static_cast<unsigned short>(entry.ifr_flags);
      list.push_back(item);
    }
  }
  close(fd);
  return list;
}

}  // namespace xpnet_detail

int xpnet_decidestacktype(const XPNetStackFacts& f) {
  if (f.reach4 && (!f.hasV6DefaultRoute || f.v6GatewayZero)) return XPNET_STACK_IPV4;
  if (f.reach6 && (!f.hasV4DefaultRoute || f.v4Gateway == 0 || f.v4Gateway == 0xFFFFFFFFu))
    return XPNET_STACK_IPV6;
  int kind = (f.reach4 ? XPNET_STACK_IPV4 : 0) | (f.reach6 ? XPNET_STACK_IPV6 : 0);
  if (kind == XPNET_STACK_DUAL && f.dnsV4 + f.dnsV6 > 0)
    kind = (f.dnsV4 > 0 ? XPNET_STACK_IPV4 : 0) + (f.dnsV6 > 0 ? XPNET_STACK_IPV6 : 0);
  return kind;
}

bool xpnet_parseipv6defaultroute(const std::string& table, bool* gatewayZero) {
  std::istringstream lines(table);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string dest, destLen, src, srcLen, nextHop, metric, refs, use, flags;
    if (!(fields >> dest >> destLen >> src >> srcLen >> nextHop >> metric >> refs >> use >> flags))
      continue;
    const unsigned long bits = strtoul(flags.c_str(), nullptr, 16);
    if (!(bits & xpnet_detail::kRouteGateway)) continue;
    if (dest.find_first_not_of('0') != std::string::npos) continue;
    if (gatewayZero) *gatewayZero = nextHop.find_first_not_of('0') == std::string::npos;
    return true;
  }
  return false;
}

bool xpnet_parseipv4defaultroute(const std::string& table, uint32_t* gateway) {
  std::istringstream lines(table);
  std::string line;
  std::getline(lines, line);  // the column names
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string iface, dest, gw, flags;
    if (!(fields >> iface >> dest >> gw >> flags)) continue;
    const unsigned long bits = strtoul(flags.c_str(), nullptr, 16);
    if (!(bits & xpnet_detail::kRouteGateway) || strtoul(dest.c_str(), nullptr, 16) != 0) continue;
    if (!xpnet_detail::isWiredOrWireless(iface)) continue;
    // The table prints the address as a host-order number of the
    // network-order bytes.
    if (gateway) *gateway = static_cast<uint32_t>(strtoul(gw.c_str(), nullptr, 16));
    return true;
  }
  return false;
}

uint32_t xpnet_pickinterfaceaddr(const std::vector<XPNetInterface>& interfaces) {
  uint32_t other = 0;
  for (const XPNetInterface& i : interfaces) {
    if (!(i.flags & IFF_UP) || (i.flags & IFF_LOOPBACK)) continue;
    if (xpnet_detail::startsWith(i.name, "lo") || xpnet_detail::startsWith(i.name, "vmnet") ||
        xpnet_detail::startsWith(i.name, "vnic") || xpnet_detail::startsWith(i.name, "usb"))
      continue;
    if (i.addr == 0) continue;
    if (xpnet_detail::isWiredOrWireless(i.name)) return i.addr;
    other = i.addr;
  }
  return other;
}

uint32_t xpnet_pickanyaddr(const std::vector<uint32_t>& addrs) {
  for (uint32_t a : addrs) {
    const xp::strutf8 dotted = xp_inet_ntoa(a);
    const std::string text(dotted.c_str());
    if (text != "0.0.0.0" && text != "127.0.0.1" && !xpnet_detail::startsWith(text, "169"))
      return a;
  }
  return 0;
}

void xpnet_setstacktypefortesting(int kind) { xpnet_detail::injectedStack.store(kind); }
void xpnet_setresolverfortesting(xpnet_resolver resolver) {
  xpnet_detail::injectedResolver.store(resolver);
}
void xpnet_setsyscallsfortesting(const XPNetSysCalls* calls) {
  xpnet_detail::injectedCalls.store(calls);
}
const XPNetSysCalls& xpnet_syscalls() {
  const XPNetSysCalls* calls = xpnet_detail::injectedCalls.load();
  return calls ? *calls : xpnet_detail::kSystemCalls;
}

int xpnet_getstacktype() {
  const int injected = xpnet_detail::injectedStack.load();
  if (injected >= 0) return injected;
  XPNetStackFacts facts;
  facts.reach4 = xpnet_detail::reach4();
  facts.reach6 = xpnet_detail::reach6();
  facts.hasV6DefaultRoute = xpnet_parseipv6defaultroute(
      xpnet_detail::readFile("/proc/net/ipv6_route"), &facts.v6GatewayZero);
  facts.hasV4DefaultRoute =
      xpnet_parseipv4defaultroute(xpnet_detail::readFile("/proc/net/route"), &facts.v4Gateway);
  if ((facts.reach4 ? 1 : 0) + (facts.reach6 ? 1 : 0) == 2) xpnet_detail::countNameServers(facts);
  return xpnet_decidestacktype(facts);
}

uint32_t xp_inet_addr(const char* text) { return text ? inet_addr(text) : 0xFFFFFFFFu; }

xp::strutf8 xp_inet_ntoa(uint32_t ip) {
  in_addr addr{};
  addr.s_addr = ip;
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &addr, text, sizeof text);
  return xp::strutf8(text);
}

uint32_t xpnet_gethostbyname(const char* name, bool* outLookedUp) {
  if (outLookedUp) *outLookedUp = true;
  if (!name) return 0;
  uint32_t addrs[kXPNetMaxAddrs];
  xplog_print(XPLOG_NOTICE, xpnet_detail::kModule, __LINE__,
              "xpnet_gethostbyname: Begin gethostbyname %s", name);
  const int n = xpnet_detail::resolve(name, addrs, kXPNetMaxAddrs);
  xplog_print(XPLOG_NOTICE, xpnet_detail::kModule, __LINE__,
              "xpnet_gethostbyname: End gethostbyname %s", name);
  const uint32_t first = n > 0 ? addrs[0] : 0;
  xplog_print(XPLOG_DEBUG, xpnet_detail::kModule, __LINE__, "xpnet_gethostbyname  %s",
              xp_inet_ntoa(first).c_str());
  return first;
}

bool xpnet_resolve(const char* name, tagXPNetAddrList* outList, bool* outLookedUp) {
  if (outLookedUp) *outLookedUp = false;
  if (!outList) return false;
  outList->count = 0;
  if (!name) return false;
  const uint32_t literal = inet_addr(name);
  if (literal != 0 && literal != 0xFFFFFFFFu) {
    outList->addrs[0] = literal;
    outList->count = 1;
    return true;
  }
  if (outLookedUp) *outLookedUp = true;
  const int n = xpnet_detail::resolve(name, outList->addrs, kXPNetMaxAddrs);
  outList->count = static_cast<uint32_t>(n);
  return n > 0;
}

uint32_t xpnet_getlocalip() {
  if (const uint32_t addr = xpnet_pickinterfaceaddr(xpnet_detail::listInterfaces())) return addr;
  std::vector<uint32_t> addrs;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  for (ifaddrs* i = list; i; i = i->ifa_next)
    if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET)
      addrs.push_back(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
  freeifaddrs(list);
  return xpnet_pickanyaddr(addrs);
}
