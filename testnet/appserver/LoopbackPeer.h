// LoopbackPeer: whose program holds the other end of a loopback TCP
// connection, as the kernel's table of sockets tells (/proc/net/tcp): the
// user of the socket bound to 127.0.0.1 at the client's port and connected
// to the server's. A server of the local test network tells its own
// user's programs from other users' of the machine that way, as a Unix
// socket's peer credentials would. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace testnet {

// In a table of the kernel's IPv4 TCP sockets (its text as the kernel
// writes it: a heading, then one line a socket), the user of the socket
// whose own address is 127.x.x.x:`localPort` and whose peer's is
// 127.x.x.x:`remotePort`; none when no line is that socket's.
std::optional<uint32_t> loopbackSocketOwner(std::string_view table, uint16_t localPort, uint16_t remotePort);

// Whether the client of a connection to this server's `serverPort`, from
// `clientPort`, runs as this process's user (none found: it does not).
bool loopbackPeerIsThisUser(uint16_t clientPort, uint16_t serverPort);

}  // namespace testnet
