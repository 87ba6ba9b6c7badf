/*
 * Runs a room server on one libuv loop in a thread of its own. A TCP listener and two UDP sockets
 * turn incoming bytes into frames for onFrame and onOc. Frames going out pass through sendTo,
 * which applies the configured faults, records the frame and hands it to writeRaw. Once the thread
 * runs, peers, rooms, gates, timers and handles belong to it, and public methods reach them
 * through the task queue. Records, counters, fault settings and answer settings are guarded by the
 * mutex instead, and the condition variable wakes the waiting methods when a record or counter
 * changes. start must succeed before the methods that use the loop are of use, and stop joins the
 * thread.
 */
#include "testnet/avserver/AvServer.h"

#include <arpa/inet.h>

#include <csignal>
#include <cstring>

#include "platform/BuildSettings.h"
#include "platform/ConsoleLog.h"
#include "testnet/avserver/AvServerImpl.h"
#include "testnet/avserver/AvWire.h"

namespace testnet {

namespace avserver_loop {
constexpr const char* kTag = "avserver";
constexpr const char* kSecretSetting = "avRoomSecret";
// Larger than the biggest UDP payload over IPv4 (65507 bytes), so a datagram is not cut short on
// reading.
constexpr size_t kDatagramMax = 65536;

// The uv handle is a member of AvTcpConn, so the connection may be freed only here, in the close
// callback, when libuv no longer uses the handle.
void deleteConn(uv_handle_t* h) { delete static_cast<AvTcpConn*>(h->data); }

// Address and port stay in network byte order, as the key is only compared: port 5000 reads as
// 34835 on a little-endian machine. The link is part of the key, so one client address on both UDP
// sockets makes two peers.
std::string peerKey(AvLink link, const sockaddr_in& a) {
  return std::to_string(static_cast<int>(link)) + ":" + std::to_string(a.sin_addr.s_addr) + ":" +
         std::to_string(a.sin_port);
}
}  // namespace avserver_loop

void AvServer::Impl::log(const std::string& text) { plat::ConsoleLog::log(std::string(avserver_loop::kTag) + ": " + text); }

// The index is given out under the same lock as the append, so indexes follow the order of the
// records. Waiters are notified after the lock is released, so they do not wake up just to block
// on it.
void AvServer::Impl::record(AvFrameRecord r) {
  r.monoNs = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                 .count();
  {
    std::lock_guard<std::mutex> lock(mutex);
    r.index = nextRecord++;
    records.push_back(std::move(r));
  }
  changed.notify_all();
}

// Takes a pointer to the counter's member, so one method locks, increments and notifies
// waitForCounters for whichever counter is named.
void AvServer::Impl::count(uint64_t AvCounters::*field) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    ++(counters.*field);
  }
  changed.notify_all();
}

// With port 0 the system chooses the port, which is why the bound one is read back. Must run on
// the loop thread, or before that thread starts. error may be null, and a null return means
// nothing is listening.
uv_tcp_t* AvServer::Impl::listenTcp(uint16_t port, uint16_t* bound, std::string* error) {
  sockaddr_in address{};
  int rc = uv_ip4_addr(options.bindAddress.c_str(), port, &address);
  auto* listener = new uv_tcp_t();
  // The handle is initialised even when the address did not parse, because the failure path below
  // frees it through uv_close, which needs an initialised handle.
  uv_tcp_init(&loop, listener);
  listener->data = this;
  if (rc == 0) rc = uv_tcp_bind(listener, reinterpret_cast<const sockaddr*>(&address), 0);
  if (rc == 0) {
    rc = uv_listen(reinterpret_cast<uv_stream_t*>(listener), 64, [](uv_stream_t* s, int status) {
      if (status == 0) static_cast<Impl*>(s->data)->accept(s);
    });
  }
  if (rc != 0) {
    if (error) *error = std::string("room TCP port not bound: ") + uv_strerror(rc);
    // Closing is asynchronous: the memory is freed in the callback, on a later turn of the loop. A
    // plain delete here would leave libuv with a dangling handle.
    uv_close(reinterpret_cast<uv_handle_t*>(listener), [](uv_handle_t* h) { delete reinterpret_cast<uv_tcp_t*>(h); });
    return nullptr;
  }
  sockaddr_in name{};
  int length = sizeof(name);
  uv_tcp_getsockname(listener, reinterpret_cast<sockaddr*>(&name), &length);
  *bound = ntohs(name.sin_port);
  return listener;
}

