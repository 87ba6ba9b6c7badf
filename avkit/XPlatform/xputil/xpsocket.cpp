#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "avkit/XPlatform/xputil/xplog.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpnetstack.h"

namespace xpsocket_detail {

constexpr const char* kModule = "xpnet";
constexpr const char* kNat64Prefix = "64:ff9b::";
// Dotted IPv4 text is at most this long; anything longer is a name or an
// IPv6 literal.
constexpr size_t kMaxDottedLength = 15;

// The socket's own family, or -1.
int family(int fd) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return -1;
  return addr.ss_family;
}

bool setFlag(int fd, int level, int option, bool on) {
  const int value = on ? 1 : 0;
  return setsockopt(fd, level, option, &value, sizeof value) == 0;
}

// An IPv6 target for `host`: dotted IPv4 text through the NAT64 prefix,
// anything longer as an IPv6 literal. A text with a colon is never dotted
// IPv4, so a short IPv6 literal ("::1") is taken as one too.
bool ipv6Target(const char* host, uint16_t port, sockaddr_in6* out) {
  memset(out, 0, sizeof *out);
  out->sin6_family = AF_INET6;
  out->sin6_port = htons(port);
  const bool dotted = strlen(host) <= kMaxDottedLength && !strchr(host, ':');
  const std::string text = dotted ? std::string(kNat64Prefix) + host : std::string(host);
  return inet_pton(AF_INET6, text.c_str(), &out->sin6_addr) == 1;
}

sockaddr_in ipv4Target(uint32_t ip, uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = ip;
  addr.sin_port = htons(port);
  return addr;
}

int sendTo(int fd, const void* data, int len, const sockaddr* addr, socklen_t addrLen) {
  return static_cast<int>(xpnet_syscalls().sendto(fd, data, static_cast<size_t>(len), MSG_NOSIGNAL,
                                                  addr, addrLen));
}

