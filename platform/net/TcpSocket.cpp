#include "platform/net/TcpSocket.h"

#include <uv.h>

#include <cstring>

#include "platform/net/SocketLoop.h"

namespace plat::net {

const char* const kSocketReadTimedOutText = "Read operation timed out";
const char* const kSocketWriteTimedOutText = "Write operation timed out";
const char* const kSocketClosedByPeerText = "Socket closed by remote peer";

// The loop thread's side of one connection. Lives until libuv has closed
// its handle; touched only on the loop thread.
struct TcpConnection : std::enable_shared_from_this<TcpConnection> {
  uv_tcp_t tcp{};
  uv_getaddrinfo_t resolver{};
  uv_connect_t connectRequest{};
  bool resolving = false;
  bool tcpOpen = false;
  bool closing = false;
  std::shared_ptr<TcpConnection> self;  // held while libuv holds the handles
  std::weak_ptr<TcpSocket> owner;
  TcpSocket::EventPoster poster;
  uint64_t generation = 0;
  std::string host;
  uint16_t port = 0;
  bool triedAnyFamily = false;

  template <class F>
  void toMain(F fn) {
    std::weak_ptr<TcpSocket> weak = owner;
    poster([weak, fn = std::move(fn)]() mutable {
      if (auto socket = weak.lock()) fn(*socket);
    });
  }

  void fail(const std::string& text, int code = 0, bool onWrite = false) {
    const uint64_t gen = generation;
    toMain([gen, text, code, onWrite](TcpSocket& s) { s.onClosed(gen, text, code, onWrite); });
    close();
  }

  void resolve(uv_loop_t* loop, int family) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    resolver.data = this;
    resolving = true;
    const int rc = uv_getaddrinfo(loop, &resolver, &TcpConnection::onResolved, host.c_str(),
                                  std::to_string(port).c_str(), &hints);
    if (rc < 0) {
      resolving = false;
      fail(uv_strerror(rc), rc);
    }
  }

  static void onResolved(uv_getaddrinfo_t* request, int status, addrinfo* result) {
    auto* c = static_cast<TcpConnection*>(request->data);
    c->resolving = false;
    if (c->closing) {
      if (result) uv_freeaddrinfo(result);
      c->self.reset();
      return;
    }
    if (status < 0 || !result) {
      if (result) uv_freeaddrinfo(result);
      // A name without an IPv4 address may still have another.
      if (!c->triedAnyFamily && status != UV_ECANCELED) {
        c->triedAnyFamily = true;
        c->resolve(request->loop, AF_UNSPEC);
        return;
      }
      const int code = status < 0 ? status : UV_EAI_NONAME;
      c->fail(uv_strerror(code), code);
      return;
    }
    uv_tcp_init(request->loop, &c->tcp);
    c->tcp.data = c;
    c->tcpOpen = true;
    c->connectRequest.data = c;
    const int rc = uv_tcp_connect(&c->connectRequest, &c->tcp, result->ai_addr,
                                  &TcpConnection::onConnect);
    uv_freeaddrinfo(result);
    if (rc < 0) c->fail(uv_strerror(rc), rc);
  }

  static void onConnect(uv_connect_t* request, int status) {
    auto* c = static_cast<TcpConnection*>(request->data);
    if (c->closing) return;
    if (status < 0) {
      c->fail(uv_strerror(status), status);
      return;
    }
    uv_tcp_nodelay(&c->tcp, 1);
    uv_read_start(reinterpret_cast<uv_stream_t*>(&c->tcp), &TcpConnection::onAlloc,
                  &TcpConnection::onRead);
    const uint64_t gen = c->generation;
    c->toMain([gen](TcpSocket& s) { s.onConnected(gen); });
  }

  static void onAlloc(uv_handle_t*, size_t suggested, uv_buf_t* buf) {
    buf->base = new char[suggested];
    buf->len = suggested;
  }

  static void onRead(uv_stream_t* stream, ssize_t n, const uv_buf_t* buf) {
    auto* c = static_cast<TcpConnection*>(stream->data);
    if (n > 0 && !c->closing) {
      std::vector<uint8_t> data(buf->base, buf->base + n);
      const uint64_t gen = c->generation;
      c->toMain([gen, data = std::move(data)](TcpSocket& s) mutable {
        s.onData(gen, std::move(data));
      });
    }
    delete[] buf->base;
    if (n < 0 && !c->closing) {
      c->fail(n == UV_EOF ? kSocketClosedByPeerText : uv_strerror(static_cast<int>(n)),
              static_cast<int>(n));
    }
  }

