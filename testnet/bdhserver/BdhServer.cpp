#include "testnet/bdhserver/BdhServer.h"

#include <algorithm>
#include <csignal>
#include <future>

#include <unistd.h>

#include "platform/ConsoleLog.h"
#include "platform/Crypto.h"
#include "platform/WorkQueue.h"
#include "platform/Text.h"
#include "testnet/bdhserver/BdhServerImpl.h"
#include "testnet/imserver/ImServer.h"

namespace testnet {

const char* const kBdhCmdPicUp = "IMBDH.PicUp";
const char* const kBdhCmdFileUp = "IMBDH.FileUp";
const char* const kBdhCmdVideoUp = "IMBDH.VideoUp";
const char* const kBdhCmdPttUp = "IMBDH.PttUp";
const char* const kBdhCmdEcho = "IMBDH.Echo";
const char* const kBdhCmdDetect = "IMBDH.Detect";
const char* const kBdhCmdLogUp = "IMBDH.LogUp";
const char* const kBdhCmdPicDown = "IMBDH.PicDown";
const char* const kBdhDownloadPath = "/asn.com/stddownload_common_file";
const char* const kBdhStoredPath = "/stored/";
const char* const kBdhClientVersion = "1.9";

namespace {

namespace bdhserver_loop {

constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kDrawnKeySize = 16;
constexpr size_t kSessionKeySize = 16;
constexpr size_t kMaxLogLines = 10000;
constexpr size_t kMaxLogTexts = 1000;

struct Write {
  uv_write_t req{};
  std::string bytes;
};

void deleteConnection(uv_handle_t* h) { delete static_cast<BdhConnection*>(h->data); }

std::string drawn(const std::string& given) {
  if (!given.empty()) return given;
  const std::vector<uint8_t> bytes = plat::Crypto::randomBytes(kDrawnKeySize);
  return std::string(bytes.begin(), bytes.end());
}

template <class T>
void keepBounded(std::deque<T>& list, T item, size_t bound) {
  list.push_back(std::move(item));
  while (list.size() > bound) list.pop_front();
}

}  // namespace bdhserver_loop

}  // namespace

// --- loop plumbing ----------------------------------------------------------

void BdhServer::Impl::post(std::function<void()> fn) { tasks.post(std::move(fn)); }

void BdhServer::Impl::sync(const std::function<void()>& fn) {
  if (running) tasks.sync(fn, thread.get_id());
}

void BdhServer::Impl::log(const std::string& line) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    bdhserver_loop::keepBounded(logLines, line, bdhserver_loop::kMaxLogLines);
  }
  plat::ConsoleLog::log("bdhserver: " + line);
}

void BdhServer::Impl::keepRecord(BdhRequestRecord record) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    record.index = nextRecordIndex++;
    bdhserver_loop::keepBounded(records, std::move(record), options.maxRecords);
  }
  recordCv.notify_all();
}

void BdhServer::Impl::keepLogText(std::string text) {
  std::lock_guard<std::mutex> lock(mutex);
  bdhserver_loop::keepBounded(logTexts, std::move(text), bdhserver_loop::kMaxLogTexts);
}

void BdhServer::Impl::keepHttpRecord(BdhHttpRecord record) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    record.index = nextHttpIndex++;
    bdhserver_loop::keepBounded(httpRecords, std::move(record), options.maxRecords);
  }
  recordCv.notify_all();
}

