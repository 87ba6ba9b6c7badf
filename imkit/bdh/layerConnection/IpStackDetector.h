// IpStackDetector: tells the transfer connections whether the device is on
// an IPv4, an IPv6 or a dual network, so that an IPv6-only network is
// dialled through the NAT64 prefix. It reads the default routes (from a
// route source: the kernel's tables by default), probes two addresses with
// UDP connects and resolves the upload service's host name. One shared
// instance serves every connection; the interface name, host name, probe
// addresses and a fixed answer are settings of the server set. Runs
// synchronously on the engine's worker thread.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace openbdh {

// Network types.
inline constexpr int32_t kIpStackNone = 0;
inline constexpr int32_t kIpStackIPv4 = 1;
inline constexpr int32_t kIpStackIPv6 = 2;
inline constexpr int32_t kIpStackDual = 3;

// One route of a routing table that has a gateway.
struct RouteEntry {
  int family = AF_INET;
  // 4 or 16 bytes used, in network order.
  std::array<uint8_t, 16> destination{};
  std::array<uint8_t, 16> gateway{};
  std::string interfaceName;
};

// Where the routes come from.
class RouteSource {
 public:
  virtual ~RouteSource() = default;
  // The gateway routes of `family`; false when the table cannot be read.
  virtual bool readGatewayRoutes(int family, std::vector<RouteEntry>* routes) = 0;
};

// The kernel's tables as /proc/net/route and /proc/net/ipv6_route show
// them (routes with the gateway flag only).
class ProcRouteSource final : public RouteSource {
 public:
  bool readGatewayRoutes(int family, std::vector<RouteEntry>* routes) override;
  // The parsers, for the two files' texts.
  static std::vector<RouteEntry> parseIPv4(const std::string& text);
  static std::vector<RouteEntry> parseIPv6(const std::string& text);
};

struct IpStackOptions {
  std::string interfaceName = "en0";
  std::string uploadHost;
  std::string probeIPv4;
  std::string probeIPv6;
  // 1 to 3 is the answer of every detect; anything else detects.
  int32_t fixedAnswer = 0;

  // From the current server set's settings.
  static IpStackOptions fromSettings();
};

class IpStackDetector {
 public:
  // The kernel's routes and the server set's settings.
  IpStackDetector();
  IpStackDetector(IpStackOptions options, std::shared_ptr<RouteSource> routes);
  virtual ~IpStackDetector();
  IpStackDetector(const IpStackDetector&) = delete;
  IpStackDetector& operator=(const IpStackDetector&) = delete;

  static IpStackDetector& shared();

  // The gateway of the last IPv4 default route on the configured
  // interface; 0 or -1 (none, or the table cannot be read).
  int32_t getIPv4Gateway(in_addr* gateway);
  // The gateway of the first IPv6 default route; 0 or -1.
  int32_t getIPv6Gateway(in6_addr* gateway);
  // A UDP socket of `family` connects to `address` (no datagram is sent).
  virtual bool canReach(int family, const sockaddr* address, socklen_t length);
  // The families the host name resolves to (1 IPv4, 2 IPv6, as bits), or
  // -1 when it does not resolve.
  virtual int32_t resolveFamilies(const std::string& host);
  // 0 none, 1 IPv4 only, 2 IPv6 only, 3 both.
  int32_t detect();

  const IpStackOptions& options() const { return options_; }

 private:
  IpStackOptions options_;
  std::shared_ptr<RouteSource> routes_;
};

}  // namespace openbdh
