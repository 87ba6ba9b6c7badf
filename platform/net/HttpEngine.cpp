/*
 * Runs HTTP transfers on one thread of its own, over curl's multi interface. start() and cancel()
 * just queue under the mutex and wake that thread; its loop takes both lists, begins and drops
 * transfers, lets curl move data, completes what has finished and then looks for time-outs. The
 * mutex guards the two lists and the stopping flag, while the transfers map is touched by the
 * engine's thread alone and needs no lock. Results and progress are posted to the main thread; the
 * ended callback runs on the engine's thread.
 */
#include "platform/net/HttpEngine.h"

#include <curl/curl.h>
#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/MainLoop.h"
#include "platform/StorageTrouble.h"
#include "platform/TextMessages.h"
#include "platform/net/HttpRequest.h"

namespace plat::net {
namespace {

// Handed to curl: a sixth redirect ends the transfer with CURLE_TOO_MANY_REDIRECTS.
constexpr long kMaxRedirects = 5;
// How often the thread looks at time-outs while transfers run.
constexpr int kPollMillisActive = 20;
// The idle wait can be long because start(), cancel() and stopAtExit() cut it short through
// wake().
constexpr int kPollMillisIdle = 1000;

std::string lowerCase(std::string s) {
  // tolower is undefined for negative values, which a plain char above 0x7f can be, hence the
  // cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The charset parameter of a Content-Type value, lower case; "" when none.
std::string charsetOf(const char* contentType) {
  if (!contentType) return "";
  const std::string value = lowerCase(contentType);
  const size_t at = value.find("charset=");
  if (at == std::string::npos) return "";
  // The value text/html; Charset="GBK"; x=1 is lowered first, cut after "charset=" to "gbk"; x=1,
  // ended at the semicolon and stripped of its quotes, which leaves gbk.
  std::string cs = value.substr(at + 8);
  const size_t end = cs.find_first_of("; \t");
  if (end != std::string::npos) cs = cs.substr(0, end);
  cs.erase(std::remove(cs.begin(), cs.end(), '"'), cs.end());
  return cs;
}

// http or https, any case.
bool isWebAddress(const std::string& url) {
  std::string scheme = url.substr(0, 8);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme.rfind("http://", 0) == 0 || scheme.rfind("https://", 0) == 0;
}

// The finer cause of a failed transfer, as far as curl's code tells it.
HttpFailure causeOf(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpFailure::HostNotFound;
    case CURLE_COULDNT_CONNECT:
      return HttpFailure::CannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::TimedOut;
    case CURLE_TOO_MANY_REDIRECTS:
      return HttpFailure::TooManyRedirects;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return HttpFailure::BadServerResponse;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
      return HttpFailure::ConnectionLost;
    case CURLE_PEER_FAILED_VERIFICATION:
      return HttpFailure::UntrustedCertificate;
    // curl's answer to a header line past its bound (it refuses to grow
    // its buffer for it).
    case CURLE_OUT_OF_MEMORY:
      return HttpFailure::BadServerResponse;
    // Write errors and refused protocols land here too; complete() gives them a finer cause from
    // what the transfer noted.
    default:
      return HttpFailure::Other;
  }
}

}  // namespace

struct HttpEngine::Impl {
  // The engine's state for one request. curl's callbacks get its plain address, so it lives behind
  // a unique_ptr: moving the pointer into or out of the map leaves the address as it was. The
  // shared pointer keeps the request alive while curl reads its body.
  struct Transfer {
    std::shared_ptr<HttpRequest> request;
    std::function<void()> ended;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<uint8_t> received;
    FILE* file = nullptr;
    std::string tempPath;
    bool writeFailed = false;
    // Decoded bytes of the body so far, against the request's bound.
    size_t bodyBytes = 0;
    // Zero means no bound.
    size_t largestBody = 0;
    bool tooLarge = false;
    // Whether the last answer's head ended (its blank line came): curl
    // takes a connection closed inside a head for an answer.
    bool headEnded = false;
    MonoTime lastActivity{};
    MonoTime deadline = MonoTime::max();
    // Starts at -1 so that the first progress call, even with 0 bytes both ways, counts as a
    // change and gets reported.
    curl_off_t lastUl = -1;
    curl_off_t lastDl = -1;
    Duration timeout{};
    // curl writes into this buffer for as long as the handle lives, so the handle has to be
    // cleaned up before the transfer is destroyed.
    char errorText[CURL_ERROR_SIZE] = {0};
  };

