#include "tools/host/liveview/LiveViewServer.h"

#include <microhttpd.h>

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
#include <thread>
#include <vector>

#include "platform/Crypto.h"
#include "tools/host/liveview/LiveViewOutbox.h"

namespace host {

namespace {
namespace liveviewserver {
constexpr size_t kTokenBytes = 16;
constexpr size_t kReadBytes = 64 * 1024;
constexpr unsigned kConnectionLimit = 32;
constexpr unsigned kHttpTimeoutSeconds = 30;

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

std::string header(MHD_Connection* connection, const char* name) {
  const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
  return value ? value : "";
}

// Whether a comma-separated header holds the token (case-insensitive).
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

MHD_Result answer(MHD_Connection* connection, unsigned status, const std::string& body, const char* type) {
  MHD_Response* response =
      MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
  if (!response) return MHD_NO;
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
  MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
  const MHD_Result result = MHD_queue_response(connection, status, response);
  MHD_destroy_response(response);
  return result;
}

void wake(int fd) {
  const uint64_t one = 1;
  // A full counter already wakes the reader.
  [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}
}  // namespace liveviewserver
}  // namespace

struct LiveViewServer::Viewer {
  uint64_t id = 0;
  int socket = -1;
  MHD_UpgradeResponseHandle* handle = nullptr;
  int wakeFd = -1;
  LiveViewOutbox outbox;
  std::string extra;  // bytes read with the request
  std::atomic<bool> ending{false};
  std::atomic<uint16_t> closeCode{0};
  std::atomic<bool> finished{false};
  std::thread thread;
  ~Viewer() {
    if (wakeFd >= 0) ::close(wakeFd);
  }
};

struct LiveViewServer::Http {
  MHD_Daemon* daemon = nullptr;
  LiveViewServer* server = nullptr;

  // The host a request names must be this server, as a page of its own
  // origin names it.
  bool ownHost(const std::string& host) const {
    const std::string port = ":" + std::to_string(server->port_.load());
    return host == "127.0.0.1" + port || host == "localhost" + port;
  }
  bool ownOrigin(const std::string& origin) const {
    const std::string port = ":" + std::to_string(server->port_.load());
    return origin == "http://127.0.0.1" + port || origin == "http://localhost" + port;
  }

  static void onUpgrade(void* cls, MHD_Connection*, void*, const char* extraIn, size_t extraSize, MHD_socket sock,
                        MHD_UpgradeResponseHandle* urh) {
    auto* self = static_cast<Http*>(cls);
    // Bytes of the first frames may have come with the request.
    self->server->upgraded(sock, urh, std::string(extraIn ? extraIn : "", extraIn ? extraSize : 0));
  }

  static MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                              const char*, const char*, size_t*, void**) {
    auto* self = static_cast<Http*>(cls);
    LiveViewServer& server = *self->server;
    const char* given = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "t");
    if (!self->ownHost(liveviewserver::header(connection, MHD_HTTP_HEADER_HOST)) || !given ||
        !liveviewserver::sameSecret(given, server.token_)) {
      return liveviewserver::answer(connection, MHD_HTTP_FORBIDDEN, "forbidden\n", "text/plain");
    }
    const std::string path = url ? url : "";
    if (std::strcmp(method, MHD_HTTP_METHOD_GET) != 0) {
      return liveviewserver::answer(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "only GET\n", "text/plain");
    }
    if (path == "/") {
      MHD_Response* response = MHD_create_response_from_buffer(
          server.page_.size(), const_cast<char*>(server.page_.data()), MHD_RESPMEM_PERSISTENT);
      if (!response) return MHD_NO;
      MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/html; charset=utf-8");
      MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
      // The page frames nobody's and is framed by nobody; its address,
      // token and all, is told to no other page.
      MHD_add_response_header(response, "Content-Security-Policy",
                              "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                              "img-src blob: data:; media-src blob: mediastream:; connect-src 'self'; "
                              "frame-ancestors 'none'");
      MHD_add_response_header(response, "X-Frame-Options", "DENY");
      MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
      const MHD_Result result = MHD_queue_response(connection, MHD_HTTP_OK, response);
      MHD_destroy_response(response);
      return result;
    }
    if (path != kSocketPath) return liveviewserver::answer(connection, MHD_HTTP_NOT_FOUND, "not found\n", "text/plain");
    if (!self->ownOrigin(liveviewserver::header(connection, "Origin"))) {
      return liveviewserver::answer(connection, MHD_HTTP_FORBIDDEN, "forbidden\n", "text/plain");
    }
    const std::string key = liveviewserver::header(connection, "Sec-WebSocket-Key");
    if (!liveviewserver::listHolds(liveviewserver::header(connection, MHD_HTTP_HEADER_UPGRADE), "websocket") ||
        !liveviewserver::listHolds(liveviewserver::header(connection, MHD_HTTP_HEADER_CONNECTION), "upgrade") ||
        liveviewserver::header(connection, "Sec-WebSocket-Version") != "13" || !isWebSocketKey(key)) {
      return liveviewserver::answer(connection, MHD_HTTP_BAD_REQUEST, "a WebSocket handshake (version 13)\n",
                                    "text/plain");
    }
    if (server.viewers() >= kMaxViewers || server.stopping_) {
      return liveviewserver::answer(connection, MHD_HTTP_SERVICE_UNAVAILABLE, "too many viewers\n", "text/plain");
    }
    MHD_Response* response = MHD_create_response_for_upgrade(&Http::onUpgrade, self);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_UPGRADE, "websocket");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "Upgrade");
    MHD_add_response_header(response, "Sec-WebSocket-Accept", webSocketAccept(key).c_str());
    const MHD_Result result = MHD_queue_response(connection, MHD_HTTP_SWITCHING_PROTOCOLS, response);
    MHD_destroy_response(response);
    return result;
  }
};