// Works like listenTcp, but starts receiving at once. link only words the error; incoming
// datagrams are told apart by the socket they arrive on.
uv_udp_t* AvServer::Impl::bindUdp(uint16_t port, uint16_t* bound, AvLink link, std::string* error) {
  sockaddr_in address{};
  int rc = uv_ip4_addr(options.bindAddress.c_str(), port, &address);
  auto* socket = new uv_udp_t();
  uv_udp_init(&loop, socket);
  socket->data = this;
  if (rc == 0) rc = uv_udp_bind(socket, reinterpret_cast<const sockaddr*>(&address), 0);
  if (rc == 0) {
    auto alloc = [](uv_handle_t*, size_t, uv_buf_t* buf) {
      buf->base = new char[avserver_loop::kDatagramMax];
      buf->len = avserver_loop::kDatagramMax;
    };
    auto onUdp = [](uv_udp_t* s, ssize_t n, const uv_buf_t* buf, const sockaddr* from, unsigned) {
      Impl* self = static_cast<Impl*>(s->data);
      // libuv also calls this with n == 0 and no sender when there is nothing more to read, and
      // with n < 0 on errors. Those are skipped, as are empty datagrams, but the buffer is freed
      // each time. Comparing with self->oc works because start stores both sockets before it runs
      // the loop.
      if (n > 0 && from) self->onDatagram(s == self->oc ? AvLink::Oc : AvLink::Udp, from,
                                          std::string(buf->base, static_cast<size_t>(n)));
      delete[] buf->base;
    };
    rc = uv_udp_recv_start(socket, alloc, onUdp);
  }
  if (rc != 0) {
    if (error) *error = std::string(link == AvLink::Oc ? "OC" : "room UDP") + " port not bound: " + uv_strerror(rc);
    uv_close(reinterpret_cast<uv_handle_t*>(socket), [](uv_handle_t* h) { delete reinterpret_cast<uv_udp_t*>(h); });
    return nullptr;
  }
  sockaddr_in name{};
  int length = sizeof(name);
  uv_udp_getsockname(socket, reinterpret_cast<sockaddr*>(&name), &length);
  *bound = ntohs(name.sin_port);
  return socket;
}

void AvServer::Impl::accept(uv_stream_t* listener) {
  auto* conn = new AvTcpConn();
  conn->server = this;
  conn->handle.data = conn;
  uv_tcp_init(&loop, &conn->handle);
  size_t tcpCount = 0;
  for (const auto& [id, peer] : peers) tcpCount += peer.link == AvLink::Tcp ? 1 : 0;
  // uv_accept comes first in the condition so that a connection over the limit is still taken from
  // the listener and then closed, rather than left waiting.
  if (uv_accept(listener, reinterpret_cast<uv_stream_t*>(&conn->handle)) != 0 ||
      tcpCount >= options.maxConnections) {
    uv_close(reinterpret_cast<uv_handle_t*>(&conn->handle), avserver_loop::deleteConn);
    return;
  }
  // Room frames are small and answered one by one: no coalescing delay.
  uv_tcp_nodelay(&conn->handle, 1);
  AvPeer peer;
  peer.id = nextPeer++;
  peer.link = AvLink::Tcp;
  peer.conn = conn;
  conn->peerId = peer.id;
  peers[peer.id] = peer;
  // Each read gets its own buffer, freed after onTcpRead, which copies the bytes it needs. If
  // onTcpRead closes the connection, the object still lives until its close callback.
  uv_read_start(
      reinterpret_cast<uv_stream_t*>(&conn->handle),
      [](uv_handle_t*, size_t, uv_buf_t* buf) {
        buf->base = new char[16384];
        buf->len = 16384;
      },
      [](uv_stream_t* s, ssize_t n, const uv_buf_t* buf) {
        auto* c = static_cast<AvTcpConn*>(s->data);
        c->server->onTcpRead(c, n, buf);
        delete[] buf->base;
      });
}

