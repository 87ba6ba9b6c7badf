#include "platform/net/UdpSocket.h"

#include <uv.h>

#include <cstring>

#include "platform/MainLoop.h"
#include "platform/net/SocketLoop.h"

namespace plat::net {

const char* const kSocketSendTimedOutText = "Send operation timed out";

// The loop thread's side of the socket; touched only there.
struct UdpEndpoint {
  uv_udp_t udp{};
  bool open = false;
  bool closing = false;
  std::shared_ptr<UdpEndpoint> self;
  std::weak_ptr<UdpSocket> owner;

  static void onAlloc(uv_handle_t*, size_t suggested, uv_buf_t* buf) {
    buf->base = new char[suggested];
    buf->len = suggested;
  }

  static void onReceive(uv_udp_t* handle, ssize_t n, const uv_buf_t* buf, const sockaddr* from,
                        unsigned) {
    auto* e = static_cast<UdpEndpoint*>(handle->data);
    if (n > 0 && from && !e->closing) {
      char host[INET6_ADDRSTRLEN] = {0};
      uint16_t port = 0;
      if (from->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(from);
        uv_ip4_name(in, host, sizeof host);
        port = ntohs(in->sin_port);
      } else if (from->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(from);
        uv_ip6_name(in6, host, sizeof host);
        port = ntohs(in6->sin6_port);
      }
      std::vector<uint8_t> data(buf->base, buf->base + n);
      if (auto socket = e->owner.lock()) {
        std::string from(host);
        socket->dispatch([data = std::move(data), from, port](UdpSocket& s,
                                                               UdpSocketDelegate& d) {
          d.udpSocketDidReceiveData(s, data, from, port);
        });
      }
    }
    delete[] buf->base;
  }

  struct Send {
    uv_udp_send_t request;
    uv_getaddrinfo_t resolver;
    std::vector<uint8_t> data;
    UdpEndpoint* endpoint;
    uint64_t id;
    uint16_t port;
    std::shared_ptr<UdpEndpoint> keep;
  };

  void finish(Send* s, int status) {
    if (auto socket = owner.lock()) {
      std::optional<std::string> error;
      if (status < 0) error = uv_strerror(status);
      socket->sendFinished(s->id, error);
    }
    delete s;
  }

  void sendTo(Send* s, const sockaddr* address) {
    if (closing || !open) {
      finish(s, UV_EBADF);
      return;
    }
    uv_buf_t buf = uv_buf_init(reinterpret_cast<char*>(s->data.data()),
                               static_cast<unsigned int>(s->data.size()));
    s->request.data = s;
    const int rc = uv_udp_send(&s->request, &udp, &buf, 1, address,
                               [](uv_udp_send_t* request, int status) {
                                 auto* s = static_cast<Send*>(request->data);
                                 s->endpoint->finish(s, status);
                               });
    if (rc < 0) finish(s, rc);
  }

  void send(uv_loop_t* loop, Send* s, const std::string& host) {
    sockaddr_storage address{};
    if (uv_ip4_addr(host.c_str(), s->port, reinterpret_cast<sockaddr_in*>(&address)) == 0 ||
        uv_ip6_addr(host.c_str(), s->port, reinterpret_cast<sockaddr_in6*>(&address)) == 0) {
      sendTo(s, reinterpret_cast<sockaddr*>(&address));
      return;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    s->resolver.data = s;
    const int rc = uv_getaddrinfo(
        loop, &s->resolver,
        [](uv_getaddrinfo_t* request, int status, addrinfo* result) {
          auto* s = static_cast<Send*>(request->data);
          if (status < 0 || !result) {
            if (result) uv_freeaddrinfo(result);
            s->endpoint->finish(s, status < 0 ? status : UV_EAI_NONAME);
            return;
          }
          reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_port = htons(s->port);
          s->endpoint->sendTo(s, result->ai_addr);
          uv_freeaddrinfo(result);
        },
        host.c_str(), nullptr, &hints);
    if (rc < 0) finish(s, rc);
  }

  void close() {
    if (closing) return;
    closing = true;
    if (!open) {
      self.reset();
      return;
    }
    uv_udp_recv_stop(&udp);
    uv_close(reinterpret_cast<uv_handle_t*>(&udp), [](uv_handle_t* handle) {
      static_cast<UdpEndpoint*>(handle->data)->self.reset();
    });
  }
};

std::shared_ptr<UdpSocket> UdpSocket::create(std::weak_ptr<UdpSocketDelegate> delegate,
                                             WorkQueue* delegateQueue) {
  std::shared_ptr<UdpSocket> socket(new UdpSocket());
  socket->delegate_ = std::move(delegate);
  socket->queue_ = delegateQueue;
  return socket;
}

UdpSocket::~UdpSocket() {
  if (auto endpoint = std::move(endpoint_)) {
    SocketLoop::shared().post([endpoint](uv_loop_t*) { endpoint->close(); });
  }
}

template <class F>
void UdpSocket::dispatch(F fn) {
  std::weak_ptr<UdpSocket> weak = weak_from_this();
  auto call = [weak, fn = std::move(fn)]() mutable {
    auto self = weak.lock();
    if (!self) return;
    std::shared_ptr<UdpSocketDelegate> delegate;
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      delegate = self->delegate_.lock();
    }
    if (delegate) fn(*self, *delegate);
  };
  if (queue_) {
    queue_->async(std::move(call));
  } else {
    postToMain(std::move(call));
  }
}

void UdpSocket::setDelegate(std::weak_ptr<UdpSocketDelegate> delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = std::move(delegate);
}

bool UdpSocket::bindToPort(uint16_t port, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) {
    if (error) *error = "Socket is closed";
    return false;
  }
  if (endpoint_) {
    if (error) *error = "Socket is already bound";
    return false;
  }
  auto endpoint = std::make_shared<UdpEndpoint>();
  endpoint->self = endpoint;
  endpoint->owner = weak_from_this();
  int rc = UV_ECANCELED;  // kept when the loop has stopped at exit
  uint16_t bound = 0;
  SocketLoop::shared().sync([&](uv_loop_t* loop) {
    uv_udp_init(loop, &endpoint->udp);
    endpoint->udp.data = endpoint.get();
    endpoint->open = true;
    sockaddr_in address{};
    uv_ip4_addr("0.0.0.0", port, &address);
    rc = uv_udp_bind(&endpoint->udp, reinterpret_cast<sockaddr*>(&address), 0);
    if (rc == 0) {
      sockaddr_storage name{};
      int length = sizeof name;
      uv_udp_getsockname(&endpoint->udp, reinterpret_cast<sockaddr*>(&name), &length);
      bound = ntohs(reinterpret_cast<sockaddr_in*>(&name)->sin_port);
    } else {
      endpoint->close();
    }
  });
  if (rc != 0) {
    if (error) *error = uv_strerror(rc);
    return false;
  }
  endpoint_ = endpoint;
  localPort_ = bound;
  return true;
}