LiveViewServer::LiveViewServer(std::string page, Handlers handlers)
    : page_(std::move(page)), handlers_(std::move(handlers)) {}

LiveViewServer::~LiveViewServer() { stop(); }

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
  http_ = std::make_unique<Http>();
  http_->server = this;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  stopping_ = false;
  http_->daemon = MHD_start_daemon(
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION | MHD_USE_ITC | MHD_ALLOW_UPGRADE, port,
      nullptr, nullptr, &Http::onRequest, http_.get(), MHD_OPTION_SOCK_ADDR, &address,
      MHD_OPTION_CONNECTION_LIMIT, liveviewserver::kConnectionLimit, MHD_OPTION_CONNECTION_TIMEOUT,
      liveviewserver::kHttpTimeoutSeconds, MHD_OPTION_END);
  if (!http_->daemon) {
    http_.reset();
    if (error) *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + " for the live view";
    return false;
  }
  const MHD_DaemonInfo* info = MHD_get_daemon_info(http_->daemon, MHD_DAEMON_INFO_BIND_PORT);
  port_ = info ? info->port : port;
  return true;
}

std::string LiveViewServer::address() const {
  return "http://127.0.0.1:" + std::to_string(port_.load()) + "/?t=" + token_;
}

void LiveViewServer::upgraded(int socket, void* upgradeHandle, std::string extra) {
  auto viewer = std::make_shared<Viewer>();
  viewer->extra = std::move(extra);
  viewer->socket = socket;
  viewer->handle = static_cast<MHD_UpgradeResponseHandle*>(upgradeHandle);
  viewer->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  const int flags = fcntl(socket, F_GETFL, 0);
  if (flags >= 0) fcntl(socket, F_SETFL, flags | O_NONBLOCK);
  reap();
  {
    // The socket is handed over after its answer has gone: the server may
    // be stopping meanwhile. A viewer is listed with its thread running, or
    // not at all, so that whoever takes it from the list joins it.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopping_) {
      viewer->id = nextViewer_++;
      viewer->thread = std::thread([this, viewer] { serve(viewer); });
      viewers_[viewer->id] = viewer;
      return;
    }
  }
  ::shutdown(socket, SHUT_RDWR);
  MHD_upgrade_action(viewer->handle, MHD_UPGRADE_ACTION_CLOSE);
}

void LiveViewServer::serve(const std::shared_ptr<Viewer>& viewer) {
  WebSocketReader reader(WebSocketReader::Side::Server, kMaxMessageBytes);
  std::shared_ptr<const std::string> writing;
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
    if (fds[1].revents & POLLIN) {
      uint64_t count = 0;
      [[maybe_unused]] const ssize_t n = ::read(viewer->wakeFd, &count, sizeof count);
    }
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
  MHD_upgrade_action(viewer->handle, MHD_UPGRADE_ACTION_CLOSE);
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
  if (!http_) return;
  // Taken from the list as no viewer can come any more: each is joined
  // here or by a reap that took it first, never by both.
  std::vector<std::shared_ptr<Viewer>> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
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
  MHD_stop_daemon(http_->daemon);
  http_.reset();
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
