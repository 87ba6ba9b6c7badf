#include "testnet/imserver/ImServer.h"

#include <algorithm>
#include <csignal>
#include <cctype>
#include <future>

#include <unistd.h>

#include "imkit/DrxSDK/source/net/DRXTcpConnection.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "platform/Crypto.h"
#include "testnet/imserver/ImServerImpl.h"

namespace testnet {

const char* const kCmdCorrectTime = "Client.CorrectTime";
const char* const kCmdHeartbeatAlive = "Heartbeat.Alive";
const char* const kCmdHelloPush = "SSO.HelloPush";
const char* const kCmdConfigPush = "ConfigPushSvc.PushReq";
const char* const kCmdStatReg = "im_open_status.stat_reg";
const char* const kCmdStatHello = "im_open_status.stat_hello";
const char* const kCmdForceOffline = "im_open_status.stat_forceoffline";
const char* const kCmdQueryHb = "im_open_status.stat_queryhb";
const char* const kCmdUserData = "yor.userdata";
const char* const kCmdConnReport = "CliLogSvc.YorUpload";
const char* const kWifiTestPagePath = "/wifitest.html";
const char* const kConfigListPath = "/configsvr/openlist.jsp";
const char* const kCmdTransEmp = "nalvo64.trans_emp";
const char* const kCmdTransEmpTest = "nalvo64.trans_emp_test";

namespace {

constexpr size_t kLengthPrefix = 4;
constexpr size_t kMaxHttpHead = 16 * 1024;
constexpr size_t kReadChunk = 64 * 1024;
// Pushes are numbered far above the client's sequence numbers (network
// numbers below 1000001, application numbers ten million above them).
constexpr uint32_t kFirstPushSequence = 0x70000000u;
constexpr uint32_t kDefaultHelloInterval = 300;
constexpr size_t kTicketSize = 64;
constexpr size_t kKeySize = 16;

const char* const kHttpOkHead = "HTTP/1.1 200 OK\r\nServer: SSO\r\n";

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string trim(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r')) --e;
  return text.substr(b, e - b);
}

std::string httpAnswer(const std::string& body) {
  return std::string(kHttpOkHead) + "Content-Type: application/octet-stream\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string httpError(int status, const char* reason) {
  return "HTTP/1.1 " + std::to_string(status) + " " + reason +
         "\r\nServer: SSO\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// A 16-byte key from the build settings (32 hexadecimal digits); empty
// when missing or malformed.
std::string keyFromSettings(const std::string& path) {
  const auto bytes = plat::BuildSettings::shared().hexBytes(path, kKeySize);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

struct WriteRequest {
  uv_write_t req{};
  std::string bytes;
};

struct DelayedSend {
  uv_timer_t timer{};
  ImServer::Impl* server = nullptr;
  uint64_t connectionId = 0;
  std::string frame;
};

}  // namespace

// --- loop plumbing ----------------------------------------------------------

void ImServer::Impl::post(std::function<void()> fn) { tasks.post(std::move(fn)); }

void ImServer::Impl::sync(const std::function<void()>& fn) {
  if (running) tasks.sync(fn, thread.get_id());
}

void ImServer::Impl::log(const std::string& line) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    logLines.push_back(line);
  }
  plat::ConsoleLog::log("imserver: " + line);
}

uint32_t ImServer::Impl::now() const {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (serverTime) return *serverTime;
  }
  return static_cast<uint32_t>(plat::Clock::current().unixSeconds());
}

uv_tcp_t* ImServer::Impl::listen(SsoLink link, uint16_t port, uint16_t* bound,
                                 std::string* error, int adoptFd) {
  sockaddr_in address{};
  int rc = uv_ip4_addr(options.bindAddress.c_str(), port, &address);
  auto* listener = new uv_tcp_t();
  uv_tcp_init(&loop, listener);
  listener->data = reinterpret_cast<void*>(static_cast<uintptr_t>(link == SsoLink::Tcp ? 0 : 1));
  if (adoptFd >= 0) {
    rc = uv_tcp_open(listener, adoptFd);
    if (rc != 0) ::close(adoptFd);
  } else if (rc == 0) {
    rc = uv_tcp_bind(listener, reinterpret_cast<const sockaddr*>(&address), 0);
  }
  if (rc == 0) {
    rc = uv_listen(reinterpret_cast<uv_stream_t*>(listener), 64, [](uv_stream_t* s, int status) {
      if (status < 0) return;
      auto* self = static_cast<ImServer::Impl*>(s->loop->data);
      self->accept(s, s->data == nullptr ? SsoLink::Tcp : SsoLink::Http);
    });
  }
  if (rc != 0) {
    closeListener(listener);
    if (error) {
      *error = "cannot listen on " + options.bindAddress + ":" + std::to_string(port) + ": " +
               uv_strerror(rc);
    }
    return nullptr;
  }
  sockaddr_in name{};
  int length = sizeof name;
  uv_tcp_getsockname(listener, reinterpret_cast<sockaddr*>(&name), &length);
  *bound = ntohs(name.sin_port);
  return listener;
}