uv_tcp_t* BdhServer::Impl::listen(BdhListener kind, uint16_t port, uint16_t* bound,
                                  std::string* error, int adoptFd) {
  sockaddr_in address{};
  int rc = uv_ip4_addr(options.bindAddress.c_str(), port, &address);
  auto* listener = new uv_tcp_t();
  uv_tcp_init(&loop, listener);
  listener->data = reinterpret_cast<void*>(static_cast<uintptr_t>(kind == BdhListener::Tcp ? 0 : 1));
  if (adoptFd >= 0) {
    rc = uv_tcp_open(listener, adoptFd);
    if (rc != 0) ::close(adoptFd);
  } else if (rc == 0) {
    rc = uv_tcp_bind(listener, reinterpret_cast<const sockaddr*>(&address), 0);
  }
  if (rc == 0) {
    rc = uv_listen(reinterpret_cast<uv_stream_t*>(listener), 64, [](uv_stream_t* s, int status) {
      if (status < 0) return;
      auto* self = static_cast<BdhServer::Impl*>(s->loop->data);
      sockaddr_in name{};
      int length = sizeof name;
      uv_tcp_getsockname(reinterpret_cast<uv_tcp_t*>(s), reinterpret_cast<sockaddr*>(&name), &length);
      self->accept(s, s->data == nullptr ? BdhListener::Tcp : BdhListener::Http, ntohs(name.sin_port));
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

void BdhServer::Impl::closeListener(uv_tcp_t*& listener) {
  if (!listener) return;
  uv_close(reinterpret_cast<uv_handle_t*>(listener),
           [](uv_handle_t* h) { delete reinterpret_cast<uv_tcp_t*>(h); });
  listener = nullptr;
}

void BdhServer::Impl::accept(uv_stream_t* listener, BdhListener kind, uint16_t port) {
  auto* conn = new BdhConnection();
  conn->server = this;
  conn->listener = kind;
  conn->localPort = port;
  uv_tcp_init(&loop, &conn->handle);
  conn->handle.data = conn;
  if (uv_accept(listener, reinterpret_cast<uv_stream_t*>(&conn->handle)) != 0) {
    uv_close(reinterpret_cast<uv_handle_t*>(&conn->handle), bdhserver_loop::deleteConnection);
    return;
  }
  if (connections.size() >= options.maxConnections) {
    log("refusing a connection: " + std::to_string(connections.size()) + " open, the bound");
    uv_close(reinterpret_cast<uv_handle_t*>(&conn->handle), bdhserver_loop::deleteConnection);
    return;
  }
  // Answers are small and leave at once: a client waiting for them to
  // send its next segments is not to wait for an acknowledgement first.
  uv_tcp_nodelay(&conn->handle, 1);
  conn->id = nextConnectionId++;
  conn->lastActive = plat::Clock::current().monotonicNow();
  armIdle(conn->lastActive + options.idleTimeout);
  connections[conn->id] = conn;
  {
    std::lock_guard<std::mutex> lock(mutex);
    ++accepted;
  }
  startReading(conn);
}

void BdhServer::Impl::startReading(BdhConnection* conn) {
  uv_read_start(
      reinterpret_cast<uv_stream_t*>(&conn->handle),
      [](uv_handle_t*, size_t, uv_buf_t* buf) {
        buf->base = new char[bdhserver_loop::kReadChunk];
        buf->len = bdhserver_loop::kReadChunk;
      },
      [](uv_stream_t* s, ssize_t n, const uv_buf_t* buf) {
        auto* c = static_cast<BdhConnection*>(s->data);
        c->server->onRead(c, n, buf);
        delete[] buf->base;
      });
}

void BdhServer::Impl::onRead(BdhConnection* conn, ssize_t n, const uv_buf_t* buf) {
  if (conn->closing) return;
  if (n < 0) {
    close(conn);
    return;
  }
  conn->lastActive = plat::Clock::current().monotonicNow();
  armIdle(conn->lastActive + options.idleTimeout);
  const std::string_view bytes(buf->base, static_cast<size_t>(n));
  if (conn->listener == BdhListener::Tcp) {
    readFrames(conn, bytes);
  } else {
    conn->input.append(bytes);
    readHttp(conn);
  }
}

void BdhServer::Impl::at(plat::MonoTime due, std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(timerMutex);
  if (!timers) return;
  timers->at(due, [this, fn = std::move(fn)]() mutable { post(std::move(fn)); });
}

void BdhServer::Impl::armIdle(plat::MonoTime due) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (idleArmed && *idleArmed <= due) return;
    idleArmed = due;
  }
  at(due, [this, due] {
    {
      std::lock_guard<std::mutex> lock(mutex);
      // An earlier sweep has run since, and armed the next one.
      if (idleArmed != due) return;
      idleArmed.reset();
    }
    sweepIdle();
  });
}

void BdhServer::Impl::sweepIdle() {
  const plat::MonoTime now = plat::Clock::current().monotonicNow();
  const plat::Duration idle = options.idleTimeout;
  std::vector<BdhConnection*> silent;
  std::optional<plat::MonoTime> next;
  for (auto& [id, conn] : connections) {
    if (conn->paused) continue;
    if (now - conn->lastActive >= idle) {
      silent.push_back(conn);
    } else if (!next || conn->lastActive + idle < *next) {
      next = conn->lastActive + idle;
    }
  }
  for (BdhConnection* conn : silent) {
    log("closing connection " + std::to_string(conn->id) + ": idle for " +
        std::to_string(options.idleTimeout.count()) + " ms");
    close(conn);
  }
  if (next) armIdle(*next);
}

void BdhServer::Impl::write(BdhConnection* conn, std::string bytes) {
  if (conn->closing) return;
  if (conn->batching) {
    conn->outbox.append(bytes);
    return;
  }
  const size_t queued = uv_stream_get_write_queue_size(reinterpret_cast<uv_stream_t*>(&conn->handle));
  if (queued > options.maxWriteQueue) {
    log("closing connection " + std::to_string(conn->id) + ": " + std::to_string(queued) +
        " answer bytes not taken");
    close(conn);
    return;
  }
  auto* request = new bdhserver_loop::Write();
  request->bytes = std::move(bytes);
  request->req.data = request;
  uv_buf_t buf = uv_buf_init(request->bytes.data(), static_cast<unsigned>(request->bytes.size()));
  const int rc = uv_write(&request->req, reinterpret_cast<uv_stream_t*>(&conn->handle), &buf, 1,
                          [](uv_write_t* req, int) {
                            delete static_cast<bdhserver_loop::Write*>(req->data);
                          });
  if (rc != 0) {
    delete request;
    close(conn);
  }
}

void BdhServer::Impl::flushAnswers(BdhConnection* conn) {
  conn->batching = false;
  if (conn->outbox.empty()) return;
  std::string bytes;
  bytes.swap(conn->outbox);
  write(conn, std::move(bytes));
}

void BdhServer::Impl::writeLater(BdhConnection* conn, std::string bytes,
                                 std::chrono::milliseconds delay, bool closeAfter) {
  auto shared = std::make_shared<std::string>(std::move(bytes));
  const uint64_t connectionId = conn->id;
  at(conn->lastActive + std::max<plat::Duration>(delay, plat::Duration::zero()),
     [this, connectionId, shared, closeAfter] {
    auto it = connections.find(connectionId);
    if (it == connections.end()) return;
    BdhConnection* conn = it->second;
    write(conn, std::move(*shared));
    if (closeAfter) {
      closeGracefully(conn);
    } else if (conn->answerPending) {
      conn->answerPending = false;
      readHttp(conn);
    }
  });
}

void BdhServer::Impl::badFrame(BdhConnection* conn, const std::string& why) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    ++badFrames;
  }
  log("bad frame on connection " + std::to_string(conn->id) + ": " + why + "; closing it");
  closeGracefully(conn);
}

