#include "tools/host/liveview/LiveViewServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/Crypto.h"
#include "tools/host/liveview/LiveViewOutbox.h"
#include "tools/host/liveview/LiveViewRequest.h"

namespace host {

namespace {
namespace liveviewserver {
constexpr size_t kTokenBytes = 16;
constexpr size_t kReadBytes = 64 * 1024;
constexpr int kBacklog = 512;
// While no descriptor is left for a new connection, the listening socket
// is looked at again this often.
constexpr int kFullPauseMillis = 50;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Compares in time that does not depend on where the texts differ.
bool sameSecret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Whether a comma-separated field holds the token (case-insensitive).
bool listHolds(const std::string& list, const std::string& token) {
  size_t start = 0;
  const std::string lowered = lower(list);
  while (start <= lowered.size()) {
    size_t end = lowered.find(',', start);
    if (end == std::string::npos) end = lowered.size();
    std::string item = lowered.substr(start, end - start);
    item.erase(0, item.find_first_not_of(" \t"));
    item.erase(item.find_last_not_of(" \t") + 1);
    if (item == token) return true;
    start = end + 1;
  }
  return false;
}

const char* reasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
  }
}

// A whole answer that closes its connection.
std::string answerOf(int status, const std::string& body, const char* type, const std::string& moreHeaders = {}) {
  return "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) + "\r\nContent-Type: " + type +
         "\r\nCache-Control: no-store\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + moreHeaders +
         "Connection: close\r\n\r\n" + body;
}

std::string plainAnswer(int status, const std::string& body) {
  return answerOf(status, body, "text/plain; charset=utf-8");
}

std::string upgradeAnswer(const std::string& key) {
  return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
         webSocketAccept(key) + "\r\n\r\n";
}

void wake(int fd) {
  const uint64_t one = 1;
  // A full counter already wakes the reader.
  [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

void drainWake(int fd) {
  uint64_t count = 0;
  [[maybe_unused]] const ssize_t n = ::read(fd, &count, sizeof count);
}

int millisUntil(plat::MonoTime deadline, plat::MonoTime now) {
  if (deadline <= now) return 0;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now + std::chrono::microseconds(999));
  return static_cast<int>(std::min<int64_t>(ms.count(), 60 * 1000));
}
}  // namespace liveviewserver
}  // namespace

struct LiveViewServer::Viewer {
  uint64_t id = 0;
  int socket = -1;
  int wakeFd = -1;
  LiveViewOutbox outbox;
  std::string handshake;  // the answer to its request, written first
  std::string extra;      // bytes read with the request
  std::atomic<bool> ending{false};
  std::atomic<uint16_t> closeCode{0};
  std::atomic<bool> finished{false};
  std::thread thread;
  ~Viewer() {
    if (wakeFd >= 0) ::close(wakeFd);
  }
};

// One connection whose request is read, then answered (the page, a
// refusal) or handed to a viewer.
struct LiveViewServer::Connection {
  enum class Phase { Reading, Answering, Lingering };
  int fd = -1;
  uint64_t order = 0;  // in the order they came
  plat::MonoTime deadline{};
  LiveViewRequest request;
  bool tokenChecked = false;
  bool tokenShown = false;
  Phase phase = Phase::Reading;
  std::string out;
  size_t sent = 0;
};

// The requests' thread: accepts, reads every request as it comes, answers
// or hands over, and closes what outlives its deadline.
class LiveViewServer::Requests {
 public:
  Requests(LiveViewServer& server, int listening) : server_(server), listening_(listening) {
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // A manual clock's moves are deadlines passing too.
    const int wakeFd = wake_;
    clockListener_ = plat::ClockCondition::addMoveListener([wakeFd] { liveviewserver::wake(wakeFd); });
    thread_ = std::thread([this] { run(); });
  }
  ~Requests() {
    stopping_ = true;
    liveviewserver::wake(wake_);
    if (thread_.joinable()) thread_.join();
    plat::ClockCondition::removeMoveListener(clockListener_);
    for (auto& c : connections_) ::close(c->fd);
    ::close(listening_);
    ::close(wake_);
  }
  Requests(const Requests&) = delete;
  Requests& operator=(const Requests&) = delete;

 private:
  using Connection = LiveViewServer::Connection;
  using Phase = Connection::Phase;

