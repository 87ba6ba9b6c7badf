#include "platform/ui/web/wire/WebChannel.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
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

// The seals a receiver asks of shared pixels before it maps them.
constexpr int kSealed = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

// Shared memory of `bytes` that allows seals, mapped for writing with its
// pages had now (in one call rather than a fault a page as it is drawn).
struct Piece {
  int fd = -1;
  void* mapped = nullptr;
  size_t bytes = 0;
};

std::optional<Piece> newPiece(size_t bytes) {
  Piece piece;
  piece.fd = ::memfd_create("tavolen-web-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (piece.fd < 0) return std::nullopt;
  piece.bytes = bytes;
  if (::ftruncate(piece.fd, static_cast<off_t>(bytes)) == 0) {
    piece.mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, piece.fd, 0);
    if (piece.mapped != MAP_FAILED) return piece;
  }
  ::close(piece.fd);
  return std::nullopt;
}

// The pieces readied ahead (readyPixels), taken by make().
std::mutex& readyMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<Piece>& readyPieces() {
  static std::vector<Piece> pieces;
  return pieces;
}

void closeAll(const std::vector<int>& fds) {
  for (int fd : fds) ::close(fd);
}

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

// The pixels of `fd`, mapped read-only: none unless the sender sealed the
// memory against shrinking, growing and writing, which is checked before
// its size is read and it is mapped (then neither can change under the
// mapping), and unless it is a regular file of whole pixels, `largest`
// bytes at most.
std::optional<Pixels> sealedPixels(int fd, size_t largest) {
  const int seals = ::fcntl(fd, F_GET_SEALS);
  if (seals < 0 || (seals & kSealed) != kSealed) return std::nullopt;
  const std::optional<size_t> bytes = sharedSize(fd, largest);
  if (!bytes || *bytes % sizeof(uint32_t) != 0) return std::nullopt;
  Pixels out;
  out.count = *bytes / sizeof(uint32_t);
  if (*bytes == 0) return out;
  // Private: the receiver's own view of memory that can no longer change.
  void* mapped = ::mmap(nullptr, *bytes, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (mapped == MAP_FAILED) return std::nullopt;
  out.data = std::shared_ptr<const uint32_t>(
      static_cast<const uint32_t*>(mapped), [length = *bytes](const uint32_t* p) { ::munmap(const_cast<uint32_t*>(p), length); });
  return out;
}

}  // namespace webchannel
}  // namespace

std::shared_ptr<SharedPixels> SharedPixels::make(size_t count) {
  if (count == 0 || count > std::numeric_limits<size_t>::max() / sizeof(uint32_t)) return nullptr;
  const size_t bytes = count * sizeof(uint32_t);
  std::optional<webchannel::Piece> piece;
  {
    std::lock_guard<std::mutex> lock(webchannel::readyMutex());
    auto& ready = webchannel::readyPieces();
    for (auto it = ready.begin(); it != ready.end(); ++it) {
      if (it->bytes >= bytes) {
        piece = *it;
        ready.erase(it);
        break;
      }
    }
  }
  if (!piece) piece = webchannel::newPiece(bytes);
  if (!piece) return nullptr;
  std::shared_ptr<SharedPixels> made(new SharedPixels());
  made->fd_ = piece->fd;
  made->mapped_ = static_cast<uint32_t*>(piece->mapped);
  made->mappedBytes_ = piece->bytes;
  made->count_ = count;
  return made;
}

SharedPixels::~SharedPixels() {
  if (mapped_) ::munmap(mapped_, mappedBytes_);
  if (fd_ >= 0) ::close(fd_);
}

Pixels SharedPixels::view() {
  Pixels out;
  if (!mapped_) return out;
  out.count = count_;
  out.data = std::shared_ptr<const uint32_t>(shared_from_this(), mapped_);
  return out;
}

std::vector<Pixels> viewsOf(const std::vector<std::shared_ptr<SharedPixels>>& pixels) {
  std::vector<Pixels> out;
  for (const std::shared_ptr<SharedPixels>& p : pixels) out.push_back(p ? p->view() : Pixels());
  return out;
}

bool SharedPixels::seal() {
  if (sealed_) return true;
  if (!mapped_) return false;
  // No mapping of ours may be left that could write: the write seal is
  // refused while one is.
  ::munmap(mapped_, mappedBytes_);
  mapped_ = nullptr;
  const off_t bytes = static_cast<off_t>(count_ * sizeof(uint32_t));
  if (static_cast<size_t>(bytes) < mappedBytes_ && ::ftruncate(fd_, bytes) != 0) return false;
  sealed_ = ::fcntl(fd_, F_ADD_SEALS, webchannel::kSealed | F_SEAL_SEAL) == 0;
  return sealed_;
}

bool readyPixels(size_t pieces, size_t count) {
  if (count == 0 || count > std::numeric_limits<size_t>::max() / sizeof(uint32_t)) return false;
  std::vector<webchannel::Piece> made;
  for (size_t i = 0; i < pieces; ++i) {
    std::optional<webchannel::Piece> piece = webchannel::newPiece(count * sizeof(uint32_t));
    if (!piece) break;
    made.push_back(*piece);
  }
  std::lock_guard<std::mutex> lock(webchannel::readyMutex());
  auto& ready = webchannel::readyPieces();
  ready.insert(ready.end(), made.begin(), made.end());
  return made.size() == pieces;
}

bool Outgoing::make(Kind kind, const std::string& body, Outgoing* out,
                    const std::vector<std::shared_ptr<SharedPixels>>& pixels) {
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
  for (const std::shared_ptr<SharedPixels>& p : pixels) {
    if (!p || !p->seal()) return false;
    made.pixels_.push_back(p);
  }
  made.datagram_.assign(reinterpret_cast<const char*>(&head), sizeof head);
  if (head.carried == webchannel::kInline) made.datagram_ += body;
  *out = std::move(made);
  return true;
}

Outgoing::Outgoing(Outgoing&& other) noexcept
    : datagram_(std::move(other.datagram_)),
      memory_(std::exchange(other.memory_, {})),
      pixels_(std::exchange(other.pixels_, {})) {}

Outgoing& Outgoing::operator=(Outgoing&& other) noexcept {
  if (this != &other) {
    for (int fd : memory_) ::close(fd);
    datagram_ = std::move(other.datagram_);
    memory_ = std::exchange(other.memory_, {});
    pixels_ = std::exchange(other.pixels_, {});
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
  std::vector<int> carried = message.memory_;
  for (const auto& p : message.pixels_) carried.push_back(p->descriptor());
  if (!carried.empty()) {
    const size_t bytes = carried.size() * sizeof(int);
    header.msg_control = control;
    header.msg_controllen = CMSG_SPACE(bytes);
    cmsghdr* c = CMSG_FIRSTHDR(&header);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(bytes);
    std::memcpy(CMSG_DATA(c), carried.data(), bytes);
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
    std::optional<Pixels> pixels = webchannel::sealedPixels(fds[i], left);
    whole = pixels.has_value();
    if (!whole) break;
    left -= pixels->count * sizeof(uint32_t);
    packet->pixels.push_back(std::move(*pixels));
  }
  webchannel::closeAll(fds);
  if (!whole) return Received::Broken;
  packet->kind = kind;
  return Received::Got;
}

}  // namespace plat::ui::webwire