  std::mutex mutex;
  std::vector<std::pair<std::shared_ptr<HttpRequest>, std::function<void()>>> starts;
  std::vector<std::shared_ptr<HttpRequest>> cancels;
  bool stopping = false;
  CURLM* multi = nullptr;
  std::map<CURL*, std::unique_ptr<Transfer>> transfers;
  std::thread thread;

  void run() {
    pthread_setname_np(pthread_self(), "plat.http");
    for (;;) {
      // The lists are swapped out so that the lock is held briefly and neither curl nor an ended
      // callback runs under it.
      decltype(starts) newStarts;
      decltype(cancels) newCancels;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) break;
        newStarts.swap(starts);
        newCancels.swap(cancels);
      }
      // Starts go before cancels: a request started and cancelled within one round is then already
      // in the map, where the cancel finds it.
      for (auto& [request, ended] : newStarts) begin(std::move(request), std::move(ended));
      for (auto& request : newCancels) dropTransferOf(request.get());
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        // Both fields are passed by value, because complete() removes the handle and curl's
        // message is not valid after that.
        if (msg->msg == CURLMSG_DONE) complete(msg->easy_handle, msg->data.result);
      }
      // Comes after the completions, so a transfer that finished in this round is delivered and
      // not counted as late.
      checkTimeOuts();
      const int wait = transfers.empty() ? kPollMillisIdle : kPollMillisActive;
      curl_multi_poll(multi, nullptr, 0, wait, nullptr);
    }
    // When stopping, the transfers left are dropped along with their partial files; neither ended
    // nor a result is delivered for them.
    while (!transfers.empty()) {
      auto it = transfers.begin();
      cleanUp(*it->second, true);
      transfers.erase(it);
    }
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Each answer's head (a redirect's, an interim one's) starts with its
    // status line and ends with a blank one.
    if (n >= 5 && std::memcmp(data, "HTTP/", 5) == 0) t->headEnded = false;
    // The blank line may be CRLF or a bare LF.
    if ((n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n')) t->headEnded = true;
    return n;
  }

  static size_t onWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Counted as it is decoded, so that a small compressed answer that grows
    // without end is stopped as soon as it passes.
    t->bodyBytes += n;
    // Returning fewer bytes than were given makes curl end the transfer with a write error, and
    // tooLarge tells complete() the reason. With a bound of 1000, pieces of 600 and 400 pass,
    // while 600 and 500 stop at 1100.
    if (t->largestBody && t->bodyBytes > t->largestBody) {
      t->tooLarge = true;
      return 0;
    }
    if (t->file) {
      if (std::fwrite(data, 1, n, t->file) != n) {
        // errno is read right after the short write, before another call can change it.
        StorageTrouble::writeRefused(t->tempPath, errno);
        t->writeFailed = true;
        return 0;
      }
    } else {
      t->received.insert(t->received.end(), data, data + n);
    }
    return n;
  }

  static int onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                        curl_off_t ulnow) {
    (void)ultotal;
    auto* t = static_cast<Transfer*>(user);
    // curl also calls this when nothing has moved. Such calls must not renew lastActivity, or a
    // stalled transfer would never reach its idle time-out.
    if (dlnow == t->lastDl && ulnow == t->lastUl) return 0;
    t->lastDl = dlnow;
    t->lastUl = ulnow;
    t->lastActivity = Clock::current().monotonicNow();
    HttpRequest& r = *t->request;
    r.ulNow_.store(ulnow);
    r.dlNow_.store(dlnow);
    r.dlTotal_.store(dltotal);
    // While a post is pending, newer numbers just replace the stored ones; another post is made
    // once the flag has been cleared. This keeps a fast transfer from flooding the main loop.
    if (!r.progressPosted_.exchange(true)) {
      std::weak_ptr<HttpRequest> weak = t->request;
      postToMain([weak] {
        if (auto req = weak.lock()) req->deliverProgress();
      });
    }
    return 0;
  }

  // Sets up the curl handle and files the transfer under it. The early returns go through fail(),
  // so the caller still gets ended and an error result.
  void begin(std::shared_ptr<HttpRequest> request, std::function<void()> ended) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->ended = std::move(ended);
    HttpRequest& r = *t->request;
    // Duration::max() stands for no idle limit, which checkTimeOuts() tests before it compares.
    t->timeout = r.timeOutSeconds() > 0 ? seconds(r.timeOutSeconds()) : Duration::max();
    t->lastActivity = Clock::current().monotonicNow();
    if (r.totalTimeOutSeconds() > 0) t->deadline = t->lastActivity + seconds(r.totalTimeOutSeconds());
    t->largestBody = r.maximumResponseBytes();

    CURL* easy = curl_easy_init();
    if (!easy) {
      fail(std::move(t), kHttpUnableToCreateRequestError, kHttpUnableToCreateRequestText);
      return;
    }
    t->easy = easy;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
    // Keeps curl from using signals for its time-outs, which does not work well in a process with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A transfer ended during its name lookup lets the lookup finish on its
    // own: waiting for it would hold this thread, every other transfer and
    // the process's exit for as long as the name server takes.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    // Only web addresses: an address from a server must not reach local files
    // or other protocols.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to the same schemes; one that leads elsewhere ends as
    // CURLE_UNSUPPORTED_PROTOCOL, which complete() looks for.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
    // curl leaves the progress callback uncalled unless this is turned off, and the idle time-out
    // depends on that callback.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    if (curl_easy_setopt(easy, CURLOPT_URL, r.url().c_str()) != CURLE_OK || r.url().empty()) {
      fail(std::move(t), kHttpUnableToCreateRequestError, kHttpUnableToCreateRequestText);
      return;
    }

    const std::string method = r.requestMethod();
    if (method == "GET") {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
      // For methods such as PUT this changes just the word in the request line; the POST settings
      // below still send the body.
      if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      // Never a null body: curl would then read the body from standard input.
      static const char kEmpty[] = "";
      // curl keeps this pointer and does not copy the bytes, so the body must stay unchanged until
      // the transfer has ended.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                       r.body_.empty() ? kEmpty : reinterpret_cast<const char*>(r.body_.data()));
      // The explicit length lets the body contain zero bytes, where curl would otherwise stop at
      // the first one.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(r.body_.size()));
    }

    bool hasContentType = false;
    for (const auto& [name, value] : r.requestHeaders()) {
      // A content type among the request's own headers wins over the one that belongs to the body.
      if (lowerCase(name) == "content-type") hasContentType = true;
      t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    }
    if (!hasContentType && !r.bodyContentType_.empty()) {
      t->headers = curl_slist_append(t->headers, ("Content-Type: " + r.bodyContentType_).c_str());
    }
    // The body goes at once: no "100 Continue" round trip.
    t->headers = curl_slist_append(t->headers, "Expect:");
    // curl does not copy the list, so the transfer holds it until cleanUp() frees it, after the
    // handle.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);

    if (!r.downloadDestinationPath().empty()) {
      // The body is written beside its destination, "a.zip.download" for "a.zip", and complete()
      // renames it at the end, so a broken transfer leaves an existing file there untouched.
      t->tempPath = r.downloadDestinationPath() + ".download";
      // Never through a link left in its place.
      t->file = FileManager::openStream(t->tempPath, "wb");
      if (!t->file) {
        fail(std::move(t), kHttpFileManagementError, kHttpFileManagementText);
        return;
      }
    }
    curl_multi_add_handle(multi, easy);
    transfers.emplace(easy, std::move(t));
  }

  // The handle leaves the multi handle before it is destroyed, and what it points to goes after
  // it. Pointers are cleared, so a part already released, such as the file closed by complete(),
  // is skipped.
  void cleanUp(Transfer& t, bool removeFile) {
    if (t.easy) {
      curl_multi_remove_handle(multi, t.easy);
      curl_easy_cleanup(t.easy);
      t.easy = nullptr;
    }
    if (t.headers) curl_slist_free_all(t.headers);
    t.headers = nullptr;
    if (t.file) std::fclose(t.file);
    t.file = nullptr;
    if (removeFile && !t.tempPath.empty()) {
      std::error_code ec;
      std::filesystem::remove(t.tempPath, ec);
    }
  }

  void deliver(std::unique_ptr<Transfer> t, HttpRequest::Result result) {
    // Runs before the result is posted, so ended has returned by the time the main thread sees the
    // result.
    if (t->ended) t->ended();
    std::shared_ptr<HttpRequest> request = std::move(t->request);
    // This task holds the request strongly, unlike the progress one: the result arrives even when
    // nobody else keeps the request.
    postToMain([request, result = std::move(result)]() mutable {
      request->deliverResult(std::move(result));
    });
  }

  void fail(std::unique_ptr<Transfer> t, int code, const char* text,
            HttpFailure cause = HttpFailure::Other) {
    cleanUp(*t, true);
    HttpRequest::Result result;
    result.error = HttpError{code, text, cause};
    deliver(std::move(t), std::move(result));
  }

  // A text for the phone in an answer from a server of this machine (the
  // local test network's); a server elsewhere shows the phone nothing.
  static void receiveText(CURL* easy) {
    char* ip = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIMARY_IP, &ip);
    const std::string address = ip ? ip : "";
    if (address.rfind("127.", 0) != 0 && address != "::1") return;
    curl_header* field = nullptr;
    // The -1 asks for the header of the last answer when there were redirects.
    if (curl_easy_header(easy, TextMessages::kLocalTextField, 0, CURLH_HEADER, -1, &field) == CURLHE_OK && field) {
      TextMessages::receive(field->value ? field->value : "");
    }
  }

  // Takes the transfer out of the map before it is ended, so it cannot be ended twice; null when
  // it is no longer there.
  std::unique_ptr<Transfer> take(CURL* easy) {
    auto it = transfers.find(easy);
    if (it == transfers.end()) return nullptr;
    std::unique_ptr<Transfer> t = std::move(it->second);
    transfers.erase(it);
    return t;
  }

  void complete(CURL* easy, CURLcode code) {
    std::unique_ptr<Transfer> t = take(easy);
    if (!t) return;
    HttpRequest::Result result;
    long status = 0;
    // The details are read before cleanUp(), since the strings curl returns belong to the handle
    // and are freed with it; they are copied into std::string here.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    char* contentType = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType);
    const std::string charset = charsetOf(contentType);
    curl_off_t sent = 0;
    curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
    char* effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    long redirects = 0;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
    result.statusCode = static_cast<int>(status);
    result.bytesSent = sent;
    result.url = effective ? effective : t->request->url();
    result.charset = charset;
    if (!charset.empty()) result.encoding = charset;
    if (code == CURLE_OK) receiveText(easy);

    if (code == CURLE_OK && t->file) {
      // Buffered bytes can fail to reach a full disk as late as this, so the file is flushed and
      // checked before it gets its final name.
      const bool flushed = std::fflush(t->file) == 0;
      if (!flushed) StorageTrouble::writeRefused(t->tempPath, errno);
      std::fclose(t->file);
      t->file = nullptr;
      std::error_code ec;
      if (flushed) std::filesystem::rename(t->tempPath, t->request->downloadDestinationPath(), ec);
      if (!flushed || ec) {
        t->writeFailed = true;
        // Turns the curl success into a failure, so that the branch below reports a file error and
        // removes the temporary file.
        code = CURLE_WRITE_ERROR;
      }
    }
    // A head cut off by the closed connection is no answer: curl answers
    // it as an empty success.
    const bool headCut = code == CURLE_OK && !t->headEnded && isWebAddress(t->request->url());
    // An HTTP error status is not a failure here: a complete 404 answer has CURLE_OK and goes out
    // as a result with status 404 and its body.
    if (code != CURLE_OK || headCut) {
      int kind = kHttpConnectionFailureError;
      const char* text = kHttpConnectionFailureText;
      HttpFailure cause = headCut ? HttpFailure::ConnectionLost : causeOf(code);
      if (code == CURLE_OPERATION_TIMEDOUT) {
        kind = kHttpRequestTimedOutError;
        text = kHttpRequestTimedOutText;
      } else if (code == CURLE_TOO_MANY_REDIRECTS) {
        kind = kHttpTooMuchRedirectionError;
        text = kHttpTooMuchRedirectionText;
      } else if (t->tooLarge) {
        // A body past its bound and a failed file write both reach this point as curl write
        // errors; the flags set in onWrite tell them apart.
        kind = kHttpResponseTooLargeError;
        text = kHttpResponseTooLargeText;
        cause = HttpFailure::TooLarge;
      } else if (t->writeFailed) {
        kind = kHttpFileManagementError;
        text = kHttpFileManagementText;
        cause = HttpFailure::File;
      } else if (code == CURLE_UNSUPPORTED_PROTOCOL && redirects == 0 && isWebAddress(t->request->url())) {
        // A web address whose server answered without a status line: no
        // HTTP (curl reads it as the HTTP/0.9 it refuses).
        cause = HttpFailure::BadServerResponse;
      } else if (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL) {
        kind = kHttpUnableToCreateRequestError;
        text = kHttpUnableToCreateRequestText;
        // A web address that led elsewhere: a redirect to another scheme.
        if (code == CURLE_UNSUPPORTED_PROTOCOL && redirects > 0) cause = HttpFailure::RedirectToOtherScheme;
      }
      result.error = HttpError{kind, text, cause};
      // A failed transfer shows no status, even when one had come: a 200 whose body broke off is
      // reported as 0.
      result.statusCode = 0;
      cleanUp(*t, true);
    } else {
      result.data = std::move(t->received);
      // The temporary file already has its final name by now, so there is nothing to remove.
      cleanUp(*t, false);
    }
    deliver(std::move(t), std::move(result));
  }

  void checkTimeOuts() {
    const MonoTime now = Clock::current().monotonicNow();
    // Collected first, because take() erases from the map that the loop walks.
    std::vector<CURL*> late;
    for (auto& [easy, t] : transfers) {
      // Two limits apply. With an idle limit of 10 s and the last activity at 5 s, the transfer is
      // late once the clock is past 15 s; the deadline counts from the start and does not move
      // with activity.
      if ((t->timeout != Duration::max() && now - t->lastActivity > t->timeout) || now > t->deadline) {
        late.push_back(easy);
      }
    }
    for (CURL* easy : late) {
      std::unique_ptr<Transfer> t = take(easy);
      fail(std::move(t), kHttpRequestTimedOutError, kHttpRequestTimedOutText, HttpFailure::TimedOut);
    }
  }

  // Ends the transfer without a result: ended is called, but nothing is posted to the main thread.
  // A request that is not in the map is ignored.
  void dropTransferOf(HttpRequest* request) {
    for (auto it = transfers.begin(); it != transfers.end(); ++it) {
      if (it->second->request.get() != request) continue;
      std::unique_ptr<Transfer> t = std::move(it->second);
      transfers.erase(it);
      cleanUp(*t, true);
      if (t->ended) t->ended();
      return;
    }
  }

  // curl allows this call from other threads while the engine's thread is inside curl_multi_poll.
  void wake() { curl_multi_wakeup(multi); }
};

