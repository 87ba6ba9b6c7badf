// WebChannel: messages of WebWire.h over a socket pair of kind
// SOCK_SEQPACKET, each message one datagram. A small body rides in the
// datagram; a large one (a page, pictures) in shared memory (memfd) whose
// descriptor the datagram carries, so that neither side writes more into
// the socket than its buffer holds at once. A message's pixels (its
// tiles') are each in shared memory of their own (SharedPixels), drawn in
// place by the page process and sealed before they go: the receiver maps
// them read-only and reads them where they lie. Sends never raise SIGPIPE:
// a peer that is gone is a broken channel.
//
// The receiver holds the peer to a largest message and to the datagram's
// own form: any other descriptor, a truncated datagram or a body that is
// not a regular file's is refused. A shared body is copied out, never
// mapped. Shared pixels are mapped only once the peer's memory is sealed
// against shrinking, growing and writing (checked before it is mapped): a
// peer can neither cut it under the mapping (which would fault the
// reader) nor change what was read; unsealed memory is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
  // Each read-only mapping of the peer's sealed memory.
  std::vector<Pixels> pixels;
};

// Pixels in shared memory of their own (a memfd that allows seals), mapped
// for writing to be drawn into, then sealed and sent.
class SharedPixels : public std::enable_shared_from_this<SharedPixels> {
 public:
  // Memory for `count` pixels (at least one): a piece readied ahead
  // (readyPixels) when one is large enough, else new, its pages had at
  // once. Null when shared memory cannot be had.
  static std::shared_ptr<SharedPixels> make(size_t count);
  ~SharedPixels();
  SharedPixels(const SharedPixels&) = delete;
  SharedPixels& operator=(const SharedPixels&) = delete;

  // Where to draw them, until sealed (then null).
  uint32_t* data() const { return mapped_; }
  size_t count() const { return count_; }
  // The pixels as this process reads them, until sealed (a session's
  // answers read in the same process).
  Pixels view();
  // Made ready to send: unmapped, cut to its count, sealed against
  // shrinking, growing, writing and further seals. False when it could not
  // be (then it must not be sent).
  bool seal();
  int descriptor() const { return fd_; }

 private:
  SharedPixels() = default;
  int fd_ = -1;
  uint32_t* mapped_ = nullptr;
  size_t count_ = 0;
  size_t mappedBytes_ = 0;
  bool sealed_ = false;
};

// The pixels of each as this process reads them, until they are sealed.
std::vector<Pixels> viewsOf(const std::vector<std::shared_ptr<SharedPixels>>& pixels);

// Readies `pieces` pieces of shared memory of `count` pixels each, their
// pages had and mapped, for make() to hand out: a page process readies
// those of its first pictures before a page comes. False when shared
// memory could not be had.
bool readyPixels(size_t pieces, size_t count);

enum class Sent { Done, Later, Broken };
class Outgoing;
// Later: the socket's buffer is full (only without `wait`).
Sent send(int socket, const Outgoing& message, bool wait);

// A message made ready to send: its datagram and, for a large body, the
// shared memory that holds it (closed when the message goes).
class Outgoing {
 public:
  // False when shared memory could not be had for a large body, or the
  // pixels (at most kMostAttachments) could not be sealed: they are sealed
  // now and held until the message goes.
  static bool make(Kind kind, const std::string& body, Outgoing* out,
                   const std::vector<std::shared_ptr<SharedPixels>>& pixels = {});
  Outgoing() = default;
  Outgoing(Outgoing&& other) noexcept;
  Outgoing& operator=(Outgoing&& other) noexcept;
  ~Outgoing();
  Outgoing(const Outgoing&) = delete;
  Outgoing& operator=(const Outgoing&) = delete;

 private:
  friend Sent send(int socket, const Outgoing& message, bool wait);
  std::string datagram_;
  // The descriptors the datagram carries: the body's memory (its own),
  // then each attachment's (the pixels', held).
  std::vector<int> memory_;
  std::vector<std::shared_ptr<SharedPixels>> pixels_;
};

enum class Received { Got, Later, Closed, Broken };
// Later: nothing to read (only without `wait`); Closed: the peer is gone;
// Broken: a datagram that is no message, a body and pixels larger than
// `largest` together, or pixels in memory the peer did not seal.
Received receive(int socket, Packet* packet, size_t largest, bool wait);

}  // namespace plat::ui::webwire