// TCP keeps no frame borders, so bytes gather in pending until a whole frame is there. If a
// 400-byte frame arrives as 300 and then 250 bytes, the first read waits; the second makes 550, of
// which 400 are handed on and 150 stay for the next frame.
void AvServer::Impl::onTcpRead(AvTcpConn* conn, ssize_t n, const uv_buf_t* buf) {
  if (conn->closing) return;
  if (n < 0) {
    closeConn(conn);
    return;
  }
  conn->pending.append(buf->base, static_cast<size_t>(n));
  // closing is tested on each round because handling a frame may close this connection, and the
  // frames behind it must then not be handled.
  while (!conn->closing && conn->pending.size() >= avwire::kFrameHeadMin) {
    const uint64_t length = avwire::frameLength(conn->pending);
    // A frame that cannot be cut (unknown kind, a length below a head or
    // above the bound) leaves no way to find the next one.
    if (length < avwire::kFrameHeadMin + 1 || length > options.maxFrameBytes) {
      log("broken frame on the room TCP channel; connection closed");
      count(&AvCounters::malformed);
      count(&AvCounters::closedTcp);
      closeConn(conn);
      return;
    }
    if (conn->pending.size() < length) break;
    // The frame is copied out and removed before it is handled, so pending already begins with the
    // next frame when onFrame runs.
    std::string frame = conn->pending.substr(0, static_cast<size_t>(length));
    conn->pending.erase(0, static_cast<size_t>(length));
    onFrame(conn->peerId, AvLink::Tcp, frame);
  }
  if (conn->pending.size() > options.maxFrameBytes) closeConn(conn);
}

// May be called repeatedly; the flag lets just the first call through, as libuv forbids closing a
// handle twice. The peer entry stays with a null conn, so a later writeRaw to its id drops the
// frame instead of using freed memory.
void AvServer::Impl::closeConn(AvTcpConn* conn) {
  if (conn->closing) return;
  conn->closing = true;
  auto it = peers.find(conn->peerId);
  if (it != peers.end()) it->second.conn = nullptr;
  uv_read_stop(reinterpret_cast<uv_stream_t*>(&conn->handle));
  uv_close(reinterpret_cast<uv_handle_t*>(&conn->handle), avserver_loop::deleteConn);
}

// UDP has no connection, so the first datagram from an address creates the peer and later ones
// find the same id. Answers go to the address kept here.
uint64_t AvServer::Impl::udpPeer(AvLink link, const sockaddr_in& from) {
  const std::string key = avserver_loop::peerKey(link, from);
  auto it = udpPeers.find(key);
  if (it != udpPeers.end()) return it->second;
  AvPeer peer;
  peer.id = nextPeer++;
  peer.link = link;
  peer.address = from;
  peers[peer.id] = peer;
  udpPeers[key] = peer.id;
  return peer.id;
}

void AvServer::Impl::onDatagram(AvLink link, const sockaddr* from, std::string bytes) {
  // The peer key and the stored address are IPv4, so other address families are ignored before the
  // cast.
  if (from->sa_family != AF_INET) return;
  const uint64_t peerId = udpPeer(link, *reinterpret_cast<const sockaddr_in*>(from));
  if (link == AvLink::Oc) {
    onOc(peerId, bytes);
    return;
  }
  onFrame(peerId, link, bytes);
}

// Sends to a peer that is unknown or whose connection is closed are dropped silently. Call it on
// the loop thread only.
void AvServer::Impl::writeRaw(uint64_t peerId, const std::string& frame) {
  auto it = peers.find(peerId);
  if (it == peers.end()) return;
  const AvPeer& peer = it->second;
  // libuv sends asynchronously and does not copy the bytes, so this object owns both them and the
  // request until the callback deletes it. When the send call itself returns an error no callback
  // follows, and the object is deleted on the spot.
  struct Write {
    uv_write_t tcp{};
    uv_udp_send_t udp{};
    std::string bytes;
  };
  auto* w = new Write();
  w->bytes = frame;
  uv_buf_t buf = uv_buf_init(w->bytes.data(), static_cast<unsigned>(w->bytes.size()));
  if (peer.link == AvLink::Tcp) {
    if (!peer.conn || peer.conn->closing) {
      delete w;
      return;
    }
    w->tcp.data = w;
    if (uv_write(&w->tcp, reinterpret_cast<uv_stream_t*>(&peer.conn->handle), &buf, 1,
                 [](uv_write_t* req, int) { delete static_cast<Write*>(req->data); }) != 0) {
      delete w;
    }
    return;
  }
  uv_udp_t* socket = peer.link == AvLink::Oc ? oc : udp;
  w->udp.data = w;
  if (!socket || uv_udp_send(&w->udp, socket, &buf, 1, reinterpret_cast<const sockaddr*>(&peer.address),
                             [](uv_udp_send_t* req, int) { delete static_cast<Write*>(req->data); }) != 0) {
    delete w;
  }
}