  struct WriteRequest {
    uv_write_t request;
    std::vector<uint8_t> data;
    TcpConnection* connection;
  };

  void write(std::vector<uint8_t> data) {
    if (closing || !tcpOpen) return;
    auto* w = new WriteRequest{{}, std::move(data), this};
    uv_buf_t buf = uv_buf_init(reinterpret_cast<char*>(w->data.data()),
                               static_cast<unsigned int>(w->data.size()));
    w->request.data = w;
    const int rc = uv_write(&w->request, reinterpret_cast<uv_stream_t*>(&tcp), &buf, 1,
                            &TcpConnection::onWrite);
    if (rc < 0) {
      delete w;
      fail(uv_strerror(rc), rc, true);
    }
  }

  static void onWrite(uv_write_t* request, int status) {
    auto* w = static_cast<WriteRequest*>(request->data);
    TcpConnection* c = w->connection;
    delete w;
    if (c->closing) return;
    if (status < 0) {
      c->fail(uv_strerror(status), status, true);
      return;
    }
    const uint64_t gen = c->generation;
    c->toMain([gen](TcpSocket& s) { s.onWritten(gen); });
  }

  void close() {
    if (closing) return;
    closing = true;
    if (resolving) {
      uv_cancel(reinterpret_cast<uv_req_t*>(&resolver));
      return;  // onResolved lets go
    }
    if (tcpOpen) {
      uv_read_stop(reinterpret_cast<uv_stream_t*>(&tcp));
      uv_close(reinterpret_cast<uv_handle_t*>(&tcp), [](uv_handle_t* handle) {
        static_cast<TcpConnection*>(handle->data)->self.reset();
      });
      return;
    }
    self.reset();
  }
};

std::shared_ptr<TcpSocket> TcpSocket::create(std::weak_ptr<TcpSocketDelegate> delegate) {
  return create(std::move(delegate), [](std::function<void()> fn) { postToMain(std::move(fn)); });
}

std::shared_ptr<TcpSocket> TcpSocket::create(std::weak_ptr<TcpSocketDelegate> delegate,
                                             EventPoster poster) {
  std::shared_ptr<TcpSocket> socket(new TcpSocket());
  socket->delegate_ = std::move(delegate);
  socket->poster_ = std::move(poster);
  return socket;
}

TcpSocket::~TcpSocket() {
  if (writeTimer_) MainLoop::main().cancel(writeTimer_);
  if (readTimer_) MainLoop::main().cancel(readTimer_);
  if (auto connection = std::move(connection_)) {
    SocketLoop::shared().post([connection](uv_loop_t*) { connection->close(); });
  }
}

bool TcpSocket::connectToHost(const std::string& host, uint16_t port, std::string* error) {
  if (state_ != State::Disconnected) {
    if (error) *error = "Attempting to connect while connected. Disconnect first.";
    return false;
  }
  if (host.empty()) {
    if (error) *error = "Invalid host parameter (empty)";
    return false;
  }
  state_ = State::Connecting;
  host_ = host;
  port_ = port;
  buffer_.clear();
  auto connection = std::make_shared<TcpConnection>();
  connection->self = connection;
  connection->owner = weak_from_this();
  connection->poster = poster_;
  lastErrorCode_ = 0;
  lastErrorOnWrite_ = false;
  connection->generation = ++generation_;
  connection->host = host;
  connection->port = port;
  connection_ = connection;
  SocketLoop::shared().post([connection](uv_loop_t* loop) {
    if (!connection->closing) connection->resolve(loop, AF_INET);
  });
  return true;
}

void TcpSocket::writeData(std::vector<uint8_t> data, double timeout, long tag) {
  if (data.empty()) return;
  writes_.push_back(Write{std::move(data), timeout, tag});
  if (state_ != State::Connected) return;  // sent once connected
  sendWrite(writes_.back());
  if (writes_.size() == 1) startWriteTimer();
}

void TcpSocket::readDataWithTimeout(double timeout, long tag) {
  reads_.push_back(Read{timeout, tag});
  if (state_ != State::Connected) return;
  if (reads_.size() == 1) startReadTimer();
  serveReads();
}

void TcpSocket::disconnect() {
  if (state_ == State::Disconnected) return;
  closeWithError(std::nullopt);
}

void TcpSocket::sendWrite(const Write& write) {
  std::shared_ptr<TcpConnection> connection = connection_;
  std::vector<uint8_t> data = write.data;
  SocketLoop::shared().post([connection, data = std::move(data)](uv_loop_t*) mutable {
    connection->write(std::move(data));
  });
}