void BdhServer::Impl::closeGracefully(BdhConnection* conn) {
  if (conn->closing) return;
  // Answers gathered before the close still leave (a full queue closes).
  flushAnswers(conn);
  if (conn->closing) return;
  conn->closing = true;
  connections.erase(conn->id);
  uv_read_stop(reinterpret_cast<uv_stream_t*>(&conn->handle));
  auto* shutdown = new uv_shutdown_t();
  shutdown->data = conn;
  if (uv_shutdown(shutdown, reinterpret_cast<uv_stream_t*>(&conn->handle),
                  [](uv_shutdown_t* req, int) {
                    auto* c = static_cast<BdhConnection*>(req->data);
                    delete req;
                    uv_close(reinterpret_cast<uv_handle_t*>(&c->handle),
                             bdhserver_loop::deleteConnection);
                  }) != 0) {
    delete shutdown;
    uv_close(reinterpret_cast<uv_handle_t*>(&conn->handle), bdhserver_loop::deleteConnection);
  }
}

void BdhServer::Impl::close(BdhConnection* conn) {
  if (conn->closing) return;
  flushAnswers(conn);
  if (conn->closing) return;
  conn->closing = true;
  connections.erase(conn->id);
  uv_close(reinterpret_cast<uv_handle_t*>(&conn->handle), bdhserver_loop::deleteConnection);
}

std::optional<BdhFault> BdhServer::Impl::takeFault(BdhFaultKind kind, const std::string& command,
                                                   uint64_t offset) {
  std::lock_guard<std::mutex> lock(mutex);
  for (auto it = faults.begin(); it != faults.end(); ++it) {
    if (it->kind != kind) continue;
    if (!it->command.empty() && it->command != command) continue;
    if (kind == BdhFaultKind::RefuseSegment && it->offset != offset) continue;
    BdhFault fault = *it;
    if (it->times > 0 && --it->times == 0) faults.erase(it);
    return fault;
  }
  return std::nullopt;
}