// Runs fn once on the loop thread after ms milliseconds. The timer stays in the timers set while
// it is pending, so that stop can close it and free fn without running it.
void AvServer::Impl::after(uint32_t ms, std::function<void()> fn) {
  auto* timer = new uv_timer_t();
  uv_timer_init(&loop, timer);
  timer->data = new std::function<void()>(std::move(fn));
  timers.insert(timer);
  uv_timer_start(timer, [](uv_timer_t* t) {
    auto* work = static_cast<std::function<void()>*>(t->data);
    Impl* self = static_cast<Impl*>(t->loop->data);
    // Leaves the set before the work runs, since from here on this callback frees the timer; stop
    // would otherwise close it a second time.
    self->timers.erase(t);
    (*work)();
    delete work;
    uv_close(reinterpret_cast<uv_handle_t*>(t), [](uv_handle_t* h) { delete reinterpret_cast<uv_timer_t*>(h); });
  }, ms, 0);
}

// Returns null when the frame passes without faults. Settings for the client's own uin replace
// those for uin 0 completely: if they list subCmds and this one is missing, the uin 0 settings are
// not tried.
AvGate* AvServer::Impl::gate(uint64_t uin, AvDirection direction, uint16_t subCmd) {
  AvFaults faults;
  uint64_t owner = uin;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = faultSettings.find({uin, direction});
    if (it == faultSettings.end()) {
      owner = 0;
      it = faultSettings.find({0, direction});
    }
    if (it == faultSettings.end()) return nullptr;
    if (!it->second.subCmds.empty() && it->second.subCmds.count(subCmd) == 0) return nullptr;
    faults = it->second;
  }
  // The gate is keyed by the client even when the uin 0 settings apply, so each client has its own
  // random sequence and held frame. It copies the settings on first use; setFaults clears the
  // gates so that new settings take hold.
  auto key = std::make_pair(uin, direction);
  auto g = gates.find(key);
  if (g == gates.end()) {
    AvGate fresh;
    fresh.faults = faults;
    // Each client draws from its own sequence: one client's traffic does
    // not move another's decisions.
    fresh.rng.seed(faults.seed ^ (uin * 0x9E3779B97F4A7C15ull) ^ (owner == 0 ? 0 : 1));
    g = gates.emplace(key, std::move(fresh)).first;
  }
  return &g->second;
}

// Draws the fate of one frame through `g`: three draws per frame, always
// taken, so the decisions of later frames do not depend on earlier fates.
AvFate AvServer::Impl::drawFate(AvGate& g, uint64_t uin, AvDirection direction, uint16_t subCmd, uint32_t seq) {
  std::uniform_real_distribution<double> percent(0.0, 100.0);
  const double loss = percent(g.rng);
  const double reorder = percent(g.rng);
  const uint64_t jitterDraw = g.rng();
  AvFate fate;
  fate.uin = uin;
  fate.direction = direction;
  fate.subCmd = subCmd;
  fate.seq = seq;
  // An entry in lose is used up by its first match, so a frame sent again with the same subCmd and
  // seq is not lost for this reason.
  const auto chosen = g.faults.lose.find({subCmd, seq});
  const bool lose = chosen != g.faults.lose.end();
  if (lose) g.faults.lose.erase(chosen);
  // The draws lie in 0 up to but not including 100, so 0 percent never drops a frame and 100
  // percent drops each one. A dropped frame is not marked as reordered.
  fate.dropped = loss < g.faults.lossPercent || lose;
  fate.reordered = !fate.dropped && reorder < g.faults.reorderPercent;
  // The + 1 makes the full jitter reachable. With a delay of 20, a jitter of 10 and a draw of 37,
  // 37 % 11 = 4 gives 24 ms; the range is 20 to 30.
  fate.delayMs = g.faults.delayMs +
                 (g.faults.jitterMs ? static_cast<uint32_t>(jitterDraw % (g.faults.jitterMs + 1)) : 0);
  return fate;
}

