/*
 * Runs an HTTP server on libmicrohttpd that answers from a table of routes, serves resource files
 * and keeps a record of the requests it handled. A request enters at onUri, is gathered by
 * onRequest, waits in answer while answers are held, and is parsed, recorded and dispatched by
 * answerHeld; onCompleted then frees its state. Each connection has its own thread, and these
 * threads share routes, records and links under one mutex, with stopCv waking those that wait for
 * a release, a delay or a stop. Handlers and observers are called without that mutex, so they may
 * call back into the server. The store is opened before the daemon starts and closed after its
 * threads have ended.
 */
#include "testnet/appserver/AppServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <filesystem>

#include <json/writer.h>

#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "testnet/DeadlineWatch.h"
#include "testnet/RecordLog.h"
#include "testnet/appserver/RequestSignature.h"

namespace testnet {

const char* const kSignatureRefusedMessage = "sign error";

namespace {

constexpr const char* kAppKeySetting = "appServer.appKey";
constexpr const char* kSignSecretSetting = "appServer.signSecret";

// Header names are compared without regard to case, as HTTP requires, so "content-type" finds
// "Content-Type". The sizes are compared first because std::equal reads as many characters from b
// as a has.
bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Goes by the last extension alone, in lower case: "A.JPG" is image/jpeg. A file with no extension
// or an unlisted one is sent as plain bytes.
std::string contentTypeForFile(const std::string& path) {
  static const std::map<std::string, std::string> kTypes = {
      {".jpg", "image/jpeg"},  {".jpeg", "image/jpeg"},      {".png", "image/png"},
      {".gif", "image/gif"},   {".webp", "image/webp"},      {".mp4", "video/mp4"},
      {".mov", "video/quicktime"}, {".aac", "audio/aac"},   {".mp3", "audio/mpeg"},
      {".html", "text/html; charset=utf-8"}, {".htm", "text/html; charset=utf-8"},
      {".json", "application/json; charset=utf-8"}, {".txt", "text/plain; charset=utf-8"},
      {".css", "text/css; charset=utf-8"}, {".js", "application/javascript; charset=utf-8"},
  };
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = kTypes.find(ext);
  return it == kTypes.end() ? "application/octet-stream" : it->second;
}

}  // namespace

// Keeps duplicates and puts the query before the body; the signature check and field() both work
// on this list.
Fields RecordedRequest::fields() const {
  Fields all = queryFields;
  all.insert(all.end(), bodyFields.begin(), bodyFields.end());
  return all;
}

// The last value wins: with a=1 in the query and a=2 in the body the result is "2". An absent
// field gives nothing, while one sent empty gives "".
std::optional<std::string> RecordedRequest::field(const std::string& name) const {
  std::optional<std::string> value;
  for (const auto& [key, v] : fields()) {
    if (key == name) value = v;
  }
  return value;
}

// Here the first match wins, unlike field(), so a repeated header yields its earliest value.
std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (sameName(key, name)) return value;
  }
  return std::nullopt;
}

// Writes compact JSON such as {"code":0,"content":{},"msg":""}, with non-ASCII text left as UTF-8.
// The code goes into the body only; a caller that wants another HTTP status sets it on the
// returned answer.
Answer Answer::envelope(int code, const std::string& msg, const Json::Value& content) {
  Json::Value root(Json::objectValue);
  root["code"] = code;
  root["msg"] = msg;
  root["content"] = content;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  Answer answer;
  answer.body = Json::writeString(builder, root);
  return answer;
}

Answer Answer::text(int status, std::string body, std::string contentType) {
  Answer answer;
  answer.status = status;
  answer.body = std::move(body);
  answer.contentType = std::move(contentType);
  return answer;
}

// An answer that sends nothing: answerHeld records it with status 0 and makes the library drop the
// connection.
Answer Answer::closed() {
  Answer answer;
  answer.closeConnection = true;
  return answer;
}

// What a recorded request holds of its client's bytes.
struct RecordedRequestBytes {
  // A multipart upload counts its files twice, once inside the raw body and once as parsed parts,
  // because the record holds both. A body of 1000 bytes with a 900-byte file counts as 1900.
  size_t operator()(const RecordedRequest& request) const {
    size_t bytes = request.body.size();
    for (const FilePart& file : request.files) bytes += file.data.size();
    return bytes;
  }
};