  void run() {
    std::vector<pollfd> fds;
    plat::MonoTime listenAgainAt{};
    while (!stopping_) {
      plat::MonoTime now = plat::Clock::current().monotonicNow();
      const bool listening = now >= listenAgainAt;
      fds.clear();
      fds.push_back({wake_, POLLIN, 0});
      fds.push_back({listening ? listening_ : -1, POLLIN, 0});
      int timeout = listening ? -1 : liveviewserver::kFullPauseMillis;
      for (const auto& c : connections_) {
        fds.push_back({c->fd, static_cast<short>(c->phase == Phase::Answering ? POLLOUT : POLLIN), 0});
        const int left = liveviewserver::millisUntil(c->deadline, now);
        timeout = timeout < 0 ? left : std::min(timeout, left);
      }
      if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
      if (fds[0].revents & POLLIN) liveviewserver::drainWake(wake_);
      if (stopping_) break;
      now = plat::Clock::current().monotonicNow();
      // The connections polled, by their place before any came or went.
      std::vector<Connection*> ready;
      for (size_t i = 2; i < fds.size(); ++i) {
        if (fds[i].revents) ready.push_back(connections_[i - 2].get());
      }
      for (Connection* c : ready) {
        if (c->phase == Phase::Answering) {
          write(*c, now);
        } else {
          read(*c, now);
        }
      }
      if (listening && (fds[1].revents & POLLIN) && !acceptAll(now)) {
        listenAgainAt = now + plat::millis(liveviewserver::kFullPauseMillis);
      }
      // What is done, handed over, or past its deadline goes.
      std::erase_if(connections_, [&](const std::unique_ptr<Connection>& c) {
        if (c->fd >= 0 && c->deadline > now) return false;
        if (c->fd >= 0) ::close(c->fd);
        return true;
      });
      server_.connections_ = connections_.size();
    }
  }