// Both the next frame and the 50 ms timer call this. The flag is cleared on the first call, so the
// held frame goes out once.
void AvServer::Impl::flushHeld(uint64_t uin) {
  auto it = gates.find({uin, AvDirection::ToClient});
  if (it == gates.end() || !it->second.hasHeld) return;
  it->second.hasHeld = false;
  writeRaw(it->second.heldPeer, it->second.held);
}

// isReply marks answers to a request; duplicating and misaddressing apply to those alone. Without
// a gate the frame is recorded and written at once. The record comes before the write, so a frame
// is in the records by the time the client can react to it.
void AvServer::Impl::sendTo(uint64_t peerId, uint64_t uin, const std::string& frame, bool isReply) {
  if (sendCut(peerId, uin, frame)) return;
  AvHead head;
  avframe::readHead(frame, head);
  AvFrameRecord out;
  auto pit = peers.find(peerId);
  out.link = pit == peers.end() ? AvLink::Tcp : pit->second.link;
  out.direction = AvDirection::ToClient;
  out.clientId = peerId;
  out.kind = head.kind;
  out.subCmd = head.subCmd;
  out.seq = head.seq;
  out.uin = head.uin;
  out.roomId = head.roomId;
  out.bytes = frame;
  AvGate* g = gate(uin, AvDirection::ToClient, head.subCmd);
  if (!g) {
    record(out);
    writeRaw(peerId, frame);
    return;
  }
  std::string bytes = frame;
  // The uin takes 8 bytes from offset 9, hence the minimum of 17 bytes. The recorded bytes show
  // the changed uin, while the record's uin field keeps the one read before the change.
  if (isReply && g->faults.misaddressReplies && bytes.size() >= 17) {
    avwire::Writer w;
    w.u64(uin + 1);
    bytes.replace(9, 8, w.str());
  }
  const AvFate fate = drawFate(*g, uin, AvDirection::ToClient, head.subCmd, head.seq);
  {
    std::lock_guard<std::mutex> lock(mutex);
    fateLog.push_back(fate);
  }
  // A dropped frame appears in the fate log and in the counter, but not among the recorded frames.
  if (fate.dropped) {
    count(&AvCounters::dropped);
    return;
  }
  out.bytes = bytes;
  record(out);
  const int copies = isReply && g->faults.duplicateReplies ? 2 : 1;
  // Captures the bytes by value, since a delayed delivery runs after this call has returned.
  auto deliver = [this, peerId, bytes, copies] {
    for (int i = 0; i < copies; ++i) writeRaw(peerId, bytes);
  };
  // One frame per client is held at a time. If A is held and B follows, B is written first and
  // flushHeld then sends A. A second reordered frame meanwhile goes the normal way, which releases
  // the first.
  if (fate.reordered && !g->hasHeld) {
    g->held = bytes;
    g->heldPeer = peerId;
    g->hasHeld = true;
    // Sent behind the next frame, or on its own once nothing follows.
    after(50, [this, uin] { flushHeld(uin); });
    return;
  }
  if (fate.delayMs > 0) {
    // The held frame is flushed after the delayed one has been written, not when it was scheduled;
    // otherwise the held frame would go out first and nothing would be reordered.
    after(fate.delayMs, [this, deliver, uin] {
      deliver();
      flushHeld(uin);
    });
  } else {
    deliver();
    flushHeld(uin);
  }
}

// --- public interface --------------------------------------------------------

AvServer::AvServer() : impl_(std::make_unique<Impl>()) {}
// The loop thread uses Impl, so it must have ended before impl_ is destroyed.
AvServer::~AvServer() { stop(); }