void TcpSocket::startWriteTimer() {
  if (writeTimer_) MainLoop::main().cancel(writeTimer_);
  writeTimer_ = 0;
  if (writes_.empty() || writes_.front().timeout < 0) return;
  std::weak_ptr<TcpSocket> weak = weak_from_this();
  const uint64_t gen = generation_;
  writeTimer_ = MainLoop::main().postDelayed(seconds(writes_.front().timeout), [weak, gen] {
    auto self = weak.lock();
    if (!self || self->generation_ != gen) return;
    self->writeTimer_ = 0;
    self->closeWithError(std::string(kSocketWriteTimedOutText));
  });
}

void TcpSocket::startReadTimer() {
  if (readTimer_) MainLoop::main().cancel(readTimer_);
  readTimer_ = 0;
  if (reads_.empty() || reads_.front().timeout < 0) return;
  std::weak_ptr<TcpSocket> weak = weak_from_this();
  const uint64_t gen = generation_;
  readTimer_ = MainLoop::main().postDelayed(seconds(reads_.front().timeout), [weak, gen] {
    auto self = weak.lock();
    if (!self || self->generation_ != gen) return;
    self->readTimer_ = 0;
    self->closeWithError(std::string(kSocketReadTimedOutText));
  });
}

void TcpSocket::onConnected(uint64_t generation) {
  if (generation != generation_ || state_ != State::Connecting) return;
  state_ = State::Connected;
  // Everything queued before the connection goes out first, in order; what
  // the delegate writes when it hears of the connection follows (and is
  // sent once: it is sent as it is written).
  for (const auto& write : writes_) sendWrite(write);
  startWriteTimer();
  std::shared_ptr<TcpSocket> keep = shared_from_this();
  if (auto delegate = delegate_.lock()) delegate->socketDidConnectToHost(*this, host_, port_);
  if (generation != generation_ || state_ != State::Connected) return;
  startReadTimer();
  serveReads();
}

void TcpSocket::onWritten(uint64_t generation) {
  if (generation != generation_ || writes_.empty()) return;
  const long tag = writes_.front().tag;
  writes_.pop_front();
  startWriteTimer();
  std::shared_ptr<TcpSocket> keep = shared_from_this();
  if (auto delegate = delegate_.lock()) delegate->socketDidWriteDataWithTag(*this, tag);
}

void TcpSocket::onData(uint64_t generation, std::vector<uint8_t> data) {
  if (generation != generation_) return;
  buffer_.insert(buffer_.end(), data.begin(), data.end());
  serveReads();
}

void TcpSocket::serveReads() {
  std::shared_ptr<TcpSocket> keep = shared_from_this();
  const uint64_t generation = generation_;
  while (state_ == State::Connected && generation == generation_ && !reads_.empty() &&
         !buffer_.empty()) {
    const long tag = reads_.front().tag;
    reads_.pop_front();
    std::vector<uint8_t> data;
    data.swap(buffer_);
    startReadTimer();
    if (auto delegate = delegate_.lock()) delegate->socketDidReadData(*this, data, tag);
  }
}

void TcpSocket::onClosed(uint64_t generation, std::optional<std::string> error, int code,
                         bool onWrite) {
  if (generation != generation_ || state_ == State::Disconnected) return;
  lastErrorCode_ = code;
  lastErrorOnWrite_ = onWrite;
  closeWithError(std::move(error));
}

void TcpSocket::closeWithError(std::optional<std::string> error) {
  ++generation_;
  state_ = State::Disconnected;
  writes_.clear();
  reads_.clear();
  buffer_.clear();
  if (writeTimer_) MainLoop::main().cancel(writeTimer_);
  if (readTimer_) MainLoop::main().cancel(readTimer_);
  writeTimer_ = readTimer_ = 0;
  if (auto connection = std::move(connection_)) {
    SocketLoop::shared().post([connection](uv_loop_t*) { connection->close(); });
  }
  // Told on a later turn, as every other event of the socket.
  std::weak_ptr<TcpSocket> weak = weak_from_this();
  const uint64_t gen = generation_;
  poster_([weak, gen, error = std::move(error)] {
    auto self = weak.lock();
    if (!self) return;
    (void)gen;
    if (auto delegate = self->delegate_.lock()) delegate->socketDidDisconnect(*self, error);
  });
}

}  // namespace plat::net
