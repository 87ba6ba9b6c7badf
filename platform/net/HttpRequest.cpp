/*
 * Carries one HTTP request from its set-up on the main thread to its single outcome.
 * startAsynchronous() hands the request to the shared queue, deliverProgress() turns the atomic
 * byte counters into callbacks, and deliverResult() stores the answer, reports bytes not yet told
 * and runs one of the two blocks. cancel() cuts this short at any stage by dropping the callbacks
 * first. A process-wide count of unanswered requests is kept in step through countUnanswered() and
 * settle().
 */
#include "platform/net/HttpRequest.h"

#include <iconv.h>

#include <atomic>
#include <cctype>

#include "platform/net/HttpEngine.h"
#include "platform/net/HttpQueue.h"

namespace plat::net {

const char* const kHttpRequestTimedOutText = "The request timed out";
const char* const kHttpConnectionFailureText = "A connection failure occurred";
const char* const kHttpRequestCancelledText = "The request was cancelled";
const char* const kHttpUnableToCreateRequestText = "Unable to create request (bad url?)";
const char* const kHttpFileManagementText = "Failed to write the downloaded file";
const char* const kHttpTooMuchRedirectionText =
    "The request failed because it redirected too many times";
const char* const kHttpResponseTooLargeText = "The answer is larger than the request allows";

namespace {

bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // a plain char above 127 can have.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::atomic<size_t>& unansweredRequests() {
  static std::atomic<size_t> count{0};
  return count;
}

}  // namespace

size_t HttpRequest::unansweredCount() { return unansweredRequests().load(); }

// exchange() returns the old flag, so counting the same request twice adds one, not two.
void HttpRequest::countUnanswered() {
  if (!unanswered_.exchange(true)) unansweredRequests().fetch_add(1);
}

// Takes back exactly what countUnanswered() added. The answer, cancel() and the destructor call
// it, and whichever comes first lowers the count; the others find the flag clear.
void HttpRequest::settle() {
  if (unanswered_.exchange(false)) unansweredRequests().fetch_sub(1);
}

HttpRequest::HttpRequest(std::string url) : url_(std::move(url)) {}
HttpRequest::~HttpRequest() { settle(); }

std::shared_ptr<HttpRequest> HttpRequest::requestWithURL(const std::string& url) {
  // The constructor is protected, which rules out std::make_shared here. Shared ownership is
  // needed because starting, cancelling and delivering call shared_from_this().
  return std::shared_ptr<HttpRequest>(new HttpRequest(url));
}

void HttpRequest::addRequestHeader(const std::string& name, const std::string& value) {
  for (auto& header : headers_) {
    // A match keeps its place and its first spelling: "Accept" followed by "accept" leaves one
    // header named "Accept" with the second value.
    if (sameName(header.first, name)) {
      header.second = value;
      return;
    }
  }
  headers_.emplace_back(name, value);
}

void HttpRequest::startAsynchronous() { HttpQueue::sharedQueue().addOperation(shared_from_this()); }

void HttpRequest::cancel() {
  if (cancelled_.exchange(true)) return;
  settle();
  completion_ = nullptr;
  failed_ = nullptr;
  bytesReceived_ = nullptr;
  uploadDelegate_.reset();
  finished_.store(true);
  if (auto queue = queue_.lock()) {
    // A request removed while still waiting has no transfer to stop, so the engine is left out of
    // it.
    if (httpQueueRemoveWaiting(queue, this)) return;
  }
  // deliverResult() clears the same flag, so cancelling after the answer does not reach the
  // engine.
  if (executing_.exchange(false)) HttpEngine::shared().cancel(shared_from_this());
}

void HttpRequest::deliverProgress() {
  // Cleared before the counters are read, so that bytes counted after the reads can have another
  // report posted for them.
  progressPosted_.store(false);
  if (cancelled_.load() || finished_.load()) return;
  const int64_t sent = ulNow_.load();
  if (sent > sentReported_) {
    // The delegate gets differences, not totals. With 300 bytes reported and 500 of 2000 now sent,
    // it is told 200 and a progress of 0.25.
    const int64_t delta = sent - sentReported_;
    sentReported_ = sent;
    if (auto delegate = uploadDelegate_.lock()) {
      delegate->requestDidSendBytes(*this, delta);
      if (postLength() > 0) delegate->setProgress(static_cast<double>(sent) / postLength());
    }
  }
  if (bytesReceived_) bytesReceived_(*this, dlNow_.load(), dlTotal_.load());
}

void HttpRequest::deliverResult(Result result) {
  if (cancelled_.load()) return;
  // Keeps this request alive while its blocks run, whoever else lets go.
  std::shared_ptr<HttpRequest> self = shared_from_this();
  executing_.store(false);
  statusCode_ = result.statusCode;
  responseData_ = std::move(result.data);
  responseEncoding_ = std::move(result.encoding);
  responseCharset_ = std::move(result.charset);
  responseURL_ = std::move(result.url);
  error_ = std::move(result.error);
  if (!error_) {
    // The last bytes of the body, when the final progress report did not
    // reach the main loop before the answer.
    const int64_t sent = std::min<int64_t>(result.bytesSent, postLength());
    if (sent > sentReported_) {
      const int64_t delta = sent - sentReported_;
      sentReported_ = sent;
      if (auto delegate = uploadDelegate_.lock()) {
        delegate->requestDidSendBytes(*this, delta);
        if (postLength() > 0) delegate->setProgress(static_cast<double>(sent) / postLength());
      }
    }
    if (bytesReceived_) {
      const auto size = static_cast<int64_t>(responseData_.size());
      if (size > dlNow_.load()) bytesReceived_(*this, size, dlTotal_.load());
    }
  }
  finished_.store(true);
  settle();
  // The chosen block moves to a local and the members are emptied before it runs. A block that
  // captured its own request would otherwise keep it alive through a reference cycle. By now the
  // request already reads as finished and is out of the unanswered count.
  Block block = error_ ? std::move(failed_) : std::move(completion_);
  completion_ = nullptr;
  failed_ = nullptr;
  bytesReceived_ = nullptr;
  uploadDelegate_.reset();
  if (block) block(*this);
}

std::string HttpRequest::responseString() const {
  std::string raw(responseData_.begin(), responseData_.end());
  if (responseEncoding_ == "utf-8" || responseEncoding_ == "utf8" || raw.empty()) return raw;
  iconv_t cd = iconv_open("UTF-8", responseEncoding_.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return raw;
  std::string out;
  // Four output bytes for each input byte plus 16 spare: 10 bytes of input get 56. Should that not
  // suffice, iconv reports an error and the raw bytes are returned below.
  out.resize(raw.size() * 4 + 16);
  char* in = raw.data();
  size_t inLeft = raw.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  const size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) return raw;
  // Cuts off the unused tail: with 56 bytes of room and 44 left over, the string keeps 12.
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace plat::net
