// WebChannel: messages of WebWire.h over a socket pair of kind
// SOCK_SEQPACKET, each message one datagram. A small body rides in the
// datagram; a large one (a page, pictures, tiles) in shared memory
// (memfd) whose descriptor the datagram carries, so that neither side
// writes more into the socket than its buffer holds at once. Sends never
// raise SIGPIPE: a peer that is gone is a broken channel.
//
// The receiver copies a shared body out (it never maps the peer's memory,
// which the peer could shrink under it) and holds the peer to a largest
// body and to the datagram's own form: any other descriptor, a truncated
// datagram or a body that is not a regular file's is refused.
#pragma once

#include <cstddef>
#include <string>

#include "platform/ui/web/wire/WebWire.h"

namespace plat::ui::webwire {

// The largest body sent inside its datagram.
inline constexpr size_t kLargestInlineBody = 16u << 10;

struct Packet {
  Kind kind = Kind::Ready;
  std::string body;
};

enum class Sent { Done, Later, Broken };
class Outgoing;
// Later: the socket's buffer is full (only without `wait`).
Sent send(int socket, const Outgoing& message, bool wait);

// A message made ready to send: its datagram and, for a large body, the
// shared memory that holds it (closed when the message goes).
class Outgoing {
 public:
  // False when shared memory could not be had for a large body.
  static bool make(Kind kind, const std::string& body, Outgoing* out);
  Outgoing() = default;
  Outgoing(Outgoing&& other) noexcept;
  Outgoing& operator=(Outgoing&& other) noexcept;
  ~Outgoing();
  Outgoing(const Outgoing&) = delete;
  Outgoing& operator=(const Outgoing&) = delete;

 private:
  friend Sent send(int socket, const Outgoing& message, bool wait);
  std::string datagram_;
  int memory_ = -1;
};

enum class Received { Got, Later, Closed, Broken };
// Later: nothing to read (only without `wait`); Closed: the peer is gone;
// Broken: a datagram that is no message, or a body larger than `largest`.
Received receive(int socket, Packet* packet, size_t largest, bool wait);

}  // namespace plat::ui::webwire
