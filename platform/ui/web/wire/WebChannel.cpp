#include "platform/ui/web/wire/WebChannel.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace plat::ui::webwire {
namespace {
namespace webchannel {

// "TWP1": the first word of every datagram.
constexpr uint32_t kMagic = 0x31505754;
enum Carried : uint32_t { kInline = 0, kShared = 1 };

struct Head {
  uint32_t magic = kMagic;
  uint32_t kind = 0;
  uint32_t carried = kInline;
  uint32_t length = 0;  // of an inline body
};

void closeAll(const std::vector<int>& fds) {
  for (int fd : fds) ::close(fd);
}

// The whole file `fd` holds, at most `largest` bytes, read without mapping
// it. False for what is not a regular file, is larger, or cannot be read.
bool readShared(int fd, size_t largest, std::string* out) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<uint64_t>(st.st_size) > largest) {
    return false;
  }
  out->resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < out->size()) {
    const ssize_t n = ::pread(fd, out->data() + done, out->size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    // Shorter than it said: the peer cut its memory under the read.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace webchannel
}  // namespace

bool Outgoing::make(Kind kind, const std::string& body, Outgoing* out) {
  webchannel::Head head;
  head.kind = static_cast<uint32_t>(kind);
  Outgoing made;
  if (body.size() <= kLargestInlineBody) {
    head.length = static_cast<uint32_t>(body.size());
    made.datagram_.assign(reinterpret_cast<const char*>(&head), sizeof head);
    made.datagram_ += body;
  } else {
    head.carried = webchannel::kShared;
    made.memory_ = ::memfd_create("tavolen-web", MFD_CLOEXEC);
    if (made.memory_ < 0) return false;
    size_t done = 0;
    while (done < body.size()) {
      const ssize_t n = ::write(made.memory_, body.data() + done, body.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    made.datagram_.assign(reinterpret_cast<const char*>(&head), sizeof head);
  }
  *out = std::move(made);
  return true;
}

Outgoing::Outgoing(Outgoing&& other) noexcept
    : datagram_(std::move(other.datagram_)), memory_(std::exchange(other.memory_, -1)) {}

Outgoing& Outgoing::operator=(Outgoing&& other) noexcept {
  if (this != &other) {
    if (memory_ >= 0) ::close(memory_);
    datagram_ = std::move(other.datagram_);
    memory_ = std::exchange(other.memory_, -1);
  }
  return *this;
}

Outgoing::~Outgoing() {
  if (memory_ >= 0) ::close(memory_);
}

Sent send(int socket, const Outgoing& message, bool wait) {
  if (message.datagram_.empty()) return Sent::Broken;
  iovec part{const_cast<char*>(message.datagram_.data()), message.datagram_.size()};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (message.memory_ >= 0) {
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&header);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &message.memory_, sizeof(int));
  }
  const int flags = MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT);
  for (;;) {
    const ssize_t n = ::sendmsg(socket, &header, flags);
    if (n == static_cast<ssize_t>(message.datagram_.size())) return Sent::Done;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !wait) return Sent::Later;
    return Sent::Broken;
  }
}

Received receive(int socket, Packet* packet, size_t largest, bool wait) {
  using webchannel::Head;
  // A datagram is its head and at most the largest inline body; one byte
  // more tells a longer one apart (refused).
  std::vector<char> buffer(sizeof(Head) + kLargestInlineBody + 1);
  iovec part{buffer.data(), buffer.size()};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  // Room for a few descriptors: all that come are closed unless the
  // message is one shared body with exactly one.
  alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
  header.msg_control = control;
  header.msg_controllen = sizeof control;
  ssize_t n = 0;
  for (;;) {
    n = ::recvmsg(socket, &header, MSG_CMSG_CLOEXEC | (wait ? 0 : MSG_DONTWAIT));
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  if (n < 0) {
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && !wait) return Received::Later;
    return errno == ECONNRESET ? Received::Closed : Received::Broken;
  }
  std::vector<int> fds;
  for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; ++i) {
      int fd = -1;
      std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
      fds.push_back(fd);
    }
  }
  if (n == 0 && fds.empty()) return Received::Closed;
  const bool cut = (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0;
  Head head;
  if (cut || static_cast<size_t>(n) < sizeof head) {
    webchannel::closeAll(fds);
    return Received::Broken;
  }
  std::memcpy(&head, buffer.data(), sizeof head);
  const size_t rest = static_cast<size_t>(n) - sizeof head;
  const Kind kind = static_cast<Kind>(head.kind);
  bool whole = head.magic == webchannel::kMagic && (isRequest(kind) || isAnswer(kind));
  if (whole && head.carried == webchannel::kInline) {
    whole = fds.empty() && head.length == rest && rest <= largest;
    if (whole) packet->body.assign(buffer.data() + sizeof head, rest);
  } else if (whole && head.carried == webchannel::kShared) {
    whole = fds.size() == 1 && rest == 0 && webchannel::readShared(fds[0], largest, &packet->body);
  } else {
    whole = false;
  }
  webchannel::closeAll(fds);
  if (!whole) return Received::Broken;
  packet->kind = kind;
  return Received::Got;
}

}  // namespace plat::ui::webwire