void ImServer::Impl::closeListener(uv_tcp_t*& listener) {
  if (!listener) return;
  uv_close(reinterpret_cast<uv_handle_t*>(listener),
           [](uv_handle_t* h) { delete reinterpret_cast<uv_tcp_t*>(h); });
  listener = nullptr;
}

void ImServer::Impl::accept(uv_stream_t* listener, SsoLink link) {
  auto* conn = new ImConnection();
  conn->server = this;
  conn->link = link;
  uv_tcp_init(&loop, &conn->handle);
  conn->handle.data = conn;
  if (uv_accept(listener, reinterpret_cast<uv_stream_t*>(&conn->handle)) != 0) {
    uv_close(reinterpret_cast<uv_handle_t*>(&conn->handle),
             [](uv_handle_t* h) { delete static_cast<ImConnection*>(h->data); });
    return;
  }
  conn->id = nextConnectionId++;
  conn->heard = plat::Clock::current().monotonicNow();
  if (connections.size() >= options.maxConnections) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++accepted;
    }
    log("connection " + std::to_string(conn->id) + " over the limit of " +
        std::to_string(options.maxConnections) + "; closing it");
    conn->closing = true;
    uv_close(reinterpret_cast<uv_handle_t*>(&conn->handle),
             [](uv_handle_t* h) { delete static_cast<ImConnection*>(h->data); });
    return;
  }
  sockaddr_in peer{};
  int peerLength = sizeof peer;
  if (uv_tcp_getpeername(&conn->handle, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0) {
    char text[INET_ADDRSTRLEN] = {};
    uv_ip4_name(&peer, text, sizeof text);
    conn->peerAddress = text;
    conn->peerPort = ntohs(peer.sin_port);
  }
  connections[conn->id] = conn;
  {
    std::lock_guard<std::mutex> lock(mutex);
    ++accepted;
  }
  if (auto due = deadlineOf(*conn); due && idleWatch) idleWatch->arm(*due);
  uv_read_start(
      reinterpret_cast<uv_stream_t*>(&conn->handle),
      [](uv_handle_t*, size_t, uv_buf_t* buf) {
        buf->base = new char[kReadChunk];
        buf->len = kReadChunk;
      },
      [](uv_stream_t* s, ssize_t n, const uv_buf_t* buf) {
        auto* c = static_cast<ImConnection*>(s->data);
        c->server->onRead(c, n, buf);
        delete[] buf->base;
      });
}

void ImServer::Impl::onRead(ImConnection* conn, ssize_t n, const uv_buf_t* buf) {
  if (conn->closing) return;
  if (n < 0) {
    close(conn);
    return;
  }
  if (n > 0) conn->heard = plat::Clock::current().monotonicNow();
  if (conn->link == SsoLink::Tcp) {
    readTcp(conn, std::string_view(buf->base, static_cast<size_t>(n)));
    if (!conn->closing) noteBuffered(conn, conn->frames.buffered());
  } else {
    conn->input.append(buf->base, static_cast<size_t>(n));
    readHttp(conn);
    if (!conn->closing) noteBuffered(conn, conn->input.size());
  }
}

void ImServer::Impl::noteBuffered(ImConnection* conn, size_t buffered) {
  bufferedInput = bufferedInput - conn->buffered + buffered;
  conn->buffered = buffered;
  if (buffered == 0) {
    conn->partialSince.reset();
    return;
  }
  if (!conn->partialSince) {
    conn->partialSince = conn->heard;
    if (auto due = deadlineOf(*conn); due && idleWatch) idleWatch->arm(*due);
  }
  if (bufferedInput > options.maxBufferedInput) {
    badFrame(conn, "partial input over the server's limit of " +
                       std::to_string(options.maxBufferedInput) + " bytes");
  }
}

