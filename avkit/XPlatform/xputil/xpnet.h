// Socket and name-resolution functions of the AV network layer: the one
// place where its socket classes reach the operating system's sockets and
// resolver. Descriptors are plain ints (-1: none); IPv4 addresses are
// numbers in network byte order, ports in host byte order. On an IPv6-only
// network (stack kind 2) sockets are IPv6 and dotted IPv4 texts are reached
// through the NAT64 prefix "64:ff9b::". Diagnostics go to the xp log in
// module "xpnet".
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xpstring.h"

// IP stack kinds.
enum : int {
  XPNET_STACK_NONE = 0,
  XPNET_STACK_IPV4 = 1,
  XPNET_STACK_IPV6 = 2,
  XPNET_STACK_DUAL = 3,
};

inline constexpr int kXPNetMaxAddrs = 10;

// The addresses of one name, in the resolver's order.
struct tagXPNetAddrList {
  uint32_t count = 0;
  uint32_t addrs[kXPNetMaxAddrs] = {};
};

// A non-blocking TCP or UDP socket of the current stack's family (UDP with
// SO_BROADCAST; with reuse, SO_REUSEADDR and SO_REUSEPORT); -1 on failure.
int xpsocket_create(bool isTcp, bool reuse);
bool xpsocket_isvalid(int fd);
bool xpsocket_close(int fd);
// Starts a non-blocking connect; true when it succeeded or is in progress.
bool xpsocket_connect(int fd, const char* host, uint16_t port);
// On an IPv6 socket only ip 0 (the any-address) can be bound.
bool xpsocket_bind(int fd, uint32_t ip, uint16_t port);
bool xpsocket_isipv4(int fd);

// One send or receive; 0 for an invalid descriptor, a null pointer or a
// zero length, else the system's answer. Sends never raise SIGPIPE.
int xpsocket_send(int fd, const void* data, int len);
int xpsocket_recv(int fd, void* buffer, int size);
// Datagrams to dotted text or an IPv4 number, and from the sender's IPv4
// address (on an IPv6 socket the last four bytes of its address). 0 also
// for a zero port or address; -1 for a text that is no address.
int xpsocket_sendto(int fd, const void* data, int len, const char* hostText, uint16_t port);
int xpsocket_sendtoip(int fd, const void* data, int len, uint32_t ip, uint16_t port);
int xpsocket_recvfrom(int fd, void* buffer, int size, uint32_t* outIp, uint16_t* outPort);
// Bytes waiting to be read; 0 for an invalid descriptor.
int xpsocket_recvablelen(int fd);

bool xpsocket_getsockname(int fd, uint32_t* outIp, uint16_t* outPort);
bool xpsocket_getpeername(int fd, uint32_t* outIp, uint16_t* outPort);
bool xpsocket_setsendbufsize(int fd, int size);
bool xpsocket_setrecvbufsize(int fd, int size);
bool xpsocket_getsendbufsize(int fd, int* outSize);
bool xpsocket_getrecvbufsize(int fd, int* outSize);
bool xpsocket_setnodelay(int fd, bool on);

// The names the room layer calls them by.
inline bool xp_getsockname(int fd, uint32_t* outIp, uint16_t* outPort) {
  return xpsocket_getsockname(fd, outIp, outPort);
}
inline bool xp_set_rcvbuf(int fd, int size) { return xpsocket_setrecvbufsize(fd, size); }
inline bool xp_get_rcvbuf(int fd, int* outSize) { return xpsocket_getrecvbufsize(fd, outSize); }

// inet_addr; 0xFFFFFFFF for null.
uint32_t xp_inet_addr(const char* text);
xp::strutf8 xp_inet_ntoa(uint32_t ip);

// The first IPv4 address of a name (0 when none); *outLookedUp is set.
uint32_t xpnet_gethostbyname(const char* name, bool* outLookedUp);
// Up to ten IPv4 addresses of a name. A dotted address is used as it is
// (*outLookedUp false); anything else asks the resolver (*outLookedUp true).
bool xpnet_resolve(const char* name, tagXPNetAddrList* outList, bool* outLookedUp);
// The device's current IPv4 address, 0 when none.
uint32_t xpnet_getlocalip();
// The room layer's name for it.
inline uint32_t xp_get_first_ip() { return xpnet_getlocalip(); }
// Worked out afresh on each call (see xpnetstack.h).
int xpnet_getstacktype();
