// BdhServer: the loopback big-data server of the local test network.
//
// One libuv loop thread on 127.0.0.1 serves two listeners (each a given
// port or an ephemeral one), and optionally a third on the port that the
// clients' download-form addresses name. On the TCP listener the transfer's frames travel ("(", head
// length, body length, head, body, ")"); every request head is answered by
// one reply head that carries the request's command and seq. Picture, file,
// video and voice uploads are checked (common head, signature, the abstract
// deciphered under the session key, the segment's length and digest),
// gathered per upload session, and stored in memory once every byte is held
// and the whole file's digest matches; heartbeats, probes and transfer
// reports are answered. On the HTTP listener stored files are served at the
// addresses the upload answers name and through the download form, which
// wants the download key. docs/wire/bdh-server.md gives the server's own
// choices (refusal codes, identifiers, addresses).
//
// Every request is recorded for tests to read and wait for; faults can be
// set (dropped, delayed or malformed answers, refused segments, closed or
// paused connections, short counts, slow or broken downloads). Client input
// never brings the server down: a bad frame closes only its connection and
// is logged. Connections, pending bytes, idle time and stored bytes are
// bounded by the options. Used by the tests and by the host's local server
// set, which hands its keys and addresses to the IM access point.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testnet {

struct TransferKeys;

// Commands of the transfer protocol.
extern const char* const kBdhCmdPicUp;    // "IMBDH.PicUp"
extern const char* const kBdhCmdFileUp;   // "IMBDH.FileUp"
extern const char* const kBdhCmdVideoUp;  // "IMBDH.VideoUp"
extern const char* const kBdhCmdPttUp;    // "IMBDH.PttUp"
extern const char* const kBdhCmdEcho;     // "IMBDH.Echo"
extern const char* const kBdhCmdDetect;   // "IMBDH.Detect"
extern const char* const kBdhCmdLogUp;    // "IMBDH.LogUp"
extern const char* const kBdhCmdPicDown;  // "IMBDH.PicDown"
// The download form's path and the path under which stored files are served.
extern const char* const kBdhDownloadPath;  // "/asn.com/stddownload_common_file"
extern const char* const kBdhStoredPath;    // "/stored/"
// The text every request's common head carries as its client version.
extern const char* const kBdhClientVersion;  // "1.9"

// Result codes of refused requests (the reply's `result`).
inline constexpr int32_t kBdhRefusedHead = 101;        // common head incomplete, no request message
inline constexpr int32_t kBdhRefusedSignature = 102;   // `transfer_sig` is not the server's
inline constexpr int32_t kBdhRefusedAbstract = 103;    // abstract does not decipher, parse or fit
inline constexpr int32_t kBdhRefusedBody = 104;        // `data_length` is not the body's length
inline constexpr int32_t kBdhRefusedDataMd5 = 105;     // `data_md5` is not the body's digest
inline constexpr int32_t kBdhRefusedFileMd5 = 106;     // the whole file's digest is not `file_md5`
inline constexpr int32_t kBdhRefusedRange = 107;       // the segment runs past `file_size`
inline constexpr int32_t kBdhRefusedSession = 108;     // the session's file differs
inline constexpr int32_t kBdhRefusedVideoSizes = 109;  // snapshot and video sizes do not add up
inline constexpr int32_t kBdhRefusedTooLarge = 110;    // the file exceeds `maxFileSize`
inline constexpr int32_t kBdhRefusedFull = 111;        // uploads or stored bytes at their bound
inline constexpr int32_t kBdhRefusedCommand = 112;     // a command the server does not serve
inline constexpr int32_t kBdhRefusedByFault = 120;     // a RefuseSegment fault

enum class BdhFileKind { Picture, File, Video, Snapshot, Voice };

// One stored file. A video upload stores two: the snapshot (the combined
// file's first `thumb_size` bytes) and the video (the `video_size` bytes
// after it).
struct BdhStoredFile {
  std::string uuid;
  BdhFileKind kind = BdhFileKind::File;
  std::string tinyid;  // the uploader's
  uint64_t sessionId = 0;
  std::string bytes;
  uint32_t width = 0;  // a JPEG or PNG picture's (or snapshot's); 0 otherwise
  uint32_t height = 0;
};

// One request frame as the server read it, and what it answered.
struct BdhRequestRecord {
  uint64_t index = 0;         // arrival order, from 0, across all connections
  uint64_t connectionId = 0;  // the connection it came on
  std::string command;
  uint32_t seq = 0;
  uint32_t retryCount = 0;
  std::string tinyid;  // of the common head
  uint32_t appId = 0;
  // Data requests: the segment and the upload session it belongs to.
  uint64_t offset = 0;
  uint64_t length = 0;
  uint64_t sessionId = 0;
  uint64_t fileSize = 0;
  // The answer (before faults): its result, text, whether it finished the
  // upload, and the gap-free byte count it reported.
  int32_t result = 0;
  std::string error;
  bool noRetry = false;
  bool finished = false;
  uint64_t receivedSize = 0;
};

// One HTTP request as served.
struct BdhHttpRecord {
  uint64_t index = 0;
  uint64_t connectionId = 0;
  uint16_t listenerPort = 0;  // the port it arrived on
  std::string method;
  std::string target;  // path and query as sent
  int status = 0;
  std::string fileId;  // the stored file it asked for, if any
};