struct AppServer::Impl {
  // One request as it arrives (MHD keeps it as the connection's context).
  struct Exchange {
    // Kept undecoded and with its query, so that parse can split at the '?' before decoding.
    std::string rawUri;
    // The library calls onRequest once with the headers before any body; this tells that first
    // call from the later ones.
    bool headersSeen = false;
    bool tooLarge = false;
    bool answered = false;  // a refused body is answered before it is read
    std::string body;
  };
  // One open connection, for the idle time-out.
  struct Link {
    int fd = -1;
    plat::MonoTime heard{};   // its client's latest request, body bytes or finished answer
    bool answering = false;   // the server holds it (a handler or a delay)
    // Stops later sweeps from shutting the same socket again while its thread is still winding
    // down.
    bool shutDown = false;
  };

  AppServer* owner = nullptr;
  // Null whenever the server is not running; isRunning and stop go by this pointer.
  MHD_Daemon* daemon = nullptr;
  uint16_t port = 0;
  std::unique_ptr<RequestSignature> signature;
  std::filesystem::path resourceRoot;
  // Read-only folders served after the root (under `mutex`).
  std::vector<std::filesystem::path> addedResourceRoots;

  mutable std::mutex mutex;
  std::condition_variable stopCv;
  bool stopping = false;
  bool holding = false;
  std::map<std::string, Route> routes;
  RecordLog<RecordedRequest, RecordedRequestBytes> records;
  // One counter numbers both arrivals and answers, so their order can be compared. Two overlapping
  // requests may arrive as 1 and 2 and be answered as 3 and 4. It starts at 1, which leaves 0 to
  // mean not yet answered.
  uint64_t events = 0;
  uint64_t completed = 0;
  std::function<void(const RecordedRequest&)> answerObserver;
  std::map<MHD_Connection*, Link> links;
  // Null when there is no idle time-out, and again once stop has taken it away.
  std::unique_ptr<DeadlineWatch> idleWatch;

  plat::Duration idleTimeout() const { return owner->options_.idleTimeout; }

  // Called with `mutex` held.
  void heard(MHD_Connection* connection) {
    // Only the time is moved, with no new deadline. The sweep armed earlier still runs, sees the
    // later time and arms itself for what remains.
    auto it = links.find(connection);
    if (it != links.end()) it->second.heard = plat::Clock::current().monotonicNow();
  }

  // The callers hold the mutex, which keeps stop from taking the watch away between the test and
  // the call.
  void armIdleWatch(plat::MonoTime due) {
    if (idleWatch) idleWatch->arm(due);
  }

  // On the watch's thread: shuts the sockets of connections idle too long,
  // which ends them on their own threads, and arms the next deadline.
  void sweepIdle() {
    // With a time-out of 30 seconds and connections last heard at 0 and 20, a sweep at 30 shuts
    // the first and arms the next sweep for 50.
    std::lock_guard<std::mutex> lock(mutex);
    const plat::MonoTime now = plat::Clock::current().monotonicNow();
    std::optional<plat::MonoTime> next;
    for (auto& [connection, link] : links) {
      // A connection being answered is passed over without a deadline; setAnswering arms a new one
      // when the answer is done.
      if (link.answering || link.shutDown) continue;
      const plat::MonoTime due = link.heard + idleTimeout();
      if (due <= now) {
        // The socket is shut down but not closed, since the descriptor belongs to the library. The
        // entry stays in links until onConnection reports the close.
        link.shutDown = true;
        ::shutdown(link.fd, SHUT_RDWR);
      } else if (!next || due < *next) {
        next = due;
      }
    }
    if (next) armIdleWatch(*next);
  }

