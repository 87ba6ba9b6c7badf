#include "platform/ui/web/WebFetch.h"

#include <algorithm>

#include "platform/FileManager.h"
#include "platform/MainLoop.h"
#include "platform/WorkQueue.h"
#include "platform/net/HttpQueue.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/web/WebView.h"
#include "platform/ui/web/wire/WebAddress.h"

namespace plat::ui::webfetch {
namespace {
namespace webfetches {

// The longest a web view's transfer may be silent, within its deadline.
constexpr double kLongestSilence = 30;
// Transfers of pages, sheets and pictures at once; apart from the shared
// queue, so that a page's pictures never hold the application's requests.
constexpr size_t kTransfersAtOnce = 6;

net::HttpQueue& queue() {
  // Never destroyed, as the HTTP engine that serves it.
  static auto* shared = new net::HttpQueue(kTransfersAtOnce);
  return *shared;
}

// The web view's code for a failed transfer.
Result failure(const net::HttpError& error) {
  Result r;
  r.description = error.description;
  switch (error.cause) {
    case net::HttpFailure::HostNotFound:
      r.error = kWebErrorCannotFindHost;
      break;
    case net::HttpFailure::TimedOut:
      r.error = kWebErrorTimedOut;
      break;
    case net::HttpFailure::TooManyRedirects:
      r.error = kWebErrorHTTPTooManyRedirects;
      break;
    case net::HttpFailure::RedirectToOtherScheme:
      r.error = kWebErrorUnsupportedURL;
      r.description = "The page led to an address of another kind.";
      break;
    case net::HttpFailure::BadServerResponse:
      r.error = kWebErrorBadServerResponse;
      break;
    case net::HttpFailure::ConnectionLost:
      r.error = kWebErrorNetworkConnectionLost;
      break;
    case net::HttpFailure::UntrustedCertificate:
      r.error = kWebErrorServerCertificateUntrusted;
      break;
    case net::HttpFailure::TooLarge:
      r.error = kWebErrorDataLengthExceedsMaximum;
      break;
    default:
      r.error = error.code == net::kHttpUnableToCreateRequestError ? kWebErrorUnsupportedURL
                                                                  : kWebErrorCannotConnectToHost;
      break;
  }
  return r;
}

}  // namespace webfetches
}  // namespace

Fetch::~Fetch() { cancel(); }

void Fetch::cancel() {
  *live_ = false;
  if (request_) request_->cancel();
  request_.reset();
}

std::shared_ptr<Fetch> fetch(const std::string& url, bool files, size_t largest, double seconds,
                             std::function<void(Result)> done) {
  auto made = std::shared_ptr<Fetch>(new Fetch());
  std::weak_ptr<bool> live = made->live_;
  auto tell = [live, done = std::move(done)](Result result) {
    auto alive = live.lock();
    if (alive && *alive) done(std::move(result));
  };
  if (webaddress::isWebAddress(url)) {
    auto request = net::HttpRequest::requestWithURL(url);
    request->setMaximumResponseBytes(largest);
    request->setTimeOutSeconds(std::min(webfetches::kLongestSilence, std::max(seconds, 0.001)));
    request->setTotalTimeOutSeconds(std::max(seconds, 0.001));
    request->setCompletionBlock([tell](net::HttpRequest& r) {
      Result result;
      result.ok = true;
      result.status = r.responseStatusCode();
      result.url = r.responseURL();
      result.charset = r.responseCharset();
      result.bytes.assign(r.responseData().begin(), r.responseData().end());
      tell(std::move(result));
    });
    request->setFailedBlock([tell](net::HttpRequest& r) {
      net::HttpError unknown;
      unknown.code = net::kHttpConnectionFailureError;
      tell(webfetches::failure(r.error() ? *r.error() : unknown));
    });
    made->request_ = request;
    webfetches::queue().addOperation(request);
    return made;
  }
  const std::optional<std::string> path = files ? webaddress::filePath(url) : std::nullopt;
  if (!path) {
    Result refused;
    refused.error = webaddress::isFileAddress(url) ? kWebErrorCannotConnectToHost : kWebErrorUnsupportedURL;
    refused.description = "The web view does not reach this address.";
    MainLoop::main().post([tell, refused] { tell(refused); });
    return made;
  }
  // A page names any path, the device's endless ones too: only a regular
  // file within the bound is read.
  // (What the answer holds is let go of on the main thread only.)
  WorkQueue::global().async([tell = std::move(tell), url, file = *path, largest]() mutable {
    std::optional<std::string> bytes = FileManager::contentsOfRegularFile(file, largest);
    Result result;
    if (bytes) {
      result.ok = true;
      result.status = 200;
      result.url = url;
      result.bytes = std::move(*bytes);
    } else {
      result.error = kWebErrorCannotConnectToHost;
      result.description = "The file could not be read.";
    }
    postToMain([tell = std::move(tell), result = std::move(result)]() mutable { tell(std::move(result)); });
  });
  return made;
}

}  // namespace plat::ui::webfetch