// The IPv4 address of a socket address (the last four bytes of an IPv6 one).
bool ipv4Of(const sockaddr_storage& addr, uint32_t* outIp, uint16_t* outPort) {
  uint32_t ip = 0;
  uint16_t port = 0;
  if (addr.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
    ip = a.sin_addr.s_addr;
    port = ntohs(a.sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
    memcpy(&ip, a.sin6_addr.s6_addr + 12, 4);
    port = ntohs(a.sin6_port);
  } else {
    return false;
  }
  if (outIp) *outIp = ip;
  if (outPort) *outPort = port;
  return true;
}

template <typename F>
bool nameOf(int fd, uint32_t* outIp, uint16_t* outPort, F query) {
  if (fd < 0) return false;
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (query(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return false;
  return ipv4Of(addr, outIp, outPort);
}

bool setInt(int fd, int option, int value) {
  return fd >= 0 && setsockopt(fd, SOL_SOCKET, option, &value, sizeof value) == 0;
}

bool getInt(int fd, int option, int* out) {
  if (fd < 0 || !out) return false;
  socklen_t len = sizeof *out;
  return getsockopt(fd, SOL_SOCKET, option, out, &len) == 0;
}

}  // namespace xpsocket_detail

int xpsocket_create(bool isTcp, bool reuse) {
  namespace d = xpsocket_detail;
  const bool ipv6 = xpnet_getstacktype() == XPNET_STACK_IPV6;
  xplog_print(XPLOG_NOTICE, d::kModule, __LINE__, "xpsocket_create istcp:%d isipv6:%d",
              isTcp ? 1 : 0, ipv6 ? 1 : 0);
  const int family = ipv6 ? AF_INET6 : AF_INET;
  const int fd = isTcp ? socket(family, SOCK_STREAM, IPPROTO_TCP) : socket(family, SOCK_DGRAM, 0);
  if (fd < 0) return -1;
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  // Sends pass MSG_NOSIGNAL instead of a per-socket no-SIGPIPE option.
  if (reuse) {
    d::setFlag(fd, SOL_SOCKET, SO_REUSEADDR, true);
    d::setFlag(fd, SOL_SOCKET, SO_REUSEPORT, true);
  }
  if (!isTcp) d::setFlag(fd, SOL_SOCKET, SO_BROADCAST, true);
  return fd;
}

bool xpsocket_isvalid(int fd) { return fd != -1; }

bool xpsocket_close(int fd) { return fd >= 0 && close(fd) == 0; }

bool xpsocket_isipv4(int fd) {
  const int family = xpsocket_detail::family(fd);
  if (family < 0)
    xplog_print(XPLOG_NOTICE, xpsocket_detail::kModule, __LINE__,
                "xpsocket_isipv4 getsockname error ");
  return family == AF_INET;
}

bool xpsocket_connect(int fd, const char* host, uint16_t port) {
  namespace d = xpsocket_detail;
  if (fd < 0 || !host) return false;
  int rc;
  if (d::family(fd) == AF_INET6) {
    sockaddr_in6 addr;
    if (!d::ipv6Target(host, port, &addr)) {
      xplog_print(XPLOG_ERROR, d::kModule, __LINE__, "xpsocket_connect no ipv6 address[%s]", host);
      return false;
    }
    rc = xpnet_syscalls().connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } else {
    bool lookedUp = false;
    const uint32_t ip = xpnet_gethostbyname(host, &lookedUp);
    if (ip == 0) {
      xplog_print(XPLOG_ERROR, d::kModule, __LINE__, "xpsocket_connect dns[%s] fail", host);
      return false;
    }
    const xp::strutf8 dotted = xp_inet_ntoa(ip);
    if (strcmp(dotted.c_str(), host) != 0)
      xplog_print(XPLOG_NOTICE, d::kModule, __LINE__, "xpsocket_connect dns[%s->%s] ", host,
                  dotted.c_str());
    const sockaddr_in addr = d::ipv4Target(ip, port);
    rc = xpnet_syscalls().connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  }
  return rc == 0 || errno == EINPROGRESS;
}

bool xpsocket_bind(int fd, uint32_t ip, uint16_t port) {
  namespace d = xpsocket_detail;
  if (fd < 0) return false;
  if (d::family(fd) != AF_INET6) {
    const sockaddr_in addr = d::ipv4Target(ip, port);
    return bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  }
  const xp::strutf8 dotted = xp_inet_ntoa(ip);
  bool ok = false;
  if (ip == 0) {
    sockaddr_in6 addr{};
    addr.sin6_family = AF_INET6;
    addr.sin6_addr = in6addr_any;
    addr.sin6_port = htons(port);
    ok = bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  }
  xplog_print(XPLOG_NOTICE, d::kModule, __LINE__,
              ok ? "xpsocket_bind success! ip:%d port:%d ipstr:%s"
                 : "xpsocket_bind faild! ip:%d port:%d ipstr:%s",
              static_cast<int>(ip), static_cast<int>(port), dotted.c_str());
  return ok;
}

int xpsocket_send(int fd, const void* data, int len) {
  if (fd < 0 || !data || len <= 0) return 0;
  return static_cast<int>(send(fd, data, static_cast<size_t>(len), MSG_NOSIGNAL));
}

int xpsocket_recv(int fd, void* buffer, int size) {
  if (fd < 0 || !buffer || size <= 0) return 0;
  return static_cast<int>(recv(fd, buffer, static_cast<size_t>(size), 0));
}

int xpsocket_sendto(int fd, const void* data, int len, const char* hostText, uint16_t port) {
  namespace d = xpsocket_detail;
  if (fd < 0 || !data || len <= 0 || !hostText || !*hostText || port == 0) return 0;
  if (d::family(fd) == AF_INET6) {
    sockaddr_in6 addr;
    if (!d::ipv6Target(hostText, port, &addr)) return -1;
    return d::sendTo(fd, data, len, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  }
  if (strlen(hostText) > d::kMaxDottedLength) return -1;
  // Strict parsing: a mistyped text must not turn into the broadcast
  // address, which these sockets may send to.
  in_addr parsed{};
  if (inet_pton(AF_INET, hostText, &parsed) != 1) return -1;
  if (parsed.s_addr == 0) return 0;
  const sockaddr_in addr = d::ipv4Target(parsed.s_addr, port);
  return d::sendTo(fd, data, len, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
}

int xpsocket_sendtoip(int fd, const void* data, int len, uint32_t ip, uint16_t port) {
  namespace d = xpsocket_detail;
  if (fd < 0 || !data || len <= 0 || ip == 0 || port == 0) return 0;
  if (d::family(fd) == AF_INET6) {
    sockaddr_in6 addr;
    if (!d::ipv6Target(xp_inet_ntoa(ip).c_str(), port, &addr)) return -1;
    return d::sendTo(fd, data, len, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  }
  const sockaddr_in addr = d::ipv4Target(ip, port);
  return d::sendTo(fd, data, len, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
}

int xpsocket_recvfrom(int fd, void* buffer, int size, uint32_t* outIp, uint16_t* outPort) {
  if (fd < 0 || !buffer || size <= 0 || !outIp || !outPort) return 0;
  sockaddr_storage from{};
  socklen_t len = sizeof from;
  const ssize_t n = xpnet_syscalls().recvfrom(fd, buffer, static_cast<size_t>(size), 0,
                                              reinterpret_cast<sockaddr*>(&from), &len);
  if (n >= 0) xpsocket_detail::ipv4Of(from, outIp, outPort);
  return static_cast<int>(n);
}

int xpsocket_recvablelen(int fd) {
  if (fd < 0) return 0;
  int waiting = 0;
  return ioctl(fd, FIONREAD, &waiting) == 0 ? waiting : 0;
}

bool xpsocket_getsockname(int fd, uint32_t* outIp, uint16_t* outPort) {
  return xpsocket_detail::nameOf(fd, outIp, outPort, ::getsockname);
}

bool xpsocket_getpeername(int fd, uint32_t* outIp, uint16_t* outPort) {
  return xpsocket_detail::nameOf(fd, outIp, outPort, ::getpeername);
}

bool xpsocket_setsendbufsize(int fd, int size) { return xpsocket_detail::setInt(fd, SO_SNDBUF, size); }
bool xpsocket_setrecvbufsize(int fd, int size) { return xpsocket_detail::setInt(fd, SO_RCVBUF, size); }
bool xpsocket_getsendbufsize(int fd, int* outSize) {
  return xpsocket_detail::getInt(fd, SO_SNDBUF, outSize);
}
bool xpsocket_getrecvbufsize(int fd, int* outSize) {
  return xpsocket_detail::getInt(fd, SO_RCVBUF, outSize);
}

bool xpsocket_setnodelay(int fd, bool on) {
  return fd >= 0 && xpsocket_detail::setFlag(fd, IPPROTO_TCP, TCP_NODELAY, on);
}