  static void onConnection(void* cls, MHD_Connection* connection, void**,
                           enum MHD_ConnectionNotificationCode code) {
    auto* self = static_cast<Impl*>(cls);
    std::lock_guard<std::mutex> lock(self->mutex);
    if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
      // Erased under the lock, so a sweep cannot shut a descriptor number that the system has
      // since given to another connection.
      self->links.erase(connection);
      return;
    }
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    Link link;
    link.fd = info ? info->connect_fd : -1;
    link.heard = plat::Clock::current().monotonicNow();
    self->links[connection] = link;
    self->armIdleWatch(link.heard + self->idleTimeout());
  }

  static void* onUri(void* cls, const char* uri, MHD_Connection* connection) {
    auto* self = static_cast<Impl*>(cls);
    {
      std::lock_guard<std::mutex> lock(self->mutex);
      self->heard(connection);
    }
    // The returned pointer becomes the request's context: onRequest reads it on each call, and
    // onCompleted deletes it.
    auto* exchange = new Exchange();
    exchange->rawUri = uri ? uri : "";
    return exchange;
  }

  // Runs at the end of each request, including those cut short, so this is the one place where the
  // Exchange is freed.
  static void onCompleted(void* cls, MHD_Connection* connection, void** context,
                          enum MHD_RequestTerminationCode) {
    auto* self = static_cast<Impl*>(cls);
    {
      std::lock_guard<std::mutex> lock(self->mutex);
      self->heard(connection);
      ++self->completed;
    }
    delete static_cast<Exchange*>(*context);
    *context = nullptr;
  }

  // Whether the request's stated length is above the limit.
  bool statesTooLarge(MHD_Connection* connection) const {
    // A chunked body states no length and passes here; onRequest then counts it as it comes in.
    const char* length =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (!length) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long stated = std::strtoull(length, &end, 10);
    // A length equal to the limit is allowed. A number too big for the type sets ERANGE and counts
    // as too large, which is why errno is cleared first; text without a leading number counts as
    // no statement.
    return end != length && (errno == ERANGE || stated > owner->options_.maxBodySize);
  }

  // Called several times for one request: first with the headers, then once per piece of body, and
  // last with no data, which is when the answer is made. Returning MHD_YES without an answer asks
  // for the next call.
  static MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url,
                              const char* method, const char* version, const char* uploadData,
                              size_t* uploadSize, void** context) {
    (void)url;
    (void)version;
    auto* self = static_cast<Impl*>(cls);
    auto* exchange = static_cast<Exchange*>(*context);
    if (!exchange) return MHD_NO;
    if (!exchange->headersSeen) {
      exchange->headersSeen = true;
      // A body announced above the limit is refused at once, unread.
      if (!self->statesTooLarge(connection)) return MHD_YES;
      exchange->tooLarge = true;
      exchange->answered = true;
      return self->answer(connection, method, *exchange);
    }
    if (*uploadSize > 0) {
      {
        std::lock_guard<std::mutex> lock(self->mutex);
        self->heard(connection);
      }
      // A body that grows past the limit is dropped, and the rest of it
      // is read and thrown away.
      if (exchange->tooLarge ||
          exchange->body.size() + *uploadSize > self->owner->options_.maxBodySize) {
        // With a limit of 10 and 8 bytes held, a piece of 3 trips this. The flag stays set, so a
        // smaller piece afterwards is not appended to the emptied body, and the swap gives the
        // memory back at once.
        exchange->tooLarge = true;
        std::string().swap(exchange->body);
      } else {
        exchange->body.append(uploadData, *uploadSize);
      }
      *uploadSize = 0;
      return MHD_YES;
    }
    // A request refused on its stated length already has its response; answering again would
    // record it a second time.
    if (exchange->answered) return MHD_YES;
    exchange->answered = true;
    return self->answer(connection, method, *exchange);
  }

  static MHD_Result collectHeader(void* cls, enum MHD_ValueKind, const char* key,
                                  const char* value) {
    auto* headers = static_cast<std::vector<std::pair<std::string, std::string>>*>(cls);
    // The library passes a null value for a header without one, which std::string must not be
    // built from.
    headers->emplace_back(key ? key : "", value ? value : "");
    return MHD_YES;
  }

  // The client's port and the server's own, of an IPv4 or IPv6 connection.
  static void portsOf(MHD_Connection* connection, RecordedRequest* request) {
    auto portOf = [](const sockaddr* address) -> uint16_t {
      if (!address) return 0;
      if (address->sa_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port);
      if (address->sa_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(address)->sin6_port);
      return 0;
    };
    if (const MHD_ConnectionInfo* client = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS)) {
      request->peerPort = portOf(client->client_addr);
    }
    if (const MHD_ConnectionInfo* fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)) {
      // sockaddr_storage is large enough for either address family, and portOf picks the right
      // layout by sa_family. A failed lookup leaves the request's port untouched.
      sockaddr_storage own{};
      socklen_t length = sizeof own;
      if (getsockname(fd->connect_fd, reinterpret_cast<sockaddr*>(&own), &length) == 0) {
        request->localPort = portOf(reinterpret_cast<const sockaddr*>(&own));
      }
    }
  }

  // Builds the request from the gathered bytes. The body is moved out of the exchange, so this can
  // be done once per request.
  RecordedRequest parse(MHD_Connection* connection, const char* method, Exchange& exchange) {
    RecordedRequest request;
    request.method = method ? method : "";
    const size_t q = exchange.rawUri.find('?');
    // Splitting first keeps an encoded question mark in the path: "/a%3Fb?x=1" gives the path
    // "/a?b" and the query "x=1". Without a '?' the whole URI is the path.
    request.path = percentDecode(exchange.rawUri.substr(0, q), false);
    if (q != std::string::npos) request.query = exchange.rawUri.substr(q + 1);
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &Impl::collectHeader,
                              &request.headers);
    portsOf(connection, &request);
    request.queryFields = parseQuery(request.query);
    request.body = std::move(exchange.body);
    const std::string contentType = request.header("Content-Type").value_or("");
    std::string lowered = contentType;
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only the start is compared, so a charset after the type does no harm. The multipart branch
    // gets the original text, because a boundary is case-sensitive.
    if (lowered.rfind("application/x-www-form-urlencoded", 0) == 0) {
      request.bodyFields = parseUrlEncodedForm(request.body);
    } else if (auto boundary = multipartBoundary(contentType)) {
      // A multipart body that cannot be parsed leaves fields and files empty; the request is still
      // recorded with its raw body.
      if (auto parts = parseMultipart(request.body, *boundary)) {
        request.bodyFields = std::move(parts->fields);
        request.files = std::move(parts->files);
      }
    }
    return request;
  }

  // Stores a copy and returns its number. The caller's own request is not changed, so answerHeld
  // sets the number on it afterwards for the handler.
  uint64_t record(const RecordedRequest& request) {
    std::lock_guard<std::mutex> lock(mutex);
    RecordedRequest copy = request;
    copy.sequence = ++events;
    records.push_back(std::move(copy));
    return records.back().sequence;
  }

  // `status` 0: the connection was closed without an answer.
  void markAnswered(uint64_t sequence, int status) {
    // The record and the observer are copied under the lock and the observer is called after it,
    // so the observer may ask the server for its records without locking the mutex twice.
    std::optional<RecordedRequest> answered;
    std::function<void(const RecordedRequest&)> observer;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Newest first: the record, if it is still kept, is near the end.
      for (auto it = records.end(); it != records.begin();) {
        --it;
        if (it->sequence == sequence) {
          it->answeredSequence = ++events;
          it->status = status;
          if (answerObserver) {
            answered = *it;
            observer = answerObserver;
          }
          break;
        }
        // Numbers rise through the log, so an older one means that the record has already been
        // dropped; then nothing is marked and the observer is not called.
        if (it->sequence < sequence) break;
      }
    }
    if (answered) observer(*answered);
  }

  // Marks the connection held by the server (or not) while it answers.
  void setAnswering(MHD_Connection* connection, bool answering) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = links.find(connection);
    if (it == links.end()) return;
    it->second.answering = answering;
    // The time is renewed at both ends, so the idle time after an answer is counted from its
    // finish and not from the request.
    it->second.heard = plat::Clock::current().monotonicNow();
    if (!answering) armIdleWatch(it->second.heard + idleTimeout());
  }

  static MHD_Result send(MHD_Connection* connection, const Answer& answer) {
    // The library has to copy the body, since it sends it after this function returns and the
    // Answer may be gone by then.
    MHD_Response* response = MHD_create_response_from_buffer(
        answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    if (!answer.contentType.empty()) {
      MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.contentType.c_str());
    }
    // The answer's own headers.
    for (const auto& [name, value] : answer.headers) {
      MHD_add_response_header(response, name.c_str(), value.c_str());
    }
    const MHD_Result result =
        MHD_queue_response(connection, static_cast<unsigned int>(answer.status), response);
    // This gives up only our own reference; the queued response keeps another until it has been
    // sent.
    MHD_destroy_response(response);
    return result;
  }

  // A resource file under the root, then under each added folder in
  // order, or nothing for a path that leaves them.
  std::optional<std::filesystem::path> resourceFile(const std::string& relative) const {
    if (auto file = fileUnder(resourceRoot, relative)) return file;
    // The list is copied so that the file lookups below run without the mutex, while
    // addResourceFolder may be adding to it.
    std::vector<std::filesystem::path> folders;
    {
      std::lock_guard<std::mutex> lock(mutex);
      folders = addedResourceRoots;
    }
    for (const auto& folder : folders) {
      if (auto file = fileUnder(folder, relative)) return file;
    }
    return std::nullopt;
  }

  // Returns the full path of a regular file below base, or nothing. The base must already be in
  // canonical form, as start and addResourceFolder make it, because the result is compared with it
  // as text.
  static std::optional<std::filesystem::path> fileUnder(const std::filesystem::path& base,
                                                        const std::string& relative) {
    if (base.empty() || relative.empty()) return std::nullopt;
    // System calls read a path only up to its first NUL, so the name checked here and the file
    // opened later would not be the same.
    if (relative.find('\0') != std::string::npos) return std::nullopt;
    const std::filesystem::path rel(relative);
    if (rel.is_absolute()) return std::nullopt;
    for (const auto& part : rel) {
      if (part == "..") return std::nullopt;
    }
    std::error_code ec;
    // Symbolic links are resolved here, so a link inside the folder that points elsewhere fails
    // the comparison below, although the path held no "..".
    const std::filesystem::path full = std::filesystem::weakly_canonical(base / rel, ec);
    if (ec) return std::nullopt;
    // The added slash keeps a neighbour out: for the base "/res", the path "/res-old/a" begins
    // with "/res" but not with "/res/".
    const std::string root = base.string() + "/";
    if (full.string().rfind(root, 0) != 0) return std::nullopt;
    if (!std::filesystem::is_regular_file(full, ec)) return std::nullopt;
    return full;
  }

  MHD_Result serveResource(MHD_Connection* connection, const RecordedRequest& request,
                           uint64_t sequence) {
    const std::string& prefix = owner->options_.resourcePathPrefix;
    // The application joins a base that ends with "/" and a path that
    // starts with one ("/live-res/" and "/system/protocol.html"): the
    // doubled slash names the same file, as a web server reads it.
    std::string relative = request.path.substr(prefix.size());
    // A path made of nothing but slashes finds no other character, so all of it is erased, and
    // fileUnder turns the empty name into a 404.
    relative.erase(0, relative.find_first_not_of('/'));
    auto file = resourceFile(relative);
    if (!file || (request.method != "GET" && request.method != "HEAD")) {
      markAnswered(sequence, 404);
      return send(connection, Answer::text(404, "Not Found"));
    }
    const int fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
      // The file can vanish between the lookup and here. If it was opened but could not be
      // examined, the descriptor is still ours to close.
      if (fd >= 0) ::close(fd);
      markAnswered(sequence, 404);
      return send(connection, Answer::text(404, "Not Found"));
    }
    // Once made, the response owns the descriptor and closes it; only when it could not be made is
    // it closed by hand.
    MHD_Response* response = MHD_create_response_from_fd(static_cast<size_t>(st.st_size), fd);
    if (!response) {
      ::close(fd);
      return MHD_NO;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE,
                            contentTypeForFile(file->string()).c_str());
    markAnswered(sequence, MHD_HTTP_OK);
    const MHD_Result result = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return result;
  }

  MHD_Result answer(MHD_Connection* connection, const char* method, Exchange& exchange) {
    // Set before the wait below, so the idle sweep does not cut off a client whose answer is being
    // held.
    setAnswering(connection, true);
    {
      // A server started with its answers held answers once its owner has
      // finished filling its tables.
      std::unique_lock<std::mutex> lock(mutex);
      stopCv.wait(lock, [this] { return !holding || stopping; });
      if (stopping) {
        // setAnswering takes the same mutex, which is not recursive, so it has to be let go first.
        lock.unlock();
        setAnswering(connection, false);
        return MHD_NO;
      }
    }
    const MHD_Result result = answerHeld(connection, method, exchange);
    setAnswering(connection, false);
    return result;
  }

  // Parses, checks and records the request before choosing an answer, so refused and unknown
  // requests appear in the records too.
  MHD_Result answerHeld(MHD_Connection* connection, const char* method, Exchange& exchange) {
    const bool tooLarge = exchange.tooLarge;
    RecordedRequest request = parse(connection, method, exchange);
    const std::string& prefix = owner->options_.resourcePathPrefix;
    // An empty prefix turns resource serving off; without that test every path would begin with
    // it.
    const bool isResource = !prefix.empty() && request.path.rfind(prefix, 0) == 0;

    std::optional<Route> route;
    if (!isResource) {
      std::lock_guard<std::mutex> lock(mutex);
      auto it = routes.find(request.path);
      // The route is copied, so its handler can run unlocked and can even replace or remove its
      // own route.
      if (it != routes.end()) route = it->second;
    }
    if (route && route->requireSignature) {
      request.signatureChecked = true;
      // Checked over query and body fields together, and before record, so the stored copy carries
      // the result.
      request.signatureValid =
          signature->verify(request.fields(), route->unsignedFields, nullptr);
    }
    const uint64_t sequence = record(request);
    request.sequence = sequence;
    if (tooLarge) {
      markAnswered(sequence, 413);
      return send(connection, Answer::text(413, "Payload Too Large"));
    }
    if (isResource) return serveResource(connection, request, sequence);
    if (!route) {
      markAnswered(sequence, 404);
      return send(connection, Answer::text(404, "Not Found"));
    }
    if (request.signatureChecked && !request.signatureValid) {
      // The same number serves as envelope code and HTTP status, so a client can notice the
      // refusal at either level.
      Answer refused =
          Answer::envelope(kSignatureRefusedStatus, kSignatureRefusedMessage, Json::nullValue);
      refused.status = kSignatureRefusedStatus;
      markAnswered(sequence, refused.status);
      return send(connection, refused);
    }
    // The result is dropped on purpose: it clears away anything noted earlier, so the test after
    // the handler speaks for this request alone.
    AppServerStore::takeRefusedWrite();
    Answer reply = route->handler ? route->handler(request) : route->answer;
    // What the handler could not store was not done, whatever it answered.
    if (AppServerStore::takeRefusedWrite()) {
      // The whole reply is replaced, so the handler's headers, delay and wish to close are dropped
      // as well.
      reply = Answer::envelope(kWriteRefusedStatus, kWriteRefusedMessage, Json::nullValue);
      reply.status = kWriteRefusedStatus;
    }
    if (reply.delay.count() > 0) {
      std::unique_lock<std::mutex> lock(mutex);
      // Waiting releases the mutex, so other requests go on during the delay, and stop can end it
      // early. In that case the request stays recorded as unanswered.
      stopCv.wait_for(lock, reply.delay, [this] { return stopping; });
      if (stopping) return MHD_NO;
    }
    // Marked before sending, so by the time a client reads its answer the record and the observer
    // already have it.
    markAnswered(sequence, reply.closeConnection ? 0 : reply.status);
    if (reply.closeConnection) return MHD_NO;
    return send(connection, reply);
  }
};