std::optional<plat::MonoTime> ImServer::Impl::deadlineOf(const ImConnection& conn) const {
  std::optional<plat::MonoTime> due;
  if (options.idleTimeout.count() > 0) due = conn.heard + plat::Duration(options.idleTimeout);
  if (conn.partialSince && options.partialTimeout.count() > 0) {
    const plat::MonoTime partialDue = *conn.partialSince + plat::Duration(options.partialTimeout);
    if (!due || partialDue < *due) due = partialDue;
  }
  return due;
}

void ImServer::Impl::sweepIdle() {
  const plat::MonoTime now = plat::Clock::current().monotonicNow();
  std::vector<ImConnection*> expired;
  std::optional<plat::MonoTime> next;
  for (auto& [id, conn] : connections) {
    const std::optional<plat::MonoTime> due = deadlineOf(*conn);
    if (!due) continue;
    if (*due <= now) {
      expired.push_back(conn);
    } else if (!next || *due < *next) {
      next = due;
    }
  }
  for (ImConnection* conn : expired) {
    log(std::string(conn->partialSince ? "half-sent" : "idle") + " connection " +
        std::to_string(conn->id) + " timed out; closing it");
    close(conn);
  }
  if (next && idleWatch) idleWatch->arm(*next);
}

void ImServer::Impl::readTcp(ImConnection* conn, std::string_view bytes) {
  std::vector<std::string> frames;
  const bool ok = conn->frames.Append(bytes, &frames);
  for (const std::string& frame : frames) {
    if (conn->closing) return;
    processFrame(conn, frame);
  }
  if (!ok && !conn->closing) {
    badFrame(conn, "frame length " + std::to_string(conn->frames.badLength()) + " out of range");
  }
}

void ImServer::Impl::readHttp(ImConnection* conn) {
  while (!conn->closing) {
    const size_t end = conn->input.find("\r\n\r\n");
    if (end == std::string::npos) {
      if (conn->input.size() > kMaxHttpHead) badFrame(conn, "HTTP head too long");
      return;
    }
    const std::string head = conn->input.substr(0, end);
    std::vector<std::string> lines;
    for (size_t at = 0; at <= head.size();) {
      size_t next = head.find("\r\n", at);
      if (next == std::string::npos) next = head.size();
      lines.push_back(head.substr(at, next - at));
      at = next + 2;
    }
    const std::string& requestLine = lines.front();
    const size_t sp1 = requestLine.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? sp1 : requestLine.find(' ', sp1 + 1);
    if (sp2 == std::string::npos || requestLine.compare(sp2 + 1, std::string::npos, "HTTP/1.1") != 0) {
      badFrame(conn, "bad HTTP request line");
      return;
    }
    const std::string method = requestLine.substr(0, sp1);
    const std::string path = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    std::optional<size_t> contentLength;
    std::map<std::string, std::string> headers;
    for (size_t i = 1; i < lines.size(); ++i) {
      const size_t colon = lines[i].find(':');
      if (colon == std::string::npos) continue;
      const std::string name = lower(trim(lines[i].substr(0, colon)));
      const std::string value = trim(lines[i].substr(colon + 1));
      headers[name] = value;
      if (name != "content-length") continue;
      if (value.empty() || value.size() > 9 ||
          !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        badFrame(conn, "bad Content-Length");
        return;
      }
      contentLength = std::stoul(value);
    }
    if (method == "GET" && path.substr(0, path.find('?')) == kWifiTestPagePath) {
      conn->input.erase(0, end + 4);
      const std::string page = plat::BuildSettings::shared().string(
                                   "imServerSets." + options.serverSet + ".wifiTestPageMarker") +
                               "\n";
      write(conn, std::string(kHttpOkHead) + "Content-Type: text/plain\r\nContent-Length: " +
                      std::to_string(page.size()) + "\r\n\r\n" + page);
      continue;
    }
    const size_t maxBody = isLogStorePath(path) ? options.maxLogUploadBody : kTcpMaxFrameLength;
    if (method != "POST" || !contentLength || *contentLength > maxBody) {
      write(conn, httpError(400, "Bad Request"));
      badFrame(conn, "refused HTTP request " + method + " " + path);
      return;
    }
    if (conn->input.size() < end + 4 + *contentLength) return;
    const std::string body = conn->input.substr(end + 4, *contentLength);
    conn->input.erase(0, end + 4 + *contentLength);
    if (path == "/") {
      if (body.size() < kLengthPrefix || readBE32(body) != body.size()) {
        badFrame(conn, "HTTP body is not one frame");
        return;
      }
      processFrame(conn, body);
    } else if (isLogStorePath(path)) {
      write(conn, handleLogUpload(path, headers, body));
    } else if (path == kConfigListPath) {
      if (auto answer = handleConfigList(body)) {
        write(conn, httpAnswer(*answer));
      } else {
        write(conn, httpError(400, "Bad Request"));
        badFrame(conn, "server-list request does not decode");
        return;
      }
    } else {
      log("no such path " + path);
      write(conn, httpError(404, "Not Found"));
    }
  }
}