bool BdhServer::Impl::closeFaultFires(const std::string& command) {
  std::lock_guard<std::mutex> lock(mutex);
  for (auto it = faults.begin(); it != faults.end(); ++it) {
    if (it->kind != BdhFaultKind::CloseAfterFrames) continue;
    if (!it->command.empty() && it->command != command) continue;
    if (++dataFramesSinceCloseFault < std::max<uint32_t>(it->frames, 1)) return false;
    dataFramesSinceCloseFault = 0;
    if (it->times > 0 && --it->times == 0) faults.erase(it);
    return true;
  }
  return false;
}

// --- BdhServer --------------------------------------------------------------

BdhServer::BdhServer() : impl_(std::make_unique<Impl>()) {}

BdhServer::~BdhServer() { stop(); }

bool BdhServer::start(const BdhServerOptions& options, std::string* error) {
  // An answer written to a client that has gone raises SIGPIPE, which would
  // end the whole process hosting the server; the write's EPIPE is handled
  // as a closed connection instead.
  std::signal(SIGPIPE, SIG_IGN);
  stop();
  Impl& d = *impl_;
  if (!options.sessionKey.empty() && options.sessionKey.size() != bdhserver_loop::kSessionKeySize) {
    if (error) *error = "the session key must be 16 bytes";
    for (const int fd : {options.tcpListenFd, options.httpListenFd, options.formListenFd}) {
      if (fd >= 0) ::close(fd);
    }
    return false;
  }
  d.options = options;
  d.transferSig = bdhserver_loop::drawn(options.transferSig);
  d.sessionKey = bdhserver_loop::drawn(options.sessionKey);
  d.downloadKey = bdhserver_loop::drawn(options.downloadKey);
  d.downloadKeyHex = plat::text::uppercaseAscii(plat::Crypto::hex(d.downloadKey));
  d.uploads.clear();
  d.finished.clear();
  d.finishedOrder.clear();
  d.uploadingBytes = 0;
  d.formPort = 0;
  d.formPortError.clear();
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    d.faults.clear();
    d.dataFramesSinceCloseFault = 0;
    d.records.clear();
    d.nextRecordIndex = 0;
    d.httpRecords.clear();
    d.nextHttpIndex = 0;
    d.logTexts.clear();
    d.stored.clear();
    d.storedBytes = 0;
    d.accepted = 0;
    d.badFrames = 0;
  }

  uv_loop_init(&d.loop);
  d.loop.data = impl_.get();
  d.tcpListener = d.listen(BdhListener::Tcp, options.tcpPort, &d.tcpPort, error, options.tcpListenFd);
  if (d.tcpListener) {
    d.httpListener =
        d.listen(BdhListener::Http, options.httpPort, &d.httpPort, error, options.httpListenFd);
  } else if (options.httpListenFd >= 0) {
    ::close(options.httpListenFd);
  }
  if (!d.tcpListener || !d.httpListener) {
    if (options.formListenFd >= 0) ::close(options.formListenFd);
    d.closeListener(d.tcpListener);
    uv_run(&d.loop, UV_RUN_DEFAULT);
    uv_loop_close(&d.loop);
    d.tcpPort = d.httpPort = 0;
    return false;
  }
  if (options.formPort != 0 || options.formListenFd >= 0) {
    d.formListener = d.listen(BdhListener::Http, options.formPort, &d.formPort, &d.formPortError,
                              options.formListenFd);
    if (!d.formListener) d.log("download form port not bound: " + d.formPortError);
  }
  d.tasks.open(&d.loop);
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    d.idleArmed.reset();
  }
  {
    std::lock_guard<std::mutex> lock(d.timerMutex);
    d.timers = std::make_unique<plat::WorkQueue>("bdhserver-time");
  }
  d.running = true;
  Impl* self = impl_.get();
  d.thread = std::thread([self] { uv_run(&self->loop, UV_RUN_DEFAULT); });
  return true;
}

void BdhServer::stop() {
  Impl& d = *impl_;
  if (!d.running) return;
  // First, so that no delayed work is posted to a loop that has ended;
  // answers and sweeps still waiting are dropped.
  std::unique_ptr<plat::WorkQueue> timers;
  {
    std::lock_guard<std::mutex> lock(d.timerMutex);
    timers.swap(d.timers);
  }
  timers.reset();
  d.post([&d] {
    std::vector<BdhConnection*> open;
    for (auto& [id, conn] : d.connections) open.push_back(conn);
    for (BdhConnection* conn : open) d.close(conn);
    d.closeListener(d.tcpListener);
    d.closeListener(d.httpListener);
    d.closeListener(d.formListener);
    d.tasks.close();
  });
  d.thread.join();
  uv_loop_close(&d.loop);
  d.running = false;
  d.tcpPort = d.httpPort = d.formPort = 0;
  d.tasks.clear();
  d.recordCv.notify_all();
}

