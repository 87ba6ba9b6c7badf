// LiveViewServer: the live view's HTTP server on 127.0.0.1 only. Every
// request must carry the token made at its start (`?t=TOKEN`, 128 random
// bits) and name this server as its host, or it is answered 403: no other
// page in the browser and no other user of the machine drives the
// application. "/" is the page; "/socket" upgrades to a WebSocket (RFC
// 6455, WebSocketReader) for a page of this server's own origin, one
// viewer each, at most kMaxViewers at once.
//
// No stranger keeps the page from a person who has the token: one thread
// reads every request as it comes (LiveViewRequest), all of them at once,
// and checks the token as soon as the request line is read (a request
// without it is answered 403 and closed at once); a connection whose
// request is not whole kRequestSeconds after it came is closed, whoever
// holds it. Of the connections still being read or answered, those
// without the token are kept kStrangerLimit at most (the oldest goes for
// a newer one), and those with it kConnectionLimit (503 past them).
// Viewers are counted apart: the count is checked and a place taken in one
// step, so no burst of handshakes passes kMaxViewers. A handshake past it
// is answered and closed at once with 1013 ("try again later") and a
// reason in words, which the page shows.
//
// Each viewer has a thread of its own that reads what its page sends and
// writes what its outbox gives (LiveViewOutbox: notices, then sound, then
// the newest picture, one unacknowledged at a time); what a viewer's page
// sends is handed to the handlers on that thread, whole messages of at
// most kMaxMessageBytes. Nothing here waits on a viewer but its own
// thread. Its deadlines are on plat::Clock. Owned by the live view.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "tools/host/liveview/WebSocketReader.h"

namespace host {

class LiveViewServer {
 public:
  static constexpr size_t kMaxViewers = 8;
  static constexpr size_t kMaxMessageBytes = 2 * 1024 * 1024;
  static constexpr const char* kSocketPath = "/socket";
  // A request not whole this long after its connection came is closed.
  static constexpr double kRequestSeconds = 5;
  // An answer being written, and the wait for its peer's end after it,
  // take this long at most.
  static constexpr double kAnswerSeconds = 10;
  static constexpr double kLingerSeconds = 2;
  // Connections being read or answered: with the token, and without.
  static constexpr size_t kConnectionLimit = 32;
  static constexpr size_t kStrangerLimit = 256;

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
  // The reason a handshake past the viewers' limit is closed with.
  static std::string fullReason();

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
  // Connections whose request is being read or answered (the requests'
  // thread's count, for tests).
  size_t connections() const { return connections_.load(); }

 private:
  struct Viewer;
  struct Connection;
  class Requests;
  // The requests' thread hands an upgraded connection over: a viewer when
  // a place is free (its thread writes `handshake` first), else false.
  bool admit(int socket, std::string handshake, std::string extra);
  void serve(const std::shared_ptr<Viewer>& viewer);
  void reap();
  std::shared_ptr<Viewer> find(uint64_t viewer) const;

  std::string page_;
  Handlers handlers_;
  std::unique_ptr<Requests> requests_;
  // Known once listening, whose threads may already read it.
  std::atomic<uint16_t> port_{0};
  std::string token_;
  std::atomic<size_t> connections_{0};
  mutable std::mutex mutex_;
  // Guarded by mutex_: the viewers, their numbers.
  std::map<uint64_t, std::shared_ptr<Viewer>> viewers_;
  uint64_t nextViewer_ = 1;
  std::atomic<bool> stopping_{false};
};

}  // namespace host