// Restarts a running server. Records, counters and fates are cleared here rather than in stop, so
// they can still be read after a stop. Fault settings are cleared too, so setFaults must be called
// after start; the answer settings, such as the server list, are kept.
bool AvServer::start(const AvServerOptions& options, std::string* error) {
  // Applies to the whole process: a write to a connection the client has closed then returns an
  // error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  stop();
  Impl& d = *impl_;
  d.options = options;
  d.secret = options.secret.empty()
                 ? plat::BuildSettings::shared().string(avserver_loop::kSecretSetting)
                 : options.secret;
  if (d.secret.empty()) {
    if (error) *error = "no room signature secret";
    return false;
  }
  d.peers.clear();
  d.udpPeers.clear();
  d.rooms.clear();
  d.gates.clear();
  d.openPushes.clear();
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    d.records.clear();
    d.records.setLimits(options.maxRecords, options.maxRecordBytes);
    d.nextRecord = 0;
    d.counters = {};
    d.fateLog.clear();
    d.faultSettings.clear();
  }
  uv_loop_init(&d.loop);
  d.loop.data = impl_.get();
  // Each bind runs only if the one before succeeded, so error describes the first failure and a
  // null oc stands for a failure of any of the three.
  d.tcpListener = d.listenTcp(options.tcpPort, &d.tcpPort, error);
  if (d.tcpListener) d.udp = d.bindUdp(options.udpPort, &d.udpPort, AvLink::Udp, error);
  if (d.udp) d.oc = d.bindUdp(options.ocPort, &d.ocPort, AvLink::Oc, error);
  if (!d.oc) {
    if (d.tcpListener) {
      uv_close(reinterpret_cast<uv_handle_t*>(d.tcpListener), [](uv_handle_t* h) { delete reinterpret_cast<uv_tcp_t*>(h); });
    }
    if (d.udp) {
      uv_close(reinterpret_cast<uv_handle_t*>(d.udp), [](uv_handle_t* h) { delete reinterpret_cast<uv_udp_t*>(h); });
    }
    d.tcpListener = nullptr;
    d.udp = nullptr;
    // Runs the pending close callbacks, which free the handles. uv_loop_close would report the
    // loop as busy while handles are still open.
    uv_run(&d.loop, UV_RUN_DEFAULT);
    uv_loop_close(&d.loop);
    d.tcpPort = d.udpPort = d.ocPort = 0;
    return false;
  }
  // The task queue is opened before the thread starts, so a task can be posted as soon as start
  // returns.
  d.tasks.open(&d.loop);
  d.running = true;
  Impl* self = impl_.get();
  d.thread = std::thread([self] { uv_run(&self->loop, UV_RUN_DEFAULT); });
  return true;
}

// Does nothing when not running. It must not be called on the loop thread, which it joins. The
// handles are closed in a task because libuv handles may be touched on the loop thread only;
// uv_run returns once they are gone.
void AvServer::stop() {
  Impl& d = *impl_;
  if (!d.running) return;
  d.tasks.post([&d] {
    for (auto& [id, peer] : d.peers) {
      // closeConn leaves the entry in peers, so this iteration stays valid.
      if (peer.conn) d.closeConn(peer.conn);
    }
    for (uv_timer_t* t : d.timers) {
      // Work still waiting is freed without being run, so delayed and held frames are not sent
      // after a stop.
      delete static_cast<std::function<void()>*>(t->data);
      uv_close(reinterpret_cast<uv_handle_t*>(t), [](uv_handle_t* h) { delete reinterpret_cast<uv_timer_t*>(h); });
    }
    d.timers.clear();
    // The listener may be null already, after setRefuseTcp(true).
    if (d.tcpListener) {
      uv_close(reinterpret_cast<uv_handle_t*>(d.tcpListener), [](uv_handle_t* h) { delete reinterpret_cast<uv_tcp_t*>(h); });
      d.tcpListener = nullptr;
    }
    for (uv_udp_t** s : {&d.udp, &d.oc}) {
      uv_close(reinterpret_cast<uv_handle_t*>(*s), [](uv_handle_t* h) { delete reinterpret_cast<uv_udp_t*>(h); });
      *s = nullptr;
    }
    d.tasks.close();
  });
  d.thread.join();
  uv_loop_close(&d.loop);
  d.running = false;
  d.tcpPort = d.udpPort = d.ocPort = 0;
  d.tasks.clear();
  d.changed.notify_all();
}

bool AvServer::isRunning() const { return impl_->running; }
uint16_t AvServer::tcpPort() const { return impl_->tcpPort; }
uint16_t AvServer::udpPort() const { return impl_->udpPort; }
uint16_t AvServer::ocPort() const { return impl_->ocPort; }
const AvServerOptions& AvServer::options() const { return impl_->options; }

// Uses the secret that start settled on, from the options or the build settings, so call it after
// start.
std::string AvServer::signatureFor(uint64_t tinyId, uint32_t relationId) const {
  return roomSignature(impl_->secret, tinyId, relationId);
}