  // False when no descriptor was left for a connection that came.
  bool acceptAll(plat::MonoTime now) {
    while (true) {
      const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          // A stranger's connection gives its place up; without one to
          // give, the newcomers wait in the backlog.
          if (closeOldestStranger(true) || closeOldestStranger(false)) continue;
          return false;
        }
        return true;
      }
      auto c = std::make_unique<Connection>();
      c->fd = fd;
      c->order = ++order_;
      c->deadline = now + plat::seconds(LiveViewServer::kRequestSeconds);
      connections_.push_back(std::move(c));
      if (strangers() > LiveViewServer::kStrangerLimit) closeOldestStranger(false);
    }
  }

  // Connections still read or answered (an answered one only waits for
  // its peer's end, a short while), without the token and with it.
  size_t strangers() const {
    return static_cast<size_t>(std::count_if(connections_.begin(), connections_.end(), [](const auto& c) {
      return c->fd >= 0 && !c->tokenShown && c->phase != Phase::Lingering;
    }));
  }
  size_t holders() const {
    return static_cast<size_t>(std::count_if(connections_.begin(), connections_.end(), [](const auto& c) {
      return c->fd >= 0 && c->tokenShown && c->phase != Phase::Lingering;
    }));
  }

  // The oldest connection without the token goes: of those that only
  // wait for their peer's end (`lingering`), or of those still read or
  // answered. False when there is none.
  bool closeOldestStranger(bool lingering) {
    Connection* oldest = nullptr;
    for (const auto& c : connections_) {
      if (c->fd < 0 || c->tokenShown || (c->phase == Phase::Lingering) != lingering) continue;
      if (!oldest || c->order < oldest->order) oldest = c.get();
    }
    if (!oldest) return false;
    ::close(oldest->fd);
    oldest->fd = -1;
    return true;
  }

  void close(Connection& c) {
    ::close(c.fd);
    c.fd = -1;
  }

  void read(Connection& c, plat::MonoTime now) {
    char buffer[16 * 1024];
    const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) return close(c);
    // An answer's peer is only waited for to end; what it still sends
    // is passed over.
    if (c.phase == Phase::Lingering) return;
    c.request.feed(std::string_view(buffer, static_cast<size_t>(n)));
    const LiveViewRequest::Stage stage = c.request.stage();
    if (stage == LiveViewRequest::Stage::Failed) {
      return answer(c, liveviewserver::plainAnswer(c.request.failStatus(), "a request the live view cannot read\n"), now);
    }
    if (stage == LiveViewRequest::Stage::Line) return;
    if (!c.tokenChecked) {
      // The token, as soon as the request line is in: without it nothing
      // more is read.
      c.tokenChecked = true;
      const std::optional<std::string> given = c.request.query("t");
      if (!given || !liveviewserver::sameSecret(*given, server_.token_)) {
        return answer(c, liveviewserver::plainAnswer(403, "forbidden\n"), now);
      }
      c.tokenShown = true;
      if (holders() > LiveViewServer::kConnectionLimit) {
        return answer(c, liveviewserver::plainAnswer(503, "too many requests at once\n"), now);
      }
    }
    if (stage == LiveViewRequest::Stage::Done) route(c, now);
  }

  void write(Connection& c, plat::MonoTime now) {
    while (c.sent < c.out.size()) {
      const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        c.sent += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
      return close(c);
    }
    // The answer is out: its peer reads it to the end before the
    // connection goes, rather than losing it to a reset.
    ::shutdown(c.fd, SHUT_WR);
    c.phase = Phase::Lingering;
    c.deadline = std::min(c.deadline, now + plat::seconds(LiveViewServer::kLingerSeconds));
  }

  void answer(Connection& c, std::string bytes, plat::MonoTime now) {
    c.out = std::move(bytes);
    c.sent = 0;
    c.phase = Phase::Answering;
    c.deadline = now + plat::seconds(LiveViewServer::kAnswerSeconds);
    write(c, now);
  }

  // The host a request names must be this server, as a page of its own
  // origin names it.
  bool ownHost(const std::string& host) const {
    const std::string port = ":" + std::to_string(server_.port_.load());
    return host == "127.0.0.1" + port || host == "localhost" + port;
  }
  bool ownOrigin(const std::string& origin) const {
    const std::string port = ":" + std::to_string(server_.port_.load());
    return origin == "http://127.0.0.1" + port || origin == "http://localhost" + port;
  }

  void route(Connection& c, plat::MonoTime now) {
    namespace lv = liveviewserver;
    const LiveViewRequest& r = c.request;
    if (!ownHost(r.field("Host").value_or(""))) return answer(c, lv::plainAnswer(403, "forbidden\n"), now);
    if (r.method() != "GET") return answer(c, lv::answerOf(405, "only GET\n", "text/plain; charset=utf-8", "Allow: GET\r\n"), now);
    if (r.field("Content-Length").value_or("0") != "0" || r.field("Transfer-Encoding")) {
      return answer(c, lv::plainAnswer(400, "a GET has no body\n"), now);
    }
    if (r.path() == "/") {
      // The page frames nobody's and is framed by nobody; its address,
      // token and all, is told to no other page.
      return answer(c,
                    lv::answerOf(200, server_.page_, "text/html; charset=utf-8",
                                 "Content-Security-Policy: default-src 'none'; script-src 'unsafe-inline'; "
                                 "style-src 'unsafe-inline'; img-src blob: data:; media-src blob: mediastream:; "
                                 "connect-src 'self'; frame-ancestors 'none'\r\n"
                                 "X-Frame-Options: DENY\r\nReferrer-Policy: no-referrer\r\n"),
                    now);
    }
    if (r.path() != LiveViewServer::kSocketPath) return answer(c, lv::plainAnswer(404, "not found\n"), now);
    if (!ownOrigin(r.field("Origin").value_or(""))) return answer(c, lv::plainAnswer(403, "forbidden\n"), now);
    const std::string key = r.field("Sec-WebSocket-Key").value_or("");
    if (r.version() != "HTTP/1.1" || !lv::listHolds(r.field("Upgrade").value_or(""), "websocket") ||
        !lv::listHolds(r.field("Connection").value_or(""), "upgrade") ||
        r.field("Sec-WebSocket-Version").value_or("") != "13" || !isWebSocketKey(key)) {
      return answer(c, lv::plainAnswer(400, "a WebSocket handshake (version 13)\n"), now);
    }
    std::string handshake = lv::upgradeAnswer(key);
    if (server_.admit(c.fd, handshake, c.request.takeRest())) {
      c.fd = -1;  // the viewer's now
      return;
    }
    // Every place is taken: the page hears why, and tries again later.
    answer(c, handshake + webSocketCloseFrame(kWebSocketTryAgainLater, LiveViewServer::fullReason()), now);
  }

  LiveViewServer& server_;
  int listening_ = -1;
  int wake_ = -1;
  std::atomic<bool> stopping_{false};
  // The requests' thread's own.
  std::vector<std::unique_ptr<Connection>> connections_;
  uint64_t order_ = 0;
  plat::ClockCondition::MoveListenerToken clockListener_ = 0;
  std::thread thread_;
};