// --- requests and replies ---------------------------------------------------

std::optional<std::string> ImServer::Impl::keyOfTicket(const std::string& ticket,
                                                       const std::string& account) {
  std::lock_guard<std::mutex> lock(mutex);
  auto it = tickets.find(ticket);
  // A ticket opens frames of the account it was issued to only.
  if (it == tickets.end() || it->second.first != account) return std::nullopt;
  return it->second.second;
}

void ImServer::Impl::processFrame(ImConnection* conn, std::string_view frame) {
  SsoRequestRecord record;
  SsoSeal seal;
  std::string why;
  if (!codec->decodeRequest(frame, &record, &seal, &why)) {
    badFrame(conn, why);
    return;
  }
  record.connectionId = conn->id;
  record.link = conn->link;
  record.peerAddress = conn->peerAddress;
  record.peerPort = conn->peerPort;
  conn->seals[record.account] = seal;
  conn->lastAccount = record.account;
  {
    std::lock_guard<std::mutex> lock(mutex);
    record.index = nextRecordIndex++;
    // Only numbers the pushes have still to pass can clash with them.
    if (record.sequence >= nextPushSequence) {
      usedSequences.insert(record.sequence);
      if (usedSequences.size() > options.maxRecords) usedSequences.erase(std::prev(usedSequences.end()));
    }
    records.push_back(record);
  }
  recordCv.notify_all();
  answer(conn, record, seal);
}

std::optional<Fault> ImServer::Impl::takeFault(const std::string& command) {
  std::lock_guard<std::mutex> lock(mutex);
  for (auto it = faults.begin(); it != faults.end(); ++it) {
    if (!it->command.empty() && it->command != command) continue;
    if (it->skip > 0) {
      --it->skip;
      return std::nullopt;
    }
    Fault fault = *it;
    if (it->times > 0 && --it->times == 0) faults.erase(it);
    return fault;
  }
  return std::nullopt;
}

void ImServer::Impl::answer(ImConnection* conn, const SsoRequestRecord& record,
                            const SsoSeal& seal) {
  const std::optional<Fault> fault = takeFault(record.command);
  std::optional<SsoReply> reply;
  if (fault) {
    switch (fault->kind) {
      case FaultKind::DropReply:
        log("dropping the reply to " + record.command);
        return;
      case FaultKind::ResetConnection:
        log("resetting connection " + std::to_string(conn->id) + " at " + record.command);
        reset(conn);
        return;
      case FaultKind::MalformedFrame: {
        // A length that counts itself and a body whose account-number
        // length runs past the end.
        std::string bad("\x00\x00\x00\x10\x00\x00\x07\xd0\x00\x00\xff\xff\xff\xff\x00\x00", 16);
        log("sending a malformed frame for " + record.command);
        send(conn, bad);
        return;
      }
      case FaultKind::MalformedHead:
        log("sending a malformed head for " + record.command);
        if (conn->link == SsoLink::Http) {
          write(conn, httpError(500, "Internal Server Error"));
        } else {
          write(conn, std::string("\x00\x00\x00\x02\x00\x00", 6));
        }
        return;
      case FaultKind::ReturnCode:
        reply = SsoReply{fault->returnCode, fault->message, {}, {}, false};
        break;
      case FaultKind::DelayReply:
        break;
    }
  }
  if (!reply) {
    std::function<void(ImConnection*, const SsoRequestRecord&, const SsoSeal&)> deferred;
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto it = deferredHandlers.find(record.command);
      if (it != deferredHandlers.end()) deferred = it->second;
    }
    if (deferred) {
      deferred(conn, record, seal);
      return;
    }
  }
  if (!reply) {
    SsoHandler handler;
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto it = handlers.find(record.command);
      if (it != handlers.end()) handler = it->second;
    }
    if (!handler) {
      log("no handler for " + record.command);
      return;
    }
    reply = handler(record);
    if (!reply) return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (compressAll) reply->compress = true;
  }
  std::string frame = codec->encodeResponse(seal, record.sequence, record.command, *reply);
  if (fault && fault->kind == FaultKind::DelayReply) {
    sendLater(conn->id, std::move(frame), fault->delay);
  } else {
    send(conn, std::move(frame));
  }
}