AppServer::AppServer() : impl_(std::make_unique<Impl>()) { impl_->owner = this; }

// The daemon's callbacks hold a raw pointer to impl_, so its threads must have ended before impl_
// is destroyed.
AppServer::~AppServer() { stop(); }

// Brings everything up in the order the connection threads need it, with the daemon last. A
// running server is stopped first. On false the server is not running and error, if given, says
// why.
bool AppServer::start(const AppServerOptions& options, std::string* error) {
  stop();
  options_ = options;
  auto& settings = plat::BuildSettings::shared();
  // A value in the options wins over the build setting of the same purpose.
  const std::string appKey =
      options.appKey.empty() ? settings.string(kAppKeySetting) : options.appKey;
  const std::string secret =
      options.signSecret.empty() ? settings.string(kSignSecretSetting) : options.signSecret;
  // A given listening socket is the daemon's once it starts; until then a
  // failure closes it here.
  auto refuse = [&options, error](const std::string& why) {
    if (options.listenFd >= 0) ::close(options.listenFd);
    if (error) *error = why;
    return false;
  };
  if (appKey.empty() || secret.empty()) {
    return refuse("no application key or signing secret in the build settings");
  }
  impl_->signature = std::make_unique<RequestSignature>(appKey, secret);
  impl_->resourceRoot.clear();
  if (!options.resourcesFolder.empty()) {
    std::error_code ec;
    // Put into canonical form here because fileUnder compares resolved paths with it; a folder
    // that cannot be resolved leaves the root empty, and fileUnder then finds nothing there.
    impl_->resourceRoot = std::filesystem::weakly_canonical(options.resourcesFolder, ec);
    if (ec) impl_->resourceRoot.clear();
  }
  std::string why;
  // Without a data file the store lives in SQLite memory, and its contents are gone when it is
  // closed.
  if (!store_.open(options.dataFile.empty() ? ":memory:" : options.dataFile, &why)) return refuse(why);

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(options.port);
  if (inet_pton(AF_INET, options.bindAddress.c_str(), &address.sin_addr) != 1) {
    store_.close();
    return refuse("bad bind address " + options.bindAddress);
  }
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Cleared before the daemon starts, since connection threads read it at once and a value left
    // from an earlier stop would make them drop their requests.
    impl_->stopping = false;
    impl_->holding = options.holdAnswers;
    impl_->records.setLimits(options.maxRecordedRequests, options.maxRecordedBytes);
  }
  if (options.idleTimeout.count() > 0) {
    Impl* self = impl_.get();
    impl_->idleWatch = std::make_unique<DeadlineWatch>("appserver-idle", [self] { self->sweepIdle(); });
  }
  // The daemon binds the address itself unless it is given its socket.
  MHD_OptionItem socketOptions[] = {
      options.listenFd >= 0
          ? MHD_OptionItem{MHD_OPTION_LISTEN_SOCKET, options.listenFd, nullptr}
          : MHD_OptionItem{MHD_OPTION_SOCK_ADDR, 0, &address},
      MHD_OptionItem{MHD_OPTION_END, 0, nullptr}};
  // With a thread for each connection, a handler, a held answer or a delay can block without
  // stopping the others.
  impl_->daemon = MHD_start_daemon(
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION | MHD_USE_ITC,
      options.port, nullptr, nullptr, &Impl::onRequest, impl_.get(), MHD_OPTION_ARRAY,
      socketOptions, MHD_OPTION_URI_LOG_CALLBACK, &Impl::onUri,
      impl_.get(), MHD_OPTION_NOTIFY_COMPLETED, &Impl::onCompleted, impl_.get(),
      MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection, impl_.get(),
      MHD_OPTION_CONNECTION_LIMIT, options.maxConnections, MHD_OPTION_END);
  if (!impl_->daemon) {
    impl_->idleWatch.reset();
    if (error) *error = "cannot listen on " + options.bindAddress + ":" + std::to_string(options.port);
    store_.close();
    return false;
  }
  const MHD_DaemonInfo* info = MHD_get_daemon_info(impl_->daemon, MHD_DAEMON_INFO_BIND_PORT);
  // When port 0 was asked for, the system picks a free one, and the daemon reports the number
  // actually bound.
  impl_->port = info ? info->port : options.port;
  return true;
}