// This and the setters below store under the mutex, so they may be called while the loop runs.
void AvServer::setServerList(std::vector<AvEntry> entries) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->serverList = std::move(entries);
}

void AvServer::setHelloAnswer(std::optional<uint16_t> uplinkLoss, std::string key) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->helloLoss = uplinkLoss;
  impl_->helloKey = std::move(key);
}

void AvServer::setPbHelloAnswer(AvPbHelloAnswer answer) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->pbHelloAnswer = answer;
}

std::vector<std::string> AvServer::helloUploads() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return std::vector<std::string>(impl_->helloUploads.begin(), impl_->helloUploads.end());
}

void AvServer::setChangeStateResult(uint32_t result) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->changeStateResult = result;
}

void AvServer::setMicItems(uint32_t item2, uint32_t item3, uint8_t item4, uint8_t item5) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->micItem2 = item2;
  impl_->micItem3 = item3;
  impl_->micItem4 = item4;
  impl_->micItem5 = item5;
}

void AvServer::setAbilityResult(std::optional<uint32_t> value, bool withChangeReply) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->abilityResult = value;
  impl_->abilityChangeReply = withChangeReply;
}

bool AvServer::pushBan(uint64_t uin, uint8_t type, uint64_t bannedUin, uint32_t time, uint32_t remainTime,
                       uint32_t reserve) {
  // The body has 21 bytes: 1 for the type, 8 for the banned uin and three words of 4.
  avwire::Writer w;
  w.u8(type).u64(bannedUin).u32(time).u32(remainTime).u32(reserve);
  return push(uin, kAvBanPush, w.str());
}

bool AvServer::pushKickOut(uint64_t uin, uint8_t clientType) {
  // The body has 11 bytes, with the client type at offset 6 and zeros around it.
  avwire::Writer w;
  w.u32(0).u16(0).u8(clientType).u32(0);
  return push(uin, kAvKickOutPush, w.str());
}

// Sends to the first room found that has uin as a member, and returns false if there is none. The
// work runs on the loop thread, and sync returns after it, so sent can be captured by reference.
bool AvServer::push(uint64_t uin, uint16_t subCmd, const std::string& body) {
  bool sent = false;
  Impl& d = *impl_;
  d.tasks.sync([&] {
    for (auto& [roomId, room] : d.rooms) {
      if (room.members.count(uin)) {
        d.pushTo(roomId, uin, subCmd, body);
        sent = true;
        return;
      }
    }
  }, d.thread.get_id());
  return sent;
}

bool AvServer::pushPb(uint64_t uin, uint16_t subCmd, const std::string& body) {
  bool sent = false;
  Impl& d = *impl_;
  d.tasks.sync([&] {
    for (auto& [roomId, room] : d.rooms) {
      auto it = room.members.find(uin);
      if (it == room.members.end()) continue;
      const uint32_t seq = d.nextPushSeq++;
      // The push is entered under its uin and sequence number before it is sent, so an answer from
      // the client can be matched however quickly it comes.
      d.openPushes[{uin, seq}] = subCmd;
      d.sendTo(it->second.peerId, uin, avframe::pbPacket(seq, subCmd, uin, roomId, room.roomWord, body), false);
      sent = true;
      return;
    }
  }, d.thread.get_id());
  return sent;
}

// The settings are stored before the gates are cleared, so a gate made in between from the old
// ones is removed too. Clearing restarts the random sequences of all clients, not just of this
// uin.
void AvServer::setFaults(uint64_t uin, AvDirection direction, AvFaults faults) {
  Impl& d = *impl_;
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    d.faultSettings[{uin, direction}] = faults;
  }
  // Gates start again from the seed.
  if (d.running) d.tasks.sync([&] { d.gates.clear(); }, d.thread.get_id());
}

void AvServer::clearFaults() {
  Impl& d = *impl_;
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    d.faultSettings.clear();
  }
  if (d.running) d.tasks.sync([&] { d.gates.clear(); }, d.thread.get_id());
}

std::vector<AvFate> AvServer::fates() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->fateLog;
}

