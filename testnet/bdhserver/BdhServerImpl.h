// The inside of BdhServer: its loop thread, listeners, connections, upload
// sessions and the state that the public operations share with the loop.
// Internal to testnet/bdhserver.
#pragma once

#include <uv.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "testnet/LoopTasks.h"
#include "testnet/bdhserver/BdhFrameCutter.h"
#include "testnet/bdhserver/BdhServer.h"

namespace plat {
class WorkQueue;
}

namespace corvane::im {
class BdhReqHead;
class BdhRspHead;
}  // namespace corvane::im

namespace testnet {

enum class BdhListener { Tcp, Http };

// The download records of a stored picture: full size, thumbnail, large.
inline constexpr uint32_t kBdhPictureVariants[] = {1, 2, 4};

struct BdhConnection {
  uv_tcp_t handle{};
  BdhServer::Impl* server = nullptr;
  uint64_t id = 0;
  BdhListener listener = BdhListener::Tcp;
  uint16_t localPort = 0;
  BdhFrameCutter frames;  // TCP
  std::string input;      // HTTP: bytes of requests not yet answered
  bool closing = false;
  bool paused = false;
  std::deque<BdhFrameCutter::Frame> waiting;  // read while paused
  bool answerPending = false;  // HTTP: an answer waits to leave; later requests wait too
  // TCP: while the frames of one read are answered, their answers gather
  // here and leave in one write after the last of them.
  bool batching = false;
  std::string outbox;
  plat::MonoTime lastActive{};  // last byte read, on the platform clock
};

// One upload in progress, keyed by (tiny id, session id).
struct BdhUpload {
  BdhFileKind kind = BdhFileKind::File;
  std::string command;
  std::string tinyid;
  uint64_t sessionId = 0;
  std::string fileMd5;  // 16 bytes
  uint64_t fileSize = 0;
  uint64_t thumbSize = 0;  // videos
  uint64_t videoSize = 0;
  std::string bytes;                  // up to fileSize bytes, filled where held
  std::map<uint64_t, uint64_t> held;  // start → end of the held byte runs, disjoint
  // The digest of bytes[0, digested), grown as the gap-free run grows, so
  // that a whole file is not digested again once its last segment is in.
  plat::Md5Stream digest;
  uint64_t digested = 0;

  // Puts a segment's bytes at `offset` (inside the file), holds them and
  // digests what they make gap-free.
  void take(uint64_t offset, std::string_view segment);
  // Marks [offset, offset + length) as held; overlapping runs merge.
  void hold(uint64_t offset, uint64_t length);
  // Bytes held from offset 0 without a gap.
  uint64_t gapFree() const;
  // The raw MD5 of all fileSize bytes; once, when every byte is held.
  std::string fileDigest();
};

// The answer an upload session finished with, kept so that a segment sent
// again after the end is answered the same way.
struct BdhFinishedUpload {
  std::string fileMd5;
  std::string abstract;  // serialised, not enciphered
};

struct BdhServer::Impl {
  BdhServerOptions options;
  std::string transferSig;
  std::string sessionKey;
  std::string downloadKey;
  std::string downloadKeyHex;  // upper case, as the download form carries it

  // Loop thread.
  uv_loop_t loop{};
  // Delayed answers and idle sweeps wait on the platform clock here, then
  // run on the loop thread.
  std::mutex timerMutex;
  std::unique_ptr<plat::WorkQueue> timers;  // guarded by `timerMutex`
  std::optional<plat::MonoTime> idleArmed;  // guarded by `mutex`
  uv_tcp_t* tcpListener = nullptr;
  uv_tcp_t* httpListener = nullptr;
  uv_tcp_t* formListener = nullptr;
  std::atomic<bool> running{false};
  std::thread thread;
  uint16_t tcpPort = 0;
  uint16_t httpPort = 0;
  uint16_t formPort = 0;
  std::string formPortError;
  std::map<uint64_t, BdhConnection*> connections;  // loop thread only
  uint64_t nextConnectionId = 1;
  // Upload sessions, loop thread only.
  std::map<std::pair<std::string, uint64_t>, BdhUpload> uploads;
  std::map<std::pair<std::string, uint64_t>, BdhFinishedUpload> finished;
  std::deque<std::pair<std::string, uint64_t>> finishedOrder;  // oldest first
  uint64_t uploadingBytes = 0;  // file sizes of the open sessions

  // Work handed to the loop thread; none once the loop is closing.
  LoopTasks tasks;