LiveViewServer::LiveViewServer(std::string page, Handlers handlers)
    : page_(std::move(page)), handlers_(std::move(handlers)) {}

LiveViewServer::~LiveViewServer() { stop(); }

std::string LiveViewServer::fullReason() {
  return std::to_string(kMaxViewers) + " tabs are watching already: close one to watch here";
}

bool LiveViewServer::start(uint16_t port, std::string* error) {
  const auto secret = plat::Crypto::randomBytes(liveviewserver::kTokenBytes);
  if (secret.size() != liveviewserver::kTokenBytes) {
    if (error) *error = "no random source for the live view's token";
    return false;
  }
  static const char kHex[] = "0123456789abcdef";
  token_.clear();
  for (const uint8_t b : secret) {
    token_ += kHex[b >> 4];
    token_ += kHex[b & 0x0F];
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int one = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, liveviewserver::kBacklog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    const std::string why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    if (error) *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + " for the live view: " + why;
    return false;
  }
  port_ = ntohs(address.sin_port);
  stopping_ = false;
  requests_ = std::make_unique<Requests>(*this, fd);
  return true;
}

std::string LiveViewServer::address() const {
  return "http://127.0.0.1:" + std::to_string(port_.load()) + "/?t=" + token_;
}

bool LiveViewServer::admit(int socket, std::string handshake, std::string extra) {
  reap();
  // The count is read and the place taken under one lock: no two
  // handshakes take the last place. A viewer is listed with its thread
  // running, or not at all, so that whoever takes it from the list joins
  // it.
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t open = static_cast<size_t>(
      std::count_if(viewers_.begin(), viewers_.end(), [](const auto& v) { return !v.second->finished; }));
  if (stopping_ || open >= kMaxViewers) return false;
  auto viewer = std::make_shared<Viewer>();
  viewer->socket = socket;
  viewer->handshake = std::move(handshake);
  viewer->extra = std::move(extra);
  viewer->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  viewer->id = nextViewer_++;
  viewers_[viewer->id] = viewer;
  viewer->thread = std::thread([this, viewer] { serve(viewer); });
  return true;
}

void LiveViewServer::serve(const std::shared_ptr<Viewer>& viewer) {
  WebSocketReader reader(WebSocketReader::Side::Server, kMaxMessageBytes);
  // The handshake's answer goes first.
  std::shared_ptr<const std::string> writing = std::make_shared<const std::string>(std::move(viewer->handshake));
  size_t written = 0;
  bool closing = false;  // a close frame is on its way out: nothing after it
  if (handlers_.joined) handlers_.joined(viewer->id);
  std::vector<uint8_t> buffer(liveviewserver::kReadBytes);
  std::vector<WebSocketReader::Message> messages;
  auto take = [&](const uint8_t* data, size_t size) {
    messages.clear();
    const bool ok = reader.feed(data, size, &messages);
    for (auto& m : messages) {
      if (m.opcode == kWebSocketClose) {
        viewer->closeCode = m.closeCode == 1005 ? kWebSocketNormalClosure : m.closeCode;
        viewer->ending = true;
        break;
      }
      if (m.opcode == kWebSocketPing) {
        viewer->outbox.addNotice(webSocketFrame(kWebSocketPong, m.payload));
        continue;
      }
      if (handlers_.message) handlers_.message(viewer->id, std::move(m));
    }
    if (!ok) {
      viewer->closeCode = reader.failCode();
      viewer->ending = true;
    }
  };
  if (!viewer->extra.empty()) {
    take(reinterpret_cast<const uint8_t*>(viewer->extra.data()), viewer->extra.size());
    viewer->extra.clear();
  }
  bool open = true;
  bool closeFrameOwed = false;
  while (open) {
    if (viewer->ending && !closing) {
      // The close frame goes after what is being written, and ends it.
      closing = true;
      closeFrameOwed = true;
    }
    // Write what may go.
    while (open) {
      if (!writing) {
        if (closing) {
          if (!closeFrameOwed) {
            open = false;
            break;
          }
          writing = std::make_shared<const std::string>(webSocketCloseFrame(viewer->closeCode.load()));
          closeFrameOwed = false;
        } else {
          auto item = viewer->outbox.next();
          if (!item) break;
          writing = std::move(item->bytes);
        }
        written = 0;
      }
      const ssize_t n =
          ::send(viewer->socket, writing->data() + written, writing->size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        written += static_cast<size_t>(n);
        if (written == writing->size()) writing.reset();
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
      open = false;
    }
    if (!open) break;
    pollfd fds[2] = {{viewer->socket, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0},
                     {viewer->wakeFd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents & POLLIN) liveviewserver::drainWake(viewer->wakeFd);
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::recv(viewer->socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
      if (n > 0) {
        if (!closing) take(buffer.data(), static_cast<size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        break;
      }
    }
  }
  ::shutdown(viewer->socket, SHUT_RDWR);
  ::close(viewer->socket);
  viewer->socket = -1;
  viewer->finished = true;
  if (handlers_.left) handlers_.left(viewer->id);
}

void LiveViewServer::reap() {
  std::vector<std::shared_ptr<Viewer>> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = viewers_.begin(); it != viewers_.end();) {
      if (it->second->finished) {
        done.push_back(it->second);
        it = viewers_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& v : done) {
    if (v->thread.joinable()) v->thread.join();
  }
}

void LiveViewServer::stop() {
  if (!requests_) return;
  // No request is read, and so no viewer comes, once the requests' thread
  // has gone.
  stopping_ = true;
  requests_.reset();
  // Taken from the list: each is joined here or by a reap that took it
  // first, never by both.
  std::vector<std::shared_ptr<Viewer>> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, v] : viewers_) all.push_back(v);
    viewers_.clear();
  }
  for (auto& v : all) {
    v->closeCode = kWebSocketGoingAway;
    v->ending = true;
    liveviewserver::wake(v->wakeFd);
  }
  for (auto& v : all) {
    if (v->thread.joinable()) v->thread.join();
  }
  connections_ = 0;
}

