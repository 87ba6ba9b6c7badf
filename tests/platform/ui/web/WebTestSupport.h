// Helpers of the web view's tests and of the tests of the screens that
// show web pages: a loopback server of pages (the application server of
// the test network, its routes answering HTML), a server that answers a
// byte and then nothing, waits for a web view's load to end, and the
// colours of a picture of a page.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/web/WebView.h"
#include "testnet/appserver/AppServer.h"
#include "tests/platform/net/NetTestSupport.h"

namespace webtest {

// Pages served over loopback HTTP: each path answers what it is given,
// unsigned; files of `resources` below "/live-res/".
class PageServer {
 public:
  explicit PageServer(const std::string& resources = std::string()) {
    testnet::AppServerOptions options;
    options.resourcesFolder = resources;
    std::string why;
    started_ = server_.start(options, &why);
    EXPECT_TRUE(started_) << why;
  }
  ~PageServer() { server_.stop(); }

  void serve(const std::string& path, std::string body, std::string contentType = "text/html; charset=utf-8",
             int status = 200, std::vector<std::pair<std::string, std::string>> headers = {}) {
    testnet::Answer answer = testnet::Answer::text(status, std::move(body), std::move(contentType));
    answer.headers = std::move(headers);
    server_.setAnswer(path, std::move(answer), false);
  }
  // A redirect of `path` to `to` (status 302).
  void redirect(const std::string& path, const std::string& to) {
    serve(path, "", "text/html", 302, {{"Location", to}});
  }
  std::string url(const std::string& path) const { return server_.baseAddress() + path; }
  testnet::AppServer& server() { return server_; }

 private:
  testnet::AppServer server_;
  bool started_ = false;
};

// A server that answers every request with its head and the first byte of
// a body it never ends, and holds the connection until it is stopped: a
// page that comes a byte at a time, never whole.
class TricklingServer {
 public:
  TricklingServer() {
    thread_ = std::thread([this] { serve(); });
  }
  ~TricklingServer() {
    ::shutdown(listener_.fd(), SHUT_RDWR);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  std::string url(const std::string& path) const { return listener_.url(path); }
  // Whether a request has had its first byte.
  bool trickled() const { return trickled_.load(); }

 private:
  void serve() {
    const int connection = ::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;
    char request[4096];
    (void)!::recv(connection, request, sizeof request, 0);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n<";
    (void)!::send(connection, head.data(), head.size(), MSG_NOSIGNAL);
    trickled_.store(true);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return stopping_; });
    ::close(connection);
  }

  nettest::LoopbackPort listener_{true};
  std::thread thread_;
  std::atomic<bool> trickled_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
};

// Runs the main loop until the web view's load is over (finished, failed or
// stopped); false when it is still loading after `limitSeconds` of real time.
inline bool waitForLoad(const plat::ui::WebView& web, double limitSeconds = 30) {
  return nettest::runUntil([&] { return !web.isLoading() && web.loadState() != "loading"; }, limitSeconds);
}

// A picture of one colour, as PNG bytes.
inline std::string pictureBytes(plat::ui::Size size, const plat::ui::Color& color) {
  plat::ui::GraphicsContext context(size, true, 1);
  context.setFillColor(color);
  context.fillRect(plat::ui::Rect(plat::ui::Point(), size));
  const auto data = context.makeImage()->pngData();
  return std::string(data.begin(), data.end());
}

inline bool nearColor(const plat::ui::Color& a, const plat::ui::Color& b, double tolerance = 0.06) {
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance && a.alpha > 0.9;
}

// The pixels of a colour in a picture (within a part of it): how many,
// and the box around them.
struct FoundColor {
  int count = 0;
  plat::ui::Rect box;
};
inline FoundColor findColor(const plat::ui::Image& picture, const plat::ui::Color& color,
                            const plat::ui::Rect& within = plat::ui::Rect(0, 0, 1e6, 1e6)) {
  FoundColor found;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  const int fromX = std::max(0, static_cast<int>(within.x()));
  const int fromY = std::max(0, static_cast<int>(within.y()));
  const int toX = std::min(picture.pixelWidth(), static_cast<int>(within.maxX()));
  const int toY = std::min(picture.pixelHeight(), static_cast<int>(within.maxY()));
  for (int y = fromY; y < toY; ++y) {
    for (int x = fromX; x < toX; ++x) {
      if (!nearColor(picture.pixelAt(x, y), color)) continue;
      ++found.count;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (found.count) found.box = plat::ui::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  return found;
}

}  // namespace webtest