uint16_t UdpSocket::localPort() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return localPort_;
}

bool UdpSocket::beginReceiving(std::string* error) {
  std::shared_ptr<UdpEndpoint> endpoint;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    endpoint = endpoint_;
  }
  if (!endpoint) {
    if (error) *error = "Socket is not bound";
    return false;
  }
  int rc = UV_ECANCELED;  // kept when the loop has stopped at exit
  SocketLoop::shared().sync([&](uv_loop_t*) {
    if (endpoint->closing) {
      rc = UV_EBADF;
      return;
    }
    rc = uv_udp_recv_start(&endpoint->udp, &UdpEndpoint::onAlloc, &UdpEndpoint::onReceive);
    if (rc == UV_EALREADY) rc = 0;
  });
  if (rc != 0 && error) *error = uv_strerror(rc);
  return rc == 0;
}

void UdpSocket::pauseReceiving() {
  std::shared_ptr<UdpEndpoint> endpoint;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    endpoint = endpoint_;
  }
  if (!endpoint) return;
  SocketLoop::shared().sync([&](uv_loop_t*) {
    if (!endpoint->closing) uv_udp_recv_stop(&endpoint->udp);
  });
}

void UdpSocket::sendData(std::vector<uint8_t> data, const std::string& host, uint16_t port,
                         double timeout, long tag) {
  std::shared_ptr<UdpEndpoint> endpoint;
  uint64_t id;
  bool closed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = nextSend_++;
    pendingSends_[id] = tag;
    closed = closed_;
    endpoint = endpoint_;
  }
  if (closed) {
    sendFinished(id, std::string("Socket is closed"));
    return;
  }
  if (!endpoint) {
    // Sending first binds to any free port, so that answers can come back.
    std::string error;
    if (!bindToPort(0, &error)) {
      sendFinished(id, error);
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    endpoint = endpoint_;
  }
  if (timeout >= 0) {
    std::weak_ptr<UdpSocket> weak = weak_from_this();
    auto expire = [weak, id] {
      if (auto self = weak.lock()) self->sendFinished(id, std::string(kSocketSendTimedOutText));
    };
    if (queue_) {
      queue_->after(seconds(timeout), expire);
    } else {
      MainLoop::main().postDelayed(seconds(timeout), expire);
    }
  }
  auto* send = new UdpEndpoint::Send{{}, {}, std::move(data), endpoint.get(), id, port, endpoint};
  SocketLoop::shared().post([endpoint, send, host](uv_loop_t* loop) {
    endpoint->send(loop, send, host);
  });
}

void UdpSocket::sendFinished(uint64_t id, std::optional<std::string> error) {
  long tag;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = pendingSends_.find(id);
    if (it == pendingSends_.end()) return;  // reported already (time-out or close)
    tag = it->second;
    pendingSends_.erase(it);
  }
  if (error) {
    dispatch([tag, error = *error](UdpSocket& s, UdpSocketDelegate& d) {
      d.udpSocketDidNotSendDataWithTag(s, tag, error);
    });
  } else {
    dispatch([tag](UdpSocket& s, UdpSocketDelegate& d) { d.udpSocketDidSendDataWithTag(s, tag); });
  }
}

void UdpSocket::close() {
  std::shared_ptr<UdpEndpoint> endpoint;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    closed_ = true;
    endpoint = std::move(endpoint_);
    pendingSends_.clear();
  }
  if (endpoint) SocketLoop::shared().post([endpoint](uv_loop_t*) { endpoint->close(); });
  dispatch([](UdpSocket& s, UdpSocketDelegate& d) { d.udpSocketDidClose(s, std::nullopt); });
}

bool UdpSocket::isClosed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}

}  // namespace plat::net