void ImServer::Impl::send(ImConnection* conn, std::string frame) {
  if (conn->link == SsoLink::Http) {
    write(conn, httpAnswer(frame));
  } else {
    write(conn, std::move(frame));
  }
}

void ImServer::Impl::sendLater(uint64_t connectionId, std::string frame,
                               std::chrono::milliseconds delay) {
  auto* delayed = new DelayedSend();
  delayed->server = this;
  delayed->connectionId = connectionId;
  delayed->frame = std::move(frame);
  uv_timer_init(&loop, &delayed->timer);
  delayed->timer.data = delayed;
  uv_timer_start(
      &delayed->timer,
      [](uv_timer_t* t) {
        auto* d = static_cast<DelayedSend*>(t->data);
        auto it = d->server->connections.find(d->connectionId);
        if (it != d->server->connections.end()) d->server->send(it->second, std::move(d->frame));
        uv_close(reinterpret_cast<uv_handle_t*>(t),
                 [](uv_handle_t* h) { delete static_cast<DelayedSend*>(h->data); });
      },
      static_cast<uint64_t>(delay.count()), 0);
}

void ImServer::Impl::write(ImConnection* conn, std::string bytes) {
  if (conn->closing) return;
  auto* request = new WriteRequest();
  request->bytes = std::move(bytes);
  request->req.data = request;
  uv_buf_t buf = uv_buf_init(request->bytes.data(), static_cast<unsigned>(request->bytes.size()));
  const int rc = uv_write(&request->req, reinterpret_cast<uv_stream_t*>(&conn->handle), &buf, 1,
                          [](uv_write_t* req, int) { delete static_cast<WriteRequest*>(req->data); });
  if (rc != 0) {
    delete request;
    close(conn);
  }
}

void ImServer::Impl::badFrame(ImConnection* conn, const std::string& why) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    ++badFrames;
  }
  log("bad frame on connection " + std::to_string(conn->id) + ": " + why + "; closing it");
  // Let an answer already written (an HTTP error) leave first.
  detach(conn);
  auto* shutdown = new uv_shutdown_t();
  shutdown->data = conn;
  if (uv_shutdown(shutdown, reinterpret_cast<uv_stream_t*>(&conn->handle),
                  [](uv_shutdown_t* req, int) {
                    auto* c = static_cast<ImConnection*>(req->data);
                    delete req;
                    uv_close(reinterpret_cast<uv_handle_t*>(&c->handle),
                             [](uv_handle_t* h) { delete static_cast<ImConnection*>(h->data); });
                  }) != 0) {
    delete shutdown;
    uv_close(reinterpret_cast<uv_handle_t*>(&conn->handle),
             [](uv_handle_t* h) { delete static_cast<ImConnection*>(h->data); });
  }
}

void ImServer::Impl::detach(ImConnection* conn) {
  conn->closing = true;
  connections.erase(conn->id);
  bufferedInput -= conn->buffered;
  conn->buffered = 0;
}

void ImServer::Impl::close(ImConnection* conn) {
  if (conn->closing) return;
  detach(conn);
  uv_close(reinterpret_cast<uv_handle_t*>(&conn->handle),
           [](uv_handle_t* h) { delete static_cast<ImConnection*>(h->data); });
}

void ImServer::Impl::reset(ImConnection* conn) {
  if (conn->closing) return;
  detach(conn);
  if (uv_tcp_close_reset(&conn->handle, [](uv_handle_t* h) {
        delete static_cast<ImConnection*>(h->data);
      }) != 0) {
    uv_close(reinterpret_cast<uv_handle_t*>(&conn->handle),
             [](uv_handle_t* h) { delete static_cast<ImConnection*>(h->data); });
  }
}

