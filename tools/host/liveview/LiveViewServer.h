// LiveViewServer: the live view's HTTP server (libmicrohttpd) on
// 127.0.0.1 only. Every request must carry the token made at its start
// (`?t=TOKEN`, 128 random bits) and name this server as its host, or it is
// answered 403: no other page in the browser and no other user of the
// machine drives the application. "/" is the page; "/socket" upgrades to a
// WebSocket (RFC 6455, WebSocketReader) for a page of this server's own
// origin, one viewer each, at most kMaxViewers at once (503 past them).
// Each viewer has a thread of its own that reads what its page sends and
// writes what its outbox gives (LiveViewOutbox: notices, then sound, then
// the newest picture, one unacknowledged at a time); what a viewer's page
// sends is handed to the handlers on that thread, whole messages of at
// most kMaxMessageBytes. Nothing here waits on a viewer but its own
// thread. Owned by the live view.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tools/host/liveview/WebSocketReader.h"

namespace host {

class LiveViewServer {
 public:
  static constexpr size_t kMaxViewers = 8;
  static constexpr size_t kMaxMessageBytes = 2 * 1024 * 1024;
  static constexpr const char* kSocketPath = "/socket";

  struct Handlers {
    // On the viewer's thread: it came (before any message), each whole
    // message (data, pings and pongs; closes are answered here), it went.
    std::function<void(uint64_t viewer)> joined;
    std::function<void(uint64_t viewer, WebSocketReader::Message&& message)> message;
    std::function<void(uint64_t viewer)> left;
  };

  LiveViewServer(std::string page, Handlers handlers);
  ~LiveViewServer();
  LiveViewServer(const LiveViewServer&) = delete;
  LiveViewServer& operator=(const LiveViewServer&) = delete;

  // Listens on 127.0.0.1:`port` (0: a free one) with a new token; false
  // with `error` set when it cannot.
  bool start(uint16_t port, std::string* error);
  // Closes every viewer (going away) and stops listening.
  void stop();
  uint16_t port() const { return port_; }
  const std::string& token() const { return token_; }
  // The page's address with its token.
  std::string address() const;

  // To every viewer: the newest picture (a framed message), a stretch of
  // sound (framed), a notice (a text, framed here).
  void offerPicture(uint32_t number, const std::shared_ptr<const std::string>& frame);
  void addSound(const std::string& frame);
  void notice(const std::string& text);
  // To one viewer.
  void offerPictureTo(uint64_t viewer, uint32_t number, const std::shared_ptr<const std::string>& frame);
  void noticeTo(uint64_t viewer, const std::string& text);
  // The viewer's page drew picture `number`.
  void acknowledged(uint64_t viewer, uint32_t number);
  // Closes the viewer with a close code.
  void close(uint64_t viewer, uint16_t code);
  size_t viewers() const;
  // Pictures dropped for a viewer because a newer one came before it went.
  uint64_t picturesDropped(uint64_t viewer) const;

 private:
  struct Viewer;
  struct Http;
  void upgraded(int socket, void* upgradeHandle, std::string extra);
  void serve(const std::shared_ptr<Viewer>& viewer);
  void reap();
  std::shared_ptr<Viewer> find(uint64_t viewer) const;

  std::string page_;
  Handlers handlers_;
  std::unique_ptr<Http> http_;
  // Known once the daemon listens, whose threads may already read it.
  std::atomic<uint16_t> port_{0};
  std::string token_;
  mutable std::mutex mutex_;
  std::map<uint64_t, std::shared_ptr<Viewer>> viewers_;
  std::atomic<bool> stopping_{false};
  uint64_t nextViewer_ = 1;
};

}  // namespace host