  // State shared with the caller's threads.
  mutable std::mutex mutex;
  std::condition_variable recordCv;
  std::vector<BdhFault> faults;
  uint64_t dataFramesSinceCloseFault = 0;
  std::deque<BdhRequestRecord> records;
  uint64_t nextRecordIndex = 0;
  std::deque<BdhHttpRecord> httpRecords;
  uint64_t nextHttpIndex = 0;
  std::deque<std::string> logTexts;
  std::map<std::string, BdhStoredFile> stored;  // by uuid
  uint64_t storedBytes = 0;
  uint64_t accepted = 0;
  uint64_t badFrames = 0;
  std::deque<std::string> logLines;

  // BdhServer.cpp: loop plumbing and connections.
  void post(std::function<void()> fn);
  void sync(const std::function<void()>& fn);
  void log(const std::string& line);
  // Binds `port`, or serves `adoptFd` when it is a listening socket.
  uv_tcp_t* listen(BdhListener kind, uint16_t port, uint16_t* bound, std::string* error,
                   int adoptFd = -1);
  void closeListener(uv_tcp_t*& listener);
  void accept(uv_stream_t* listener, BdhListener kind, uint16_t port);
  void startReading(BdhConnection* conn);
  void onRead(BdhConnection* conn, ssize_t n, const uv_buf_t* buf);
  // Runs `fn` on the loop thread once the platform clock reaches `due`.
  void at(plat::MonoTime due, std::function<void()> fn);
  // Makes an idle sweep run at `due` unless one runs earlier.
  void armIdle(plat::MonoTime due);
  void sweepIdle();
  void write(BdhConnection* conn, std::string bytes);
  // Writes what the connection's answers gathered.
  void flushAnswers(BdhConnection* conn);
  // Writes `bytes` `delay` after the connection's last read (the request
  // it answers), when the connection is still open, then closes it when
  // `closeAfter` is set.
  void writeLater(BdhConnection* conn, std::string bytes, std::chrono::milliseconds delay,
                  bool closeAfter = false);
  void badFrame(BdhConnection* conn, const std::string& why);
  // Closes after what was written has left.
  void closeGracefully(BdhConnection* conn);
  void close(BdhConnection* conn);
  // The first fault of `kind` that applies to `command` (and, for
  // RefuseSegment, to `offset`), counted as used.
  std::optional<BdhFault> takeFault(BdhFaultKind kind, const std::string& command,
                                    uint64_t offset = 0);
  // Whether the data frame just read is the one a CloseAfterFrames fault
  // waits for.
  bool closeFaultFires(const std::string& command);
  void keepRecord(BdhRequestRecord record);
  void keepHttpRecord(BdhHttpRecord record);
  void keepLogText(std::string text);

  // BdhServerUploads.cpp: transfer frames.
  void readFrames(BdhConnection* conn, std::string_view bytes);
  void processFrame(BdhConnection* conn, const BdhFrameCutter::Frame& frame);
  // The request head of `frame` read and answered, without a connection:
  // fills `record` and `reply` (upload sessions and stored files change as
  // the request asks); false with `why` when the head is unreadable, which
  // breaks the stream.
  bool answerFrame(const BdhFrameCutter::Frame& frame, uint64_t connectionId,
                   BdhRequestRecord* record, corvane::im::BdhRspHead* reply, std::string* why);
  // Fills `reply` (comm_head set by the caller) for a request head and
  // body, and the answer parts of `record`.
  void answerRequest(const corvane::im::BdhReqHead& head, const std::string& body,
                     BdhRequestRecord* record, corvane::im::BdhRspHead* reply);
  // Sends the answer, with the faults set for `command` applied.
  void sendAnswer(BdhConnection* conn, const std::string& command, corvane::im::BdhRspHead& reply);
  std::string encipher(const std::string& plain) const;
  std::string storedAddress(const std::string& uuid, uint32_t variant) const;
  // Stores `bytes` of the upload under a new uuid (a JPEG's size read from
  // its header) and answers the uuid.
  std::string storeFile(BdhFileKind kind, const BdhUpload& upload, std::string bytes,
                        uint32_t* width, uint32_t* height);
  // Stores what a whole upload holds, its bytes moved into the stored
  // files (the session is dropped next), and answers its kind's abstract,
  // serialised.
  std::string finishUpload(BdhUpload& upload);
  void dropUpload(const std::pair<std::string, uint64_t>& key);
  void rememberFinished(const std::pair<std::string, uint64_t>& key, BdhFinishedUpload done);

  // BdhServerHttp.cpp: downloads.
  void readHttp(BdhConnection* conn);
  void serveHttp(BdhConnection* conn, const std::string& method, const std::string& target,
                 bool closeAfter);
};

}  // namespace testnet