void ImServer::Impl::setRecordLimits() {
  const size_t n = options.maxRecords;
  records.setLimits(n, options.maxRecordedBytes);
  logUploads.setLimits(n, options.maxRecordedBytes);
  pushes.setLimits(n, options.maxRecordedBytes);
  for (auto* log : {&userData, &logLines}) log->setLimits(n);
  configListRequests.setLimits(n, options.maxRecordedBytes);
  for (auto& [command, bodies] : statusBodies) bodies.setLimits(n);
  c2cReadMarks.setLimits(n);
  groupReadMarks.setLimits(n);
  recentContactDeletions.setLimits(n);
  sentMessages.setLimits(n);
  removedKeys.setLimits(n);
  syncRequests.setLimits(n);
  rambleRequests.setLimits(n);
  recentContactRequests.setLimits(n);
  transferRecords.setLimits(n);
  multiVideoRequests.setLimits(n);
  login.records.setLimits(n);
  login.sentSms.setLimits(n);
}

// --- pushes -----------------------------------------------------------------

uint32_t ImServer::Impl::pushSequence() {
  std::lock_guard<std::mutex> lock(mutex);
  while (usedSequences.count(nextPushSequence)) ++nextPushSequence;
  const uint32_t sequence = nextPushSequence++;
  usedSequences.erase(usedSequences.begin(), usedSequences.lower_bound(nextPushSequence));
  return sequence;
}

size_t ImServer::Impl::pushOnLoop(const std::string& command, const std::string& data,
                                  const std::string& account) {
  size_t sent = 0;
  std::vector<ImConnection*> targets;
  for (auto& [id, conn] : connections) {
    if (conn->link != SsoLink::Tcp || conn->closing) continue;
    if (!account.empty() && !conn->seals.count(account)) continue;
    targets.push_back(conn);
  }
  for (ImConnection* conn : targets) {
    SsoSeal seal;
    if (!account.empty()) {
      seal = conn->seals[account];
    } else if (!conn->seals.empty()) {
      seal = conn->seals[conn->lastAccount];
    } else {
      // Nothing has come on this connection yet: a plain frame for account 0.
      seal.account = "0";
    }
    const uint32_t sequence = pushSequence();
    SsoReply reply;
    reply.data = data;
    {
      std::lock_guard<std::mutex> lock(mutex);
      reply.compress = compressAll;
      pushes.push_back({conn->id, seal.account, command, sequence, data});
    }
    send(conn, codec->encodeResponse(seal, sequence, command, reply));
    ++sent;
  }
  return sent;
}

// --- ImServer ---------------------------------------------------------------

ImServer::ImServer() : impl_(std::make_unique<Impl>()) {}

ImServer::~ImServer() { stop(); }

