// WebChannel: messages of WebWire.h over a socket pair of kind
// SOCK_SEQPACKET, each message one datagram. A small body rides in the
// datagram; a large one (a page, pictures) in shared memory (memfd) whose
// descriptor the datagram carries, so that neither side writes more into
// the socket than its buffer holds at once; so do a message's pixels (its
// tiles'), each in shared memory of its own, written from where they were
// drawn and read into where they are shown. Sends never raise SIGPIPE: a
// peer that is gone is a broken channel.
//
// The receiver copies a shared body out (it never maps the peer's memory,
// which the peer could shrink under it) and holds the peer to a largest
// body and to the datagram's own form: any other descriptor, a truncated
// datagram or a body that is not a regular file's is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/web/wire/WebWire.h"

namespace plat::ui::webwire {

// The largest body sent inside its datagram.
inline constexpr size_t kLargestInlineBody = 16u << 10;
// The most pixel attachments of one message.
inline constexpr size_t kMostAttachments = kMostTiles;

struct Packet {
  Kind kind = Kind::Ready;
  std::string body;
  std::vector<std::vector<uint32_t>> pixels;
};

enum class Sent { Done, Later, Broken };
class Outgoing;
// Later: the socket's buffer is full (only without `wait`).
Sent send(int socket, const Outgoing& message, bool wait);

// A message made ready to send: its datagram and, for a large body, the
// shared memory that holds it (closed when the message goes).
class Outgoing {
 public:
  // False when shared memory could not be had for a large body or the
  // pixels (at most kMostAttachments), which are copied in now.
  static bool make(Kind kind, const std::string& body, Outgoing* out,
                   const std::vector<const std::vector<uint32_t>*>& pixels = {});
  Outgoing() = default;
  Outgoing(Outgoing&& other) noexcept;
  Outgoing& operator=(Outgoing&& other) noexcept;
  ~Outgoing();
  Outgoing(const Outgoing&) = delete;
  Outgoing& operator=(const Outgoing&) = delete;

 private:
  friend Sent send(int socket, const Outgoing& message, bool wait);
  std::string datagram_;
  // The descriptors the datagram carries: the body's memory, then each
  // attachment's.
  std::vector<int> memory_;
};

enum class Received { Got, Later, Closed, Broken };
// Later: nothing to read (only without `wait`); Closed: the peer is gone;
// Broken: a datagram that is no message, or a body and pixels larger than
// `largest` together.
Received receive(int socket, Packet* packet, size_t largest, bool wait);

}  // namespace plat::ui::webwire