bool BdhServer::isRunning() const { return impl_->running; }
uint16_t BdhServer::tcpPort() const { return impl_->tcpPort; }
uint16_t BdhServer::httpPort() const { return impl_->httpPort; }
uint16_t BdhServer::formPort() const { return impl_->formPort; }
std::string BdhServer::formPortError() const { return impl_->formPortError; }
const BdhServerOptions& BdhServer::options() const { return impl_->options; }
std::string BdhServer::transferSig() const { return impl_->transferSig; }
std::string BdhServer::sessionKey() const { return impl_->sessionKey; }
std::string BdhServer::downloadKey() const { return impl_->downloadKey; }
uint32_t BdhServer::downloadKeyVersion() const { return impl_->options.downloadKeyVersion; }

TransferKeys BdhServer::transferKeys() const {
  TransferKeys keys;
  keys.transferSig = impl_->transferSig;
  keys.sessionKey = impl_->sessionKey;
  keys.uploadServers = {{impl_->options.bindAddress, impl_->tcpPort}};
  keys.downloadServers = {{impl_->options.bindAddress, impl_->httpPort}};
  keys.authKey = impl_->downloadKey;
  keys.authKeyVersion = impl_->options.downloadKeyVersion;
  return keys;
}

std::vector<BdhRequestRecord> BdhServer::requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return {impl_->records.begin(), impl_->records.end()};
}

size_t BdhServer::requestCount() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->nextRecordIndex;
}

std::optional<BdhRequestRecord> BdhServer::waitForRequest(const std::string& command,
                                                          size_t fromIndex,
                                                          std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  std::optional<BdhRequestRecord> found;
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

std::vector<BdhHttpRecord> BdhServer::httpRequests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return {impl_->httpRecords.begin(), impl_->httpRecords.end()};
}

std::optional<BdhHttpRecord> BdhServer::waitForHttpRequest(size_t fromIndex,
                                                            std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  std::optional<BdhHttpRecord> found;
  impl_->recordCv.wait_for(lock, limit, [&] {
    for (const auto& record : impl_->httpRecords) {
      if (record.index >= fromIndex) {
        found = record;
        return true;
      }
    }
    return !impl_->running;
  });
  return found;
}

std::vector<std::string> BdhServer::logTexts() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return {impl_->logTexts.begin(), impl_->logTexts.end()};
}

std::vector<BdhStoredFile> BdhServer::storedFiles() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  std::vector<BdhStoredFile> files;
  for (const auto& [uuid, file] : impl_->stored) files.push_back(file);
  return files;
}

std::optional<BdhStoredFile> BdhServer::storedFile(const std::string& uuid) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto it = impl_->stored.find(uuid);
  if (it == impl_->stored.end()) return std::nullopt;
  return it->second;
}

uint64_t BdhServer::connectionsAccepted() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->accepted;
}

size_t BdhServer::openConnections() const {
  size_t open = 0;
  impl_->sync([&] { open = impl_->connections.size(); });
  return open;
}

uint64_t BdhServer::badFrames() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->badFrames;
}

std::vector<std::string> BdhServer::logLines() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return {impl_->logLines.begin(), impl_->logLines.end()};
}

void BdhServer::addFault(BdhFault fault) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (fault.kind == BdhFaultKind::CloseAfterFrames) impl_->dataFramesSinceCloseFault = 0;
  impl_->faults.push_back(std::move(fault));
}

void BdhServer::clearFaults() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->faults.clear();
}

void BdhServer::resumeReading() {
  Impl& d = *impl_;
  d.sync([&d] {
    std::vector<BdhConnection*> paused;
    for (auto& [id, conn] : d.connections) {
      if (conn->paused) paused.push_back(conn);
    }
    for (BdhConnection* conn : paused) {
      conn->paused = false;
      conn->lastActive = plat::Clock::current().monotonicNow();
      d.armIdle(conn->lastActive + d.options.idleTimeout);
      // Frames read before the pause come first.
      while (!conn->waiting.empty() && !conn->paused && !conn->closing) {
        const BdhFrameCutter::Frame frame = std::move(conn->waiting.front());
        conn->waiting.pop_front();
        d.processFrame(conn, frame);
      }
      if (!conn->paused && !conn->closing) d.startReading(conn);
    }
  });
}

}  // namespace testnet