bool ImServer::start(const ImServerOptions& options, std::string* error) {
  // A reply written to a client that has gone raises SIGPIPE, which would
  // end the whole process hosting the access point; the write's EPIPE is
  // handled as a closed connection instead.
  std::signal(SIGPIPE, SIG_IGN);
  stop();
  Impl& d = *impl_;
  d.options = options;
  const std::string set = "imServerSets." + options.serverSet + ".";
  const std::string defaultKey =
      options.defaultKey.empty() ? keyFromSettings(set + "drxDefaultKey") : options.defaultKey;
  d.ssoListKey = options.ssoListKey.empty() ? keyFromSettings(set + "ssoListKey") : options.ssoListKey;
  if (defaultKey.size() != kKeySize || d.ssoListKey.size() != kKeySize) {
    if (error) *error = "no 16-byte default key or server-list key for server set " + options.serverSet;
    for (const int fd : {options.tcpListenFd, options.httpListenFd}) {
      if (fd >= 0) ::close(fd);
    }
    return false;
  }
  d.serverListTimeout = options.serverListTimeout
                            ? options.serverListTimeout
                            : static_cast<uint32_t>(plat::BuildSettings::shared().integer(
                                  set + "serverListTimeout", 3600));
  Impl* self = impl_.get();
  d.codec = std::make_unique<SsoServerCodec>(
      defaultKey, [self](const std::string& ticket, const std::string& account) {
        return self->keyOfTicket(ticket, account);
      });
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    d.setRecordLimits();
    d.records.clear();
    d.nextRecordIndex = 0;
    d.pushes.clear();
    d.usedSequences.clear();
    d.nextPushSequence = kFirstPushSequence;
    d.faults.clear();
    d.handlers.clear();
    d.compressAll = false;
    d.helloInterval = kDefaultHelloInterval;
    d.statusResultCode = 0;
    d.accepted = 0;
    d.badFrames = 0;
  }
  d.installBuiltinHandlers();
  d.installMessageHandlers();
  d.installSendHandlers();
  d.installHistoryHandlers();
  d.installRecentContactHandlers();
  d.installRelationHandlers();
  d.installGroupHandlers();
  d.installAccountHandlers();
  d.installTransferHandlers();
  d.installLoginHandlers();
  d.installBridgeHandlers();
  d.installStatusHandlers();
  d.readLogStoreSettings();

  uv_loop_init(&d.loop);
  d.loop.data = self;
  d.tcpListener = d.listen(SsoLink::Tcp, options.tcpPort, &d.tcpPort, error, options.tcpListenFd);
  if (d.tcpListener) {
    d.httpListener = d.listen(SsoLink::Http, options.httpPort, &d.httpPort, error, options.httpListenFd);
  } else if (options.httpListenFd >= 0) {
    ::close(options.httpListenFd);
  }
  if (!d.tcpListener || !d.httpListener) {
    d.closeListener(d.tcpListener);
    uv_run(&d.loop, UV_RUN_DEFAULT);
    uv_loop_close(&d.loop);
    d.tcpPort = d.httpPort = 0;
    return false;
  }
  d.bufferedInput = 0;
  if (options.idleTimeout.count() > 0 || options.partialTimeout.count() > 0) {
    d.idleWatch = std::make_unique<DeadlineWatch>("imserver-idle", [self] {
      self->post([self] { self->sweepIdle(); });
    });
  }
  d.tasks.open(&d.loop);
  d.running = true;
  d.thread = std::thread([self] { uv_run(&self->loop, UV_RUN_DEFAULT); });
  return true;
}

void ImServer::stop() {
  Impl& d = *impl_;
  if (!d.running) return;
  d.post([&d] {
    std::vector<ImConnection*> open;
    for (auto& [id, conn] : d.connections) open.push_back(conn);
    for (ImConnection* conn : open) d.close(conn);
    d.closeListener(d.tcpListener);
    d.closeListener(d.httpListener);
    d.tasks.close();
    // Delayed replies that have not left yet are dropped.
    uv_walk(
        &d.loop,
        [](uv_handle_t* h, void*) {
          if (h->type == UV_TIMER && !uv_is_closing(h)) {
            uv_close(h, [](uv_handle_t* t) { delete static_cast<DelayedSend*>(t->data); });
          }
        },
        nullptr);
  });
  d.thread.join();
  uv_loop_close(&d.loop);
  d.idleWatch.reset();
  d.running = false;
  d.tcpPort = d.httpPort = 0;
  d.tasks.clear();
  d.recordCv.notify_all();
}

bool ImServer::isRunning() const { return impl_->running; }
uint16_t ImServer::tcpPort() const { return impl_->tcpPort; }
uint16_t ImServer::httpPort() const { return impl_->httpPort; }
const ImServerOptions& ImServer::options() const { return impl_->options; }

void ImServer::setHandler(const std::string& command, SsoHandler handler) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->handlers[command] = std::move(handler);
}

void ImServer::setReply(const std::string& command, SsoReply reply) {
  setHandler(command, [reply](const SsoRequestRecord&) { return std::optional<SsoReply>(reply); });
}

void ImServer::removeHandler(const std::string& command) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->handlers.erase(command);
}

void ImServer::setCompressReplies(bool compress) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->compressAll = compress;
}

void ImServer::setServerTime(std::optional<uint32_t> unixSeconds) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->serverTime = unixSeconds;
}

void ImServer::setHelloInterval(uint32_t seconds) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->helloInterval = seconds;
}

void ImServer::setStatusResultCode(uint32_t code) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->statusResultCode = code;
}

std::vector<std::string> ImServer::userDataReports() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->userData.list();
}

std::vector<std::string> ImServer::connReports() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->connReports.list();
}

std::vector<ConfigListRequest> ImServer::configListRequests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->configListRequests.list();
}

