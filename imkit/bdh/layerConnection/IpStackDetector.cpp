/*
 * Decides the network type in steps that run from cheap to costly. A fixed answer from the
 * settings ends detect at once; otherwise the gateway routes are read, then two UDP connects are
 * tried, and only when both succeed is the upload host resolved. A RouteSource delivers the
 * routes, which ProcRouteSource parses from the kernel's text tables, and the two gateway getters
 * pick the default route out of them. The options are set at construction and stay the same
 * afterwards, while routes and answers are not kept, so a later detect reads the tables it needs
 * again.
 */
#include "imkit/bdh/layerConnection/IpStackDetector.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <json/value.h>

#include "imkit/bdh/config/BdhConfigSettings.h"

namespace openbdh {

namespace {

// The kernel's route flag of a route through a gateway.
constexpr unsigned long kRouteFlagGateway = 0x0002;
// A UDP connect only fixes the peer and picks a route, so nothing has to listen on this port.
constexpr uint16_t kProbePort = 65535;
constexpr const char* kResolveService = "http";

// Reads to the end of the stream instead of asking for a size first, because files under /proc
// report a size of zero. An empty file gives empty text with ok true; a failed open gives ok
// false.
std::string readWholeFile(const char* path, bool* ok) {
  std::ifstream in(path);
  *ok = static_cast<bool>(in);
  std::ostringstream text;
  if (*ok) text << in.rdbuf();
  return text.str();
}

// Two hexadecimal digits per byte, in order.
bool parseHexBytes(const std::string& hex, uint8_t* out, size_t count) {
  // Sixteen bytes need exactly 32 digits; a field of another length is refused before anything is
  // written.
  if (hex.size() != count * 2) return false;
  for (size_t i = 0; i < count; ++i) {
    char* end = nullptr;
    const std::string pair = hex.substr(i * 2, 2);
    const unsigned long value = std::strtoul(pair.c_str(), &end, 16);
    // A stray character stops strtoul before the terminator. The bytes of earlier pairs are
    // already written by then, so a caller has to drop the output on false, as parseIPv6 does.
    if (end == nullptr || *end != '\0') return false;
    out[i] = static_cast<uint8_t>(value);
  }
  return true;
}

// An address of /proc/net/route: the 32-bit value as the kernel holds it
// (network order in memory), printed as a native number.
bool parseRouteIPv4(const std::string& hex, std::array<uint8_t, 16>* out) {
  if (hex.size() != 8) return false;
  char* end = nullptr;
  const unsigned long value = std::strtoul(hex.c_str(), &end, 16);
  if (end == nullptr || *end != '\0') return false;
  const uint32_t raw = static_cast<uint32_t>(value);
  out->fill(0);
  // Copying the number's memory, not shifting its value, gives back the network order: on a
  // little-endian device the text 04030201 becomes the bytes 1, 2, 3, 4. The other twelve bytes
  // stay zero.
  std::memcpy(out->data(), &raw, sizeof raw);
  return true;
}

std::string settingText(const char* key, const std::string& fallback) {
  const Json::Value value = bdhServerSetValue(key);
  return value.isString() ? value.asString() : fallback;
}

bool isAllZero(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

}  // namespace

std::vector<RouteEntry> ProcRouteSource::parseIPv4(const std::string& text) {
  // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
  std::vector<RouteEntry> routes;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);  // the column titles
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string iface, destination, gateway, flags;
    // Only the first four columns are needed. A line with fewer, such as a blank one, is skipped
    // and the lines after it are still read.
    if (!(fields >> iface >> destination >> gateway >> flags)) continue;
    const unsigned long flagValue = std::strtoul(flags.c_str(), nullptr, 16);
    // The flags are a bit set in hexadecimal: 0003 contains the gateway bit and is kept, 0001 does
    // not and is dropped.
    if ((flagValue & kRouteFlagGateway) == 0) continue;
    RouteEntry entry;
    entry.family = AF_INET;
    entry.interfaceName = iface;
    if (!parseRouteIPv4(destination, &entry.destination) ||
        !parseRouteIPv4(gateway, &entry.gateway)) {
      continue;
    }
    routes.push_back(entry);
  }
  return routes;
}