// Has an effect on a server started with holdAnswers; all waiting requests go on together. The
// hold comes back only with another start.
void AppServer::releaseAnswers() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->holding = false;
  }
  impl_->stopCv.notify_all();
}

void AppServer::stop() {
  // Makes a second call harmless, which start and the destructor count on.
  if (!impl_->daemon) return;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Wakes the held and delayed answers. MHD_stop_daemon below waits for the connection threads,
    // so without this it would sit through every delay, and through a hold without end.
    impl_->stopping = true;
  }
  impl_->stopCv.notify_all();
  std::unique_ptr<DeadlineWatch> watch;
  {
    // Connection threads arm it under the lock; a sweep still running
    // finds it gone.
    std::lock_guard<std::mutex> lock(impl_->mutex);
    watch = std::move(impl_->idleWatch);
  }
  // Destroyed outside the lock, because a sweep on the watch's thread may be waiting for that same
  // mutex.
  watch.reset();
  // Called without the mutex, since the ending threads still run onCompleted and onConnection,
  // which take it. The store is closed only afterwards, as a handler may be using it until then.
  MHD_stop_daemon(impl_->daemon);
  impl_->daemon = nullptr;
  impl_->port = 0;
  store_.close();
}

bool AppServer::isRunning() const { return impl_->daemon != nullptr; }

