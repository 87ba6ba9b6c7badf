// HttpRequest: one HTTP request of the platform's HTTP client.
//
// A request is made for an address, given a method, a time-out, headers and
// a user-information dictionary, and started on an HttpQueue (the shared
// queue of width 4 by default). Its transfer runs on the client's network
// thread; its completion or failure block, upload progress and received
// bytes are delivered on the main loop. An answer of any status completes
// the request; failure means no answer (connection failure, time-out, a
// download that could not be written, an answer past its bound). A cancelled request calls neither
// block. A request is configured, started and cancelled on the main thread
// and not changed once started. HttpFormRequest (HttpFormRequest.h) adds
// form and multipart bodies.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <json/value.h>

#include "platform/net/HttpQueue.h"

namespace plat::net {

class HttpRequest;
class HttpQueue;

// Kinds of failure, as HttpError::code.
enum HttpErrorCode : int {
  kHttpConnectionFailureError = 1,
  kHttpRequestTimedOutError = 2,
  kHttpRequestCancelledError = 4,
  kHttpUnableToCreateRequestError = 5,
  kHttpFileManagementError = 8,
  kHttpTooMuchRedirectionError = 9,
  // Only for a request with a largest answer (setMaximumResponseBytes).
  kHttpResponseTooLargeError = 10,
};

extern const char* const kHttpRequestTimedOutText;       // "The request timed out"
extern const char* const kHttpConnectionFailureText;     // "A connection failure occurred"
extern const char* const kHttpRequestCancelledText;      // "The request was cancelled"
extern const char* const kHttpUnableToCreateRequestText; // "Unable to create request (bad url?)"
extern const char* const kHttpFileManagementText;        // "Failed to write the downloaded file"
extern const char* const kHttpTooMuchRedirectionText;    // "The request failed because it redirected too many times"
extern const char* const kHttpResponseTooLargeText;      // "The answer is larger than the request allows"

// What made a request fail, finer than its code (a connection failure is
// a name that does not resolve or a refused connection; a request that
// could not be made may be a redirect to another scheme).
enum class HttpFailure {
  Other,
  HostNotFound,
  CannotConnect,
  TimedOut,
  TooManyRedirects,
  RedirectToOtherScheme,
  BadServerResponse,
  // The connection closed before the answer ended.
  ConnectionLost,
  // The server's certificate is not trusted (https).
  UntrustedCertificate,
  TooLarge,
  File,
};

struct HttpError {
  int code = 0;
  std::string description;
  HttpFailure cause = HttpFailure::Other;
};

// Told how much of a request body has left, on the main loop. The bytes of
// all requestDidSendBytes calls of one request add up to its postLength().
class HttpUploadProgressDelegate {
 public:
  virtual ~HttpUploadProgressDelegate() = default;
  virtual void requestDidSendBytes(HttpRequest& request, int64_t bytes) {
    (void)request;
    (void)bytes;
  }
  // The share of the body sent so far, 0 to 1.
  virtual void setProgress(double progress) { (void)progress; }
};

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
 public:
  using Block = std::function<void(HttpRequest& request)>;
  // Bytes received so far and the expected total (0 when the answer does not
  // say), on the main loop.
  using BytesReceivedBlock =
      std::function<void(HttpRequest& request, int64_t received, int64_t expected)>;

  static std::shared_ptr<HttpRequest> requestWithURL(const std::string& url);
  virtual ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  const std::string& url() const { return url_; }

  // "GET" unless set; a form request is "POST".
  void setRequestMethod(std::string method) { method_ = std::move(method); }
  const std::string& requestMethod() const { return method_; }

  // Seconds without any progress after which the request fails with
  // kHttpRequestTimedOutText; measured on plat::Clock. 10 unless set.
  void setTimeOutSeconds(double seconds) { timeOutSeconds_ = seconds; }
  double timeOutSeconds() const { return timeOutSeconds_; }
  // Seconds after its start by which the whole transfer must be over, bytes
  // flowing or not (kHttpRequestTimedOutText); 0, the default: none.
  void setTotalTimeOutSeconds(double seconds) { totalTimeOutSeconds_ = seconds; }
  double totalTimeOutSeconds() const { return totalTimeOutSeconds_; }
  // The largest body the answer may have, counted as it is decoded (a
  // compressed answer is counted as it grows); the transfer stops as soon
  // as it passes, and the request fails with kHttpResponseTooLargeError.
  // 0, the default: no bound.
  void setMaximumResponseBytes(size_t bytes) { maximumResponseBytes_ = bytes; }
  size_t maximumResponseBytes() const { return maximumResponseBytes_; }

