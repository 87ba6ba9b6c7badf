#include "platform/ui/web/wire/WebChannel.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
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
  uint32_t attached = 0;  // pixel attachments after the body's descriptor
};

// Shared memory holding `bytes`; -1 when it could not be had.
int sharedMemoryOf(const void* data, size_t bytes) {
  const int fd = ::memfd_create("tavolen-web", MFD_CLOEXEC);
  if (fd < 0) return -1;
  size_t done = 0;
  while (done < bytes) {
    const ssize_t n = ::write(fd, static_cast<const char*>(data) + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  return fd;
}

void closeAll(const std::vector<int>& fds) {
  for (int fd : fds) ::close(fd);
}

// The whole file `fd` holds, at most `largest` bytes, read without mapping
// it. False for what is not a regular file, is larger, or cannot be read.
// The size of a regular file, within `largest`; none for another file.
std::optional<size_t> sharedSize(int fd, size_t largest) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<uint64_t>(st.st_size) > largest) {
    return std::nullopt;
  }
  return static_cast<size_t>(st.st_size);
}

bool readAll(int fd, void* into, size_t bytes) {
  size_t done = 0;
  while (done < bytes) {
    const ssize_t n = ::pread(fd, static_cast<char*>(into) + done, bytes - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    // Shorter than it said: the peer cut its memory under the read.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace webchannel
}  // namespace

bool Outgoing::make(Kind kind, const std::string& body, Outgoing* out,
                    const std::vector<const std::vector<uint32_t>*>& pixels) {
  if (pixels.size() > kMostAttachments) return false;
  webchannel::Head head;
  head.kind = static_cast<uint32_t>(kind);
  head.attached = static_cast<uint32_t>(pixels.size());
  Outgoing made;
  if (body.size() <= kLargestInlineBody) {
    head.length = static_cast<uint32_t>(body.size());
  } else {
    head.carried = webchannel::kShared;
    const int fd = webchannel::sharedMemoryOf(body.data(), body.size());
    if (fd < 0) return false;
    made.memory_.push_back(fd);
  }
  for (const std::vector<uint32_t>* p : pixels) {
    const int fd = webchannel::sharedMemoryOf(p->data(), p->size() * sizeof(uint32_t));
    if (fd < 0) return false;
    made.memory_.push_back(fd);
  }
  made.datagram_.assign(reinterpret_cast<const char*>(&head), sizeof head);
  if (head.carried == webchannel::kInline) made.datagram_ += body;
  *out = std::move(made);
  return true;
}

Outgoing::Outgoing(Outgoing&& other) noexcept
    : datagram_(std::move(other.datagram_)), memory_(std::exchange(other.memory_, {})) {}

Outgoing& Outgoing::operator=(Outgoing&& other) noexcept {
  if (this != &other) {
    for (int fd : memory_) ::close(fd);
    datagram_ = std::move(other.datagram_);
    memory_ = std::exchange(other.memory_, {});
  }
  return *this;
}

Outgoing::~Outgoing() {
  for (int fd : memory_) ::close(fd);
}

Sent send(int socket, const Outgoing& message, bool wait) {
  if (message.datagram_.empty()) return Sent::Broken;
  iovec part{const_cast<char*>(message.datagram_.data()), message.datagram_.size()};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE((kMostAttachments + 1) * sizeof(int))] = {};
  if (!message.memory_.empty()) {
    const size_t bytes = message.memory_.size() * sizeof(int);
    header.msg_control = control;
    header.msg_controllen = CMSG_SPACE(bytes);
    cmsghdr* c = CMSG_FIRSTHDR(&header);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(bytes);
    std::memcpy(CMSG_DATA(c), message.memory_.data(), bytes);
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
  // Room for every descriptor a message may carry, and a few more: all
  // that come are closed once read.
  alignas(cmsghdr) char control[CMSG_SPACE((kMostAttachments + 4) * sizeof(int))] = {};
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
  const size_t bodyFds = head.carried == webchannel::kShared ? 1 : 0;
  bool whole = head.magic == webchannel::kMagic && (isRequest(kind) || isAnswer(kind)) &&
               head.carried <= webchannel::kShared && head.attached <= kMostAttachments &&
               fds.size() == bodyFds + head.attached;
  size_t left = largest;
  if (whole && head.carried == webchannel::kInline) {
    whole = head.length == rest && rest <= left;
    if (whole) packet->body.assign(buffer.data() + sizeof head, rest);
  } else if (whole) {
    const std::optional<size_t> size = webchannel::sharedSize(fds[0], left);
    whole = rest == 0 && size;
    if (whole) {
      packet->body.resize(*size);
      whole = webchannel::readAll(fds[0], packet->body.data(), *size);
    }
  }
  if (whole) left -= packet->body.size();
  packet->pixels.clear();
  for (size_t i = bodyFds; whole && i < fds.size(); ++i) {
    const std::optional<size_t> size = webchannel::sharedSize(fds[i], left);
    whole = size && *size % sizeof(uint32_t) == 0;
    if (!whole) break;
    left -= *size;
    std::vector<uint32_t> pixels(*size / sizeof(uint32_t));
    whole = webchannel::readAll(fds[i], pixels.data(), *size);
    packet->pixels.push_back(std::move(pixels));
  }
  webchannel::closeAll(fds);
  if (!whole) return Received::Broken;
  packet->kind = kind;
  return Received::Got;
}

}  // namespace plat::ui::webwire