uint16_t AppServer::port() const { return impl_->port; }

std::string AppServer::baseAddress() const {
  return "http://" + options_.bindAddress + ":" + std::to_string(impl_->port);
}

void AppServer::addResourceFolder(const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::weakly_canonical(folder, ec);
  if (ec || root.empty()) return;
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto& roots = impl_->addedResourceRoots;
  // A folder already listed keeps its place, and the order of adding decides which folder wins
  // when two hold the same file.
  if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
}

void AppServer::setRoute(const std::string& path, Route route) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // Replaces the whole route, so unsigned fields set earlier for the path are gone unless the new
  // route brings them. A request already being answered goes on with its copy of the old one.
  impl_->routes[path] = std::move(route);
}

std::optional<Route> AppServer::route(const std::string& path) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto it = impl_->routes.find(path);
  if (it == impl_->routes.end()) return std::nullopt;
  return it->second;
}

// A fixed answer is a route without a handler; answerHeld falls back to it when the handler is
// empty.
void AppServer::setAnswer(const std::string& path, Answer answer, bool requireSignature) {
  Route route;
  route.answer = std::move(answer);
  route.requireSignature = requireSignature;
  setRoute(path, std::move(route));
}

void AppServer::setHandler(const std::string& path,
                           std::function<Answer(const RecordedRequest&)> handler,
                           bool requireSignature) {
  Route route;
  route.handler = std::move(handler);
  route.requireSignature = requireSignature;
  setRoute(path, std::move(route));
}

