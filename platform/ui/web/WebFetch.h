// WebFetch: how the web view gets the bytes of an address: a page, a
// style sheet or a picture. http and https come through the platform's
// HTTP engine (off the main thread, on a queue of the web view's own),
// within a largest body counted as it is decoded and a deadline for the
// whole transfer; file:// addresses, where the page's rules allow them,
// are read off the main thread (a regular file within the same bound);
// any other scheme is no address the web view reaches. The answer comes
// on a later turn of the main loop, never from inside the call.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace plat::net {
class HttpRequest;
}

namespace plat::ui::webfetch {

struct Result {
  bool ok = false;
  // A failure's code (WebView.h's web error codes) and its description.
  int error = 0;
  std::string description;
  int status = 0;       // of an HTTP answer; 200 for a file
  std::string url;      // the address answered, after redirects
  std::string charset;  // the answer's Content-Type's, lower case; empty: none
  std::string bytes;
};

class Fetch {
 public:
  ~Fetch();
  // Nothing is told afterwards.
  void cancel();

 private:
  friend std::shared_ptr<Fetch> fetch(const std::string&, bool, size_t, double, std::function<void(Result)>);
  std::shared_ptr<net::HttpRequest> request_;
  std::shared_ptr<bool> live_ = std::make_shared<bool>(true);
};

// Fetches `url`: files only when `files` (a page of a file), at most
// `largest` bytes, the whole within `seconds` (measured on plat::Clock).
std::shared_ptr<Fetch> fetch(const std::string& url, bool files, size_t largest, double seconds,
                             std::function<void(Result)> done);

}  // namespace plat::ui::webfetch
