// AppServer: the loopback application server of the local test network.
//
// An HTTP/1.1 server on 127.0.0.1 (a given port or an ephemeral one). It
// checks the signature of every request to a path that wants one (with the
// build's application key and signing secret), parses queries, URL-encoded
// forms and multipart bodies in order with repeated names, records every
// request for tests to read, answers each path from a table that tests and
// the host fill (fixed answers or handlers: envelopes, other bodies, any
// status, delays, closed connections) and serves resource files from a
// folder under a path prefix. Its data lives in an AppServerStore (SQLite).
// Used by the tests and by the host's local server set.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/FormParser.h"

namespace testnet {

// The envelope code and HTTP status of a request refused for its signature.
inline constexpr int kSignatureRefusedStatus = 403;
// The envelope code and HTTP status ("Insufficient Storage") of a request
// whose change the server's store could not write.
inline constexpr int kWriteRefusedStatus = 507;
inline constexpr const char* kWriteRefusedMessage = "the server could not store the change";
extern const char* const kSignatureRefusedMessage;  // "sign error"

struct RecordedRequest {
  // Order of events on the server: arrivals and answers share one counter,
  // so a request that arrived after another was answered has a higher
  // `sequence` than that one's `answeredSequence`.
  uint64_t sequence = 0;
  uint64_t answeredSequence = 0;  // 0 while unanswered
  int status = 0;  // the HTTP status answered; 0 while unanswered or when closed unanswered
  std::string method;
  std::string path;   // decoded, without the query
  std::string query;  // as sent
  std::vector<std::pair<std::string, std::string>> headers;
  Fields queryFields;  // from the query
  Fields bodyFields;   // from a URL-encoded or multipart body
  std::vector<FilePart> files;
  std::string body;
  bool signatureChecked = false;
  bool signatureValid = false;
  // The TCP ports of its connection: the client's and the server's own.
  uint16_t peerPort = 0;
  uint16_t localPort = 0;

  // Query fields, then body fields.
  Fields fields() const;
  // The last value of a field of that name, if any.
  std::optional<std::string> field(const std::string& name) const;
  // A header's value (names compare without case), if present.
  std::optional<std::string> header(const std::string& name) const;
};

struct Answer {
  int status = 200;
  std::string contentType = "application/json; charset=utf-8";
  std::string body;
  // Held this long (real time) before answering; stop() cuts it short.
  std::chrono::milliseconds delay{0};
  // Closes the connection without any answer.
  bool closeConnection = false;

  // Further response headers, in order ("Location" of a redirect).
  std::vector<std::pair<std::string, std::string>> headers{};

  // {"code": code, "msg": msg, "content": content}
  static Answer envelope(int code, const std::string& msg, const Json::Value& content);
  static Answer text(int status, std::string body,
                     std::string contentType = "text/plain; charset=utf-8");
  static Answer closed();
};

struct Route {
  Answer answer;
  // When set, answers instead of `answer` (called on a server thread).
  std::function<Answer(const RecordedRequest&)> handler;
  bool requireSignature = true;
  // Fields that the signature does not cover (the per-file type and name
  // fields of a multipart upload are added after signing).
  std::vector<std::string> unsignedFields;
};

struct AppServerOptions {
  std::string bindAddress = "127.0.0.1";
  uint16_t port = 0;  // 0: an ephemeral port
  // A socket already bound and listening to serve in place of binding the
  // port (-1: none); start() takes it over. Clients that connect before
  // start() wait in its backlog.
  int listenFd = -1;
  // Requests wait unanswered from start() until releaseAnswers(), so that
  // an owner can fill the server's tables before the first answer.
  bool holdAnswers = false;
  // Requests under this prefix are served from `resourcesFolder`, unsigned.
  std::string resourcePathPrefix = "/live-res/";
  std::string resourcesFolder;
  // The SQLite file of the server's data; empty keeps it in memory.
  std::string dataFile;
  // Empty: the build settings "appServer.appKey" and "appServer.signSecret".
  std::string appKey;
  std::string signSecret;

  // Limits that keep the server small whatever a client sends; tests of
  // larger uploads raise them.
  // A body above this is answered 413 and never stored.
  size_t maxBodySize = 64u << 20;
  // Recorded requests kept, and their bodies (files included) together;
  // the oldest records go first, the newest stays.
  size_t maxRecordedRequests = 1000;
  size_t maxRecordedBytes = 256u << 20;
  // Connections open at once; more are refused.
  unsigned maxConnections = 64;
  // A connection that has sent nothing new and waited for no answer this
  // long on the platform clock is closed: idle keep-alive connections and
  // half-sent requests alike. 0: never.
  std::chrono::seconds idleTimeout{60};
};

class AppServer {
 public:
  AppServer();
  ~AppServer();
  AppServer(const AppServer&) = delete;
  AppServer& operator=(const AppServer&) = delete;

  bool start(const AppServerOptions& options, std::string* error);
  // Ends held answers, closes connections and the store.
  void stop();
  // Answers the requests that `holdAnswers` keeps waiting, and every later
  // one at once.
  void releaseAnswers();
  bool isRunning() const;
  uint16_t port() const;
  // "http://127.0.0.1:<port>"
  std::string baseAddress() const;
  const AppServerOptions& options() const { return options_; }

  // Serves the files of `folder` under the resource prefix too, after
  // those of `resourcesFolder` (a file there wins); read only. Kept across
  // restarts; a folder given twice counts once.
  void addResourceFolder(const std::string& folder);

  // The answer table, by decoded path ("/liveapi/user/info").
  void setRoute(const std::string& path, Route route);
  void setAnswer(const std::string& path, Answer answer, bool requireSignature = true);
  void setHandler(const std::string& path, std::function<Answer(const RecordedRequest&)> handler,
                  bool requireSignature = true);
  // Hears every request once it is answered (on a server thread).
  void setAnswerObserver(std::function<void(const RecordedRequest&)> observer);
  // The route answering `path`, if any (a test may wrap its handler).
  std::optional<Route> route(const std::string& path) const;
  void removeRoute(const std::string& path);
  void clearRoutes();

  std::vector<RecordedRequest> recordedRequests() const;
  size_t recordedCount() const;
  // Requests that arrived but are not answered yet.
  size_t pendingCount() const;
  // Connections open now.
  size_t openConnections() const;
  // Exchanges the server has finished (answer sent or connection ended).
  // A client has the answer a little before the server counts it done.
  uint64_t completedExchanges() const;
  void clearRecordedRequests();

  AppServerStore& store() { return store_; }

  struct Impl;

 private:
  AppServerOptions options_;
  AppServerStore store_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace testnet