HttpEngine& HttpEngine::shared() {
  // Never destroyed (see the header).
  static HttpEngine* engine = new HttpEngine();
  return *engine;
}

void HttpEngine::setUpLibraries() {
  // The static makes the initialisation run once, however often this is called.
  static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)done;
}

HttpEngine::HttpEngine() : impl_(std::make_unique<Impl>()) {
  setUpLibraries();
  // The multi handle has to exist before the thread starts, since run() uses it in its first
  // round.
  impl_->multi = curl_multi_init();
  impl_->thread = std::thread([this] { impl_->run(); });
  // Registered after the TLS library's own exit handler, so it runs first.
  std::atexit(&HttpEngine::stopAtExit);
}

void HttpEngine::stopAtExit() {
  Impl& impl = *shared().impl_;
  {
    std::lock_guard<std::mutex> lock(impl.mutex);
    // A second call finds the flag set and leaves. After the first, start() and cancel() are
    // ignored.
    if (impl.stopping) return;
    impl.stopping = true;
  }
  impl.wake();
  // A thread cannot join itself, which would happen if the process exited from an ended callback.
  if (impl.thread.joinable() && impl.thread.get_id() != std::this_thread::get_id()) {
    impl.thread.join();
  }
}

void HttpEngine::start(std::shared_ptr<HttpRequest> request, std::function<void()> ended) {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // A request that comes after stopping is dropped without ended or a result.
    if (impl_->stopping) return;
    impl_->starts.emplace_back(std::move(request), std::move(ended));
  }
  // Woken after the lock is released, so the engine's thread does not run into a mutex still held
  // here.
  impl_->wake();
}

void HttpEngine::cancel(const std::shared_ptr<HttpRequest>& request) {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->stopping) return;
    impl_->cancels.push_back(request);
  }
  impl_->wake();
}

}  // namespace plat::net