  // Sets a header, replacing one of the same name (names compare without case).
  void addRequestHeader(const std::string& name, const std::string& value);
  const std::vector<std::pair<std::string, std::string>>& requestHeaders() const {
    return headers_;
  }

  // The bytes a request that is not a form sends as its body, unchanged.
  void setPostBody(std::vector<uint8_t> body) { body_ = std::move(body); }

  void setUserInfo(Json::Value userInfo) { userInfo_ = std::move(userInfo); }
  const Json::Value& userInfo() const { return userInfo_; }

  void setCompletionBlock(Block block) { completion_ = std::move(block); }
  void setFailedBlock(Block block) { failed_ = std::move(block); }
  void setUploadProgressDelegate(std::weak_ptr<HttpUploadProgressDelegate> delegate) {
    uploadDelegate_ = std::move(delegate);
  }
  void setBytesReceivedBlock(BytesReceivedBlock block) { bytesReceived_ = std::move(block); }

  // Writes the answer body to `path` instead of keeping it in memory. The
  // file appears whole when the answer is complete (written beside it, then
  // renamed); a failed download leaves no file.
  void setDownloadDestinationPath(std::string path) { downloadPath_ = std::move(path); }
  const std::string& downloadDestinationPath() const { return downloadPath_; }

  // Starts the request on HttpQueue::sharedQueue(). A request starts once.
  void startAsynchronous();
  // Drops both blocks, the progress delegate and the received-bytes block,
  // then stops the transfer. Nothing of the request is called afterwards.
  void cancel();

  // Requests of the process handed to a queue whose answer has not been
  // delivered yet and that were not cancelled (the host waits for them
  // before it pictures a new screen).
  static size_t unansweredCount();

  bool isExecuting() const { return executing_.load(); }
  bool isFinished() const { return finished_.load(); }
  bool isCancelled() const { return cancelled_.load(); }

  // The answer (valid once the completion block runs).
  int responseStatusCode() const { return statusCode_; }
  const std::vector<uint8_t>& responseData() const { return responseData_; }
  // The body as UTF-8, converted from responseEncoding().
  std::string responseString() const;
  // The answer's charset in lower case; "utf-8" when the answer names none.
  const std::string& responseEncoding() const { return responseEncoding_; }
  // The charset the answer's Content-Type names, lower case; empty when it
  // names none.
  const std::string& responseCharset() const { return responseCharset_; }
  // The address the answer came from, after its redirects.
  const std::string& responseURL() const { return responseURL_; }
  const std::optional<HttpError>& error() const { return error_; }

  // The size in bytes of the body this request sends.
  int64_t postLength() const { return static_cast<int64_t>(body_.size()); }

 protected:
  explicit HttpRequest(std::string url);
  // Fills body_ and its content type before the transfer starts.
  virtual void buildPostBody() {}
  std::vector<uint8_t> body_;
  std::string bodyContentType_;

 private:
  friend class HttpEngine;
  friend class HttpQueue;
  friend struct HttpQueue::State;

  struct Result {
    int statusCode = 0;
    std::vector<uint8_t> data;
    std::string encoding = "utf-8";
    std::string charset;
    std::string url;
    std::optional<HttpError> error;
    int64_t bytesSent = 0;
  };
  // On the main loop: progress as it stands (coalesced by the engine).
  void deliverProgress();
  void deliverResult(Result result);

  // Progress as the network thread last saw it.
  std::atomic<int64_t> ulNow_{0};
  std::atomic<int64_t> dlNow_{0};
  std::atomic<int64_t> dlTotal_{0};
  std::atomic<bool> progressPosted_{false};

  std::string url_;
  std::string method_ = "GET";
  double timeOutSeconds_ = 10;
  double totalTimeOutSeconds_ = 0;
  size_t maximumResponseBytes_ = 0;
  std::vector<std::pair<std::string, std::string>> headers_;
  Json::Value userInfo_;
  Block completion_;
  Block failed_;
  std::weak_ptr<HttpUploadProgressDelegate> uploadDelegate_;
  BytesReceivedBlock bytesReceived_;
  std::string downloadPath_;

  std::weak_ptr<HttpQueue::State> queue_;
  std::atomic<bool> started_{false};
  std::atomic<bool> executing_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> cancelled_{false};
  // Counted in unansweredCount() until answered or cancelled.
  std::atomic<bool> unanswered_{false};
  void countUnanswered();
  void settle();
  int64_t sentReported_ = 0;

  int statusCode_ = 0;
  std::vector<uint8_t> responseData_;
  std::string responseEncoding_ = "utf-8";
  std::string responseCharset_;
  std::string responseURL_;
  std::optional<HttpError> error_;
};

}  // namespace plat::net