// Goes through all rooms, as a uin may be a member of several. Only the connection is closed here,
// the membership stays; a member reached by UDP has no connection, so the result is then false.
bool AvServer::dropTcp(uint64_t uin) {
  bool dropped = false;
  Impl& d = *impl_;
  d.tasks.sync([&] {
    for (auto& [roomId, room] : d.rooms) {
      auto it = room.members.find(uin);
      if (it == room.members.end()) continue;
      auto p = d.peers.find(it->second.peerId);
      if (p != d.peers.end() && p->second.conn) {
        d.closeConn(p->second.conn);
        dropped = true;
      }
    }
  }, d.thread.get_id());
  return dropped;
}

// Closes only the listener, so connections already made live on. Listening again uses the port
// stored at the start, so clients find the server where it was. If that bind fails the listener
// stays null, and another call with false tries again.
void AvServer::setRefuseTcp(bool refuse) {
  Impl& d = *impl_;
  d.tasks.sync([&] {
    if (refuse && d.tcpListener) {
      uv_close(reinterpret_cast<uv_handle_t*>(d.tcpListener), [](uv_handle_t* h) { delete reinterpret_cast<uv_tcp_t*>(h); });
      d.tcpListener = nullptr;
    } else if (!refuse && !d.tcpListener) {
      uint16_t bound = 0;
      d.tcpListener = d.listenTcp(d.tcpPort, &bound, nullptr);
    }
  }, d.thread.get_id());
}

std::optional<std::string> streamMedia(const AvFrameRecord& frame) {
  AvHead head;
  if (!avframe::readHead(frame.bytes, head)) return std::nullopt;
  // For udt frames only the low byte selects the kind: 0x0312 is compared as 0x12. Other frames
  // are compared by the full subCmd below.
  const uint16_t base = static_cast<uint16_t>(head.subCmd & 0xFF);
  if (head.udt) {
    if (base == kAvUdtData || base == kAvUdtDataIn || base == kAvUdtResend) return head.body;
    return std::nullopt;
  }
  // A stream's body: the send tick, then the media.
  if ((head.subCmd == kAvStreamUp || head.subCmd == kAvStreamDown) && head.body.size() >= 4) {
    return head.body.substr(4);
  }
  return std::nullopt;
}

std::vector<AvFrameRecord> AvServer::frames() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->records.list();
}

// Frames recorded before the call count as well, and the first match in the records is returned.
// match runs with the mutex held, so it must not call frames(), counters() or other methods that
// lock it: that would deadlock. A timeout gives nullopt.
std::optional<AvFrameRecord> AvServer::waitForFrame(const std::function<bool(const AvFrameRecord&)>& match,
                                                    std::chrono::milliseconds timeout) {
  Impl& d = *impl_;
  std::unique_lock<std::mutex> lock(d.mutex);
  std::optional<AvFrameRecord> found;
  d.changed.wait_for(lock, timeout, [&] {
    for (const auto& r : d.records) {
      if (match(r)) {
        found = r;
        return true;
      }
    }
    return false;
  });
  return found;
}

// Copies the list on the loop thread, which owns the rooms. An unknown room gives an empty list.
std::vector<AvMember> AvServer::members(uint32_t roomId) const {
  std::vector<AvMember> out;
  Impl& d = *impl_;
  d.tasks.sync([&] {
    auto it = d.rooms.find(roomId);
    if (it == d.rooms.end()) return;
    for (const auto& [uin, m] : it->second.members) out.push_back({uin, m.cFlag, m.clientType});
  }, d.thread.get_id());
  return out;
}

// Gives 0 for an unknown room, which cannot be told from a room whose sequence is 0.
uint32_t AvServer::updateSequence(uint32_t roomId) const {
  uint32_t seq = 0;
  Impl& d = *impl_;
  d.tasks.sync([&] {
    auto it = d.rooms.find(roomId);
    if (it != d.rooms.end()) seq = it->second.updateSeq;
  }, d.thread.get_id());
  return seq;
}

AvCounters AvServer::counters() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->counters;
}

// Returns at once if done already holds, and false if it still does not at the timeout. done runs
// under the mutex, so it must look only at the counters passed to it and not call counters().
bool AvServer::waitForCounters(const std::function<bool(const AvCounters&)>& done,
                               std::chrono::milliseconds timeout) {
  Impl& d = *impl_;
  std::unique_lock<std::mutex> lock(d.mutex);
  return d.changed.wait_for(lock, timeout, [&] { return done(d.counters); });
}

}  // namespace testnet