void AppServer::setAnswerObserver(std::function<void(const RecordedRequest&)> observer) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // An empty function turns the observer off; a call already under way still finishes with its own
  // copy.
  impl_->answerObserver = std::move(observer);
}

void AppServer::removeRoute(const std::string& path) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->routes.erase(path);
}

void AppServer::clearRoutes() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // Afterwards paths outside the resource prefix get a 404, while resource files are still served,
  // as they do not go through the table.
  impl_->routes.clear();
}

std::vector<RecordedRequest> AppServer::recordedRequests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // The caller gets a copy, so requests that arrive later do not change the list while it is being
  // read.
  return impl_->records.list();
}

size_t AppServer::recordedCount() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->records.size();
}

size_t AppServer::pendingCount() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // An answered record has a number of at least 1, so 0 marks one still held, delayed or in its
  // handler. A request cut off by stop during its delay stays counted here.
  return static_cast<size_t>(std::count_if(impl_->records.begin(), impl_->records.end(),
                                           [](const auto& r) { return r.answeredSequence == 0; }));
}

size_t AppServer::openConnections() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->links.size();
}

uint64_t AppServer::completedExchanges() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // Counts ended exchanges over the object's whole life; neither a restart nor clearing the
  // records sets it back.
  return impl_->completed;
}

void AppServer::clearRecordedRequests() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // The event counter runs on, so a request still in its handler cannot be mistaken for a newer
  // one: its number is no longer found, and nothing is marked when its answer is done.
  impl_->records.clear();
}

}  // namespace testnet