std::shared_ptr<LiveViewServer::Viewer> LiveViewServer::find(uint64_t viewer) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = viewers_.find(viewer);
  return it == viewers_.end() || it->second->finished ? nullptr : it->second;
}

size_t LiveViewServer::viewers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<size_t>(std::count_if(viewers_.begin(), viewers_.end(),
                                           [](const auto& v) { return !v.second->finished; }));
}

void LiveViewServer::offerPicture(uint32_t number, const std::shared_ptr<const std::string>& frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [id, v] : viewers_) {
    v->outbox.offerPicture(number, frame);
    liveviewserver::wake(v->wakeFd);
  }
}

void LiveViewServer::offerPictureTo(uint64_t viewer, uint32_t number, const std::shared_ptr<const std::string>& frame) {
  if (auto v = find(viewer)) {
    v->outbox.offerPicture(number, frame);
    liveviewserver::wake(v->wakeFd);
  }
}

void LiveViewServer::addSound(const std::string& frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [id, v] : viewers_) {
    v->outbox.addSound(frame);
    liveviewserver::wake(v->wakeFd);
  }
}

void LiveViewServer::notice(const std::string& text) {
  const std::string frame = webSocketFrame(kWebSocketText, text);
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [id, v] : viewers_) {
    // A page that takes no notices any more is not keeping up: it goes.
    if (!v->outbox.addNotice(frame)) {
      v->closeCode = kWebSocketPolicyViolation;
      v->ending = true;
    }
    liveviewserver::wake(v->wakeFd);
  }
}

void LiveViewServer::noticeTo(uint64_t viewer, const std::string& text) {
  if (auto v = find(viewer)) {
    if (!v->outbox.addNotice(webSocketFrame(kWebSocketText, text))) {
      v->closeCode = kWebSocketPolicyViolation;
      v->ending = true;
    }
    liveviewserver::wake(v->wakeFd);
  }
}

void LiveViewServer::acknowledged(uint64_t viewer, uint32_t number) {
  if (auto v = find(viewer)) {
    v->outbox.acknowledged(number);
    liveviewserver::wake(v->wakeFd);
  }
}

void LiveViewServer::close(uint64_t viewer, uint16_t code) {
  if (auto v = find(viewer)) {
    v->closeCode = code;
    v->ending = true;
    liveviewserver::wake(v->wakeFd);
  }
}

uint64_t LiveViewServer::picturesDropped(uint64_t viewer) const {
  auto v = find(viewer);
  return v ? v->outbox.picturesDropped() : 0;
}

}  // namespace host