uint32_t readBE32(std::string_view bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

std::string randomText(size_t n) {
  const std::vector<uint8_t> bytes = plat::Crypto::randomBytes(n);
  return std::string(bytes.begin(), bytes.end());
}

std::pair<std::string, std::string> ImServer::Impl::newTicketLocked(const std::string& account) {
  std::pair<std::string, std::string> issued{randomText(kTicketSize), randomText(kKeySize)};
  tickets[issued.first] = {account, issued.second};
  return issued;
}

std::pair<std::string, std::string> ImServer::issueTicket(const std::string& account) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->newTicketLocked(account);
}

bool ImServer::setTicket(const std::string& account, const std::string& ticket,
                         const std::string& key) {
  if (key.size() != kKeySize) return false;
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->tickets[ticket] = {account, key};
  return true;
}

void ImServer::revokeTicket(const std::string& ticket) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->tickets.erase(ticket);
}

void ImServer::addFault(Fault fault) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->faults.push_back(std::move(fault));
}

void ImServer::clearFaults() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->faults.clear();
}

void ImServer::setRefuseTcp(bool refuse) {
  Impl& d = *impl_;
  d.sync([&d, refuse] {
    if (refuse == (d.tcpListener == nullptr)) return;
    if (refuse) {
      d.closeListener(d.tcpListener);
      std::vector<ImConnection*> tcp;
      for (auto& [id, conn] : d.connections) {
        if (conn->link == SsoLink::Tcp) tcp.push_back(conn);
      }
      for (ImConnection* conn : tcp) d.reset(conn);
      d.log("refusing TCP");
    } else {
      uint16_t bound = 0;
      std::string error;
      d.tcpListener = d.listen(SsoLink::Tcp, d.tcpPort, &bound, &error);
      d.log(d.tcpListener ? "accepting TCP again" : error);
    }
  });
}

void ImServer::resetConnections() {
  Impl& d = *impl_;
  d.sync([&d] {
    std::vector<ImConnection*> open;
    for (auto& [id, conn] : d.connections) open.push_back(conn);
    for (ImConnection* conn : open) d.reset(conn);
  });
}

size_t ImServer::push(const std::string& command, const std::string& data,
                      const std::string& account) {
  size_t sent = 0;
  impl_->sync([&] { sent = impl_->pushOnLoop(command, data, account); });
  return sent;
}

size_t ImServer::sendHelloPush(const std::string& data, const std::string& account) {
  return push(kCmdHelloPush, data, account);
}

size_t ImServer::pushServerList(const std::string& account) {
  return push(kCmdConfigPush, imcore::frameSsoBody(impl_->serverListPackage(0)).value_or(""),
              account);
}

size_t ImServer::pushForceOffline(const std::string& account) {
  return push(kCmdForceOffline, imcore::frameSsoBody("").value_or(""), account);
}

size_t ImServer::pushQueryHb(const std::string& account) {
  return push(kCmdQueryHb, imcore::frameSsoBody("").value_or(""), account);
}

std::vector<SsoPushRecord> ImServer::sentPushes() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->pushes.list();
}

std::vector<SsoRequestRecord> ImServer::requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->records.list();
}

size_t ImServer::requestCount() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->nextRecordIndex;
}

void ImServer::clearRequests() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->records.clear();
}

std::optional<SsoRequestRecord> ImServer::waitForRequest(const std::string& command,
                                                         size_t fromIndex,
                                                         std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  std::optional<SsoRequestRecord> found;
  impl_->recordCv.wait_for(lock, limit, [&] {
    for (const auto& record : impl_->records) {
      if (record.index >= fromIndex && (command.empty() || record.command == command)) {
        found = record;
        return true;
      }
    }
    return !impl_->running;
  });
  return found;
}

uint64_t ImServer::connectionsAccepted() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->accepted;
}

size_t ImServer::openConnections() const {
  size_t open = 0;
  impl_->sync([&] { open = impl_->connections.size(); });
  return open;
}

size_t ImServer::bufferedInput() const {
  size_t buffered = 0;
  impl_->sync([&] { buffered = impl_->bufferedInput; });
  return buffered;
}

uint64_t ImServer::badFrames() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->badFrames;
}

std::vector<std::string> ImServer::logLines() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->logLines.list();
}

std::vector<ServerAddress> ImServer::tcpList() const { return impl_->tcpList(); }
std::vector<ServerAddress> ImServer::httpList() const { return impl_->httpList(); }

}  // namespace testnet