enum class BdhFaultKind {
  CloseAfterFrames,        // the `frames`-th data frame (counted from now) is taken in, then
                           // its connection is closed without an answer
  RefuseSegment,           // data frames at `offset` are refused (kBdhRefusedByFault,
                           // `noRetry` as set), bytes not taken in
  PauseReading,            // after answering, the connection stops reading (resumeReading)
  DelayAnswer,             // the answer leaves `delay` after its request was read
                           // (platform clock)
  DropAnswer,              // the request is handled and never answered
  ReportFewerBytes,        // a data answer reports `bytes` fewer than held and does not
                           // finish the upload
  BadFirstByte,            // the answer frame starts with another byte than "("
  BadLastByte,             // the answer frame ends with another byte than ")"
  NoCommHead,              // the answer head lacks `comm_head`
  UndecipherableAbstract,  // the answer carries an abstract that does not decipher
  HttpSlow,                // a download answer leaves `delay` after its request was read
  HttpError500,            // a download is answered "500 Internal Server Error"
  HttpCloseMidBody,        // a download's connection closes after half of the body
};

struct BdhFault {
  BdhFaultKind kind = BdhFaultKind::DropAnswer;
  std::string command;  // the command (HTTP faults: the path); empty: any
  int times = 1;        // requests (tries) it applies to; 0 or less: until cleared
  uint32_t frames = 1;  // CloseAfterFrames
  uint64_t offset = 0;  // RefuseSegment
  bool noRetry = false;  // RefuseSegment
  uint64_t bytes = 0;    // ReportFewerBytes
  std::chrono::milliseconds delay{0};  // DelayAnswer, HttpSlow
};

struct BdhServerOptions {
  std::string bindAddress = "127.0.0.1";
  uint16_t tcpPort = 0;   // 0: an ephemeral port
  uint16_t httpPort = 0;  // 0: an ephemeral port
  // A further HTTP listener on this port (the one the clients' server set
  // names for download-form addresses); 0: none. When it cannot be bound
  // the server runs without it and formPortError() says why.
  uint16_t formPort = 0;
  // Sockets already bound and listening to serve in place of binding the
  // ports above (-1: none); start() takes them over, and closes them when
  // it fails. Clients that connect before start() wait in their backlog.
  int tcpListenFd = -1;
  int httpListenFd = -1;
  int formListenFd = -1;
  // Drawn at start when empty: a 16-byte signature, a 16-byte session key
  // and a 16-byte download key. A given session key must be 16 bytes.
  std::string transferSig;
  std::string sessionKey;
  std::string downloadKey;
  uint32_t downloadKeyVersion = 1;
  // Bounds.
  size_t maxConnections = 512;                 // open at once; more are closed at accept
  std::chrono::milliseconds idleTimeout{600000};  // silent this long (platform clock): closed
  size_t maxWriteQueue = 128u << 20;           // unsent answer bytes before a connection is closed
  size_t maxHttpHead = 16u << 10;
  uint64_t maxFileSize = 64u << 20;            // one upload's file
  uint64_t maxStoredBytes = 512u << 20;        // stored and being uploaded, together
  size_t maxUploads = 1024;                    // upload sessions open at once
  size_t maxRecords = 100000;                  // request and HTTP records kept (oldest go)
};

class BdhServer {
 public:
  BdhServer();
  ~BdhServer();
  BdhServer(const BdhServer&) = delete;
  BdhServer& operator=(const BdhServer&) = delete;

  bool start(const BdhServerOptions& options, std::string* error);
  // Closes every connection and listener; waits for the loop to end. What
  // was stored is forgotten at the next start.
  void stop();
  bool isRunning() const;
  uint16_t tcpPort() const;
  uint16_t httpPort() const;
  uint16_t formPort() const;  // 0 when none is bound
  std::string formPortError() const;
  const BdhServerOptions& options() const;

  // The keys in force (given or drawn at start).
  std::string transferSig() const;
  std::string sessionKey() const;
  std::string downloadKey() const;
  uint32_t downloadKeyVersion() const;
  // What the IM access point's "IMBDH.GetKeyAndIp" is to answer for this
  // server (ImServer::setTransferKeys): its signature and session key, the
  // TCP address as upload server, the HTTP address as download server, and
  // the download key with its version.
  TransferKeys transferKeys() const;

  // --- records ------------------------------------------------------------
  std::vector<BdhRequestRecord> requests() const;
  size_t requestCount() const;
  // The first request with `command` (any, when empty) whose index is at
  // least `fromIndex`; waits up to `limit` (real time) for it.
  std::optional<BdhRequestRecord> waitForRequest(const std::string& command, size_t fromIndex,
                                                 std::chrono::milliseconds limit);
  std::vector<BdhHttpRecord> httpRequests() const;
  // The first HTTP request whose index is at least `fromIndex`; waits up
  // to `limit` (real time) for it.
  std::optional<BdhHttpRecord> waitForHttpRequest(size_t fromIndex, std::chrono::milliseconds limit);
  // Transfer reports ("IMBDH.LogUp"), without their terminating zero byte.
  std::vector<std::string> logTexts() const;
  std::vector<BdhStoredFile> storedFiles() const;
  std::optional<BdhStoredFile> storedFile(const std::string& uuid) const;
  // Connections accepted so far, open now, and closed for a bad frame.
  uint64_t connectionsAccepted() const;
  size_t openConnections() const;
  uint64_t badFrames() const;
  // The server's own log lines (bad frames, refusals, faults, bounds).
  std::vector<std::string> logLines() const;

  // --- faults -------------------------------------------------------------
  void addFault(BdhFault fault);
  void clearFaults();
  // Connections paused by a PauseReading fault read again.
  void resumeReading();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace testnet