std::vector<RouteEntry> ProcRouteSource::parseIPv6(const std::string& text) {
  // destination, its prefix length, source, its prefix length, next hop,
  // metric, reference count, use count, flags, interface
  std::vector<RouteEntry> routes;
  std::istringstream lines(text);
  std::string line;
  // Unlike the IPv4 table this one has no title line, so the first line is already a route.
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string destination, destinationLength, source, sourceLength, nextHop, metric, refs, use,
        flags, iface;
    if (!(fields >> destination >> destinationLength >> source >> sourceLength >> nextHop >>
          metric >> refs >> use >> flags >> iface)) {
      continue;
    }
    const unsigned long flagValue = std::strtoul(flags.c_str(), nullptr, 16);
    if ((flagValue & kRouteFlagGateway) == 0) continue;
    RouteEntry entry;
    entry.family = AF_INET6;
    entry.interfaceName = iface;
    if (!parseHexBytes(destination, entry.destination.data(), 16) ||
        !parseHexBytes(nextHop, entry.gateway.data(), 16)) {
      continue;
    }
    routes.push_back(entry);
  }
  return routes;
}

bool ProcRouteSource::readGatewayRoutes(int family, std::vector<RouteEntry>* routes) {
  bool ok = false;
  const std::string text =
      readWholeFile(family == AF_INET6 ? "/proc/net/ipv6_route" : "/proc/net/route", &ok);
  // On failure the caller's vector stays as it was; on success its old contents are replaced.
  if (!ok) return false;
  *routes = family == AF_INET6 ? parseIPv6(text) : parseIPv4(text);
  return true;
}

IpStackOptions IpStackOptions::fromSettings() {
  IpStackOptions options;
  options.interfaceName = settingText(kBdhRouteInterfaceKey, options.interfaceName);
  options.uploadHost = settingText(kBdhUploadHostKey, std::string());
  options.probeIPv4 = settingText(kBdhProbeIPv4Key, std::string());
  options.probeIPv6 = settingText(kBdhProbeIPv6Key, std::string());
  const Json::Value fixed = bdhServerSetValue(kBdhIpStackKey);
  // Zero lies outside 1 to 3, so a setting that is not an integer leads to a real detection.
  options.fixedAnswer = fixed.isIntegral() ? fixed.asInt() : 0;
  return options;
}

IpStackDetector::IpStackDetector()
    : IpStackDetector(IpStackOptions::fromSettings(), std::make_shared<ProcRouteSource>()) {}

IpStackDetector::IpStackDetector(IpStackOptions options, std::shared_ptr<RouteSource> routes)
    : options_(std::move(options)), routes_(std::move(routes)) {}

IpStackDetector::~IpStackDetector() = default;

// The settings are read once, when the first call builds the instance; options chosen later do not
// reach it.
IpStackDetector& IpStackDetector::shared() {
  // Never destroyed: the worker thread may still detect while the process
  // exits.
  static IpStackDetector* instance = new IpStackDetector();
  return *instance;
}

int32_t IpStackDetector::getIPv4Gateway(in_addr* gateway) {
  std::vector<RouteEntry> routes;
  if (!routes_ || !routes_->readGatewayRoutes(AF_INET, &routes)) return -1;
  bool found = false;
  for (const RouteEntry& route : routes) {
    // An all-zero destination marks a default route. IPv4 uses the first 4 of the 16 bytes, so
    // only those are compared.
    if (route.family != AF_INET || !isAllZero(route.destination.data(), 4)) continue;
    if (route.interfaceName != options_.interfaceName) continue;
    // The last such route wins.
    if (gateway != nullptr) std::memcpy(gateway, route.gateway.data(), 4);
    found = true;
  }
  return found ? 0 : -1;
}

int32_t IpStackDetector::getIPv6Gateway(in6_addr* gateway) {
  std::vector<RouteEntry> routes;
  if (!routes_ || !routes_->readGatewayRoutes(AF_INET6, &routes)) return -1;
  // The first default route ends the search, and its interface is not compared, unlike in
  // getIPv4Gateway.
  for (const RouteEntry& route : routes) {
    if (route.family != AF_INET6 || !isAllZero(route.destination.data(), 16)) continue;
    if (gateway != nullptr) std::memcpy(gateway, route.gateway.data(), 16);
    return 0;
  }
  return -1;
}

bool IpStackDetector::canReach(int family, const sockaddr* address, socklen_t length) {
  const int fd = socket(family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) return false;
  int rc = 0;
  do {
    // A signal that interrupts the call says nothing about the route, so the connect is repeated.
    rc = connect(fd, address, length);
  } while (rc != 0 && errno == EINTR);
  close(fd);
  return rc == 0;
}

int32_t IpStackDetector::resolveFamilies(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* results = nullptr;
  // An empty name is refused before the lookup; there, as after a failed lookup, no list exists
  // that would have to be freed.
  if (host.empty() || getaddrinfo(host.c_str(), kResolveService, &hints, &results) != 0) return -1;
  int32_t families = 0;
  // The bits are joined with OR, so several addresses of one family count once: three IPv4
  // addresses and one IPv6 address give 1 | 2 = 3.
  for (addrinfo* entry = results; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET) families |= kIpStackIPv4;
    if (entry->ai_family == AF_INET6) families |= kIpStackIPv6;
  }
  freeaddrinfo(results);
  return families;
}

int32_t IpStackDetector::detect() {
  if (options_.fixedAnswer >= kIpStackIPv4 && options_.fixedAnswer <= kIpStackDual) {
    return options_.fixedAnswer;
  }
  in6_addr gateway6{};
  // Without a usable IPv6 gateway the answer is IPv4 and the IPv4 table is not read, so a device
  // with no route at all gets this answer too.
  if (getIPv6Gateway(&gateway6) != 0 || isAllZero(gateway6.s6_addr, 16)) return kIpStackIPv4;
  in_addr gateway4{};
  if (getIPv4Gateway(&gateway4) != 0 || gateway4.s_addr == htonl(INADDR_ANY) ||
      gateway4.s_addr == htonl(INADDR_BROADCAST)) {
    return kIpStackIPv6;
  }
  // Each probe adds its own type value, so the sum is itself a network type: 1 + 2 = 3 is dual,
  // and 0 means neither was reached. A probe address that inet_pton cannot parse, an empty one
  // included, counts as not reached.
  int32_t reach = 0;
  sockaddr_in probe4{};
  probe4.sin_family = AF_INET;
  probe4.sin_port = htons(kProbePort);
  if (inet_pton(AF_INET, options_.probeIPv4.c_str(), &probe4.sin_addr) == 1 &&
      canReach(AF_INET, reinterpret_cast<const sockaddr*>(&probe4), sizeof probe4)) {
    reach += kIpStackIPv4;
  }
  sockaddr_in6 probe6{};
  probe6.sin6_family = AF_INET6;
  probe6.sin6_port = htons(kProbePort);
  if (inet_pton(AF_INET6, options_.probeIPv6.c_str(), &probe6.sin6_addr) == 1 &&
      canReach(AF_INET6, reinterpret_cast<const sockaddr*>(&probe6), sizeof probe6)) {
    reach += kIpStackIPv6;
  }
  if (reach != kIpStackDual) return reach;
  const int32_t families = resolveFamilies(options_.uploadHost);
  // A failed lookup falls back to IPv4, and a lookup that finds neither family keeps the dual
  // answer. Otherwise the host decides: with IPv6 addresses only the answer is 2, although both
  // probes succeeded.
  const int32_t answer = families < 0 ? kIpStackIPv4 : families;
  return answer == 0 ? kIpStackDual : answer;
}

}  // namespace openbdh
