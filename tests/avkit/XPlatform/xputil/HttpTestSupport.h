// Test support for the HTTP client: a sink that records every report (and
// the thread it came on), a network seam that maps chosen IPv4 targets
// onto loopback ports (or refuses them) and answers chosen names, and the
// reading of one request off a loopback peer's descriptor.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "XPSocketTestSupport.h"
#include "avkit/XPlatform/xputil/XPHttpClient.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpnetstack.h"
#include "avkit/XPlatform/xputil/xpthread.h"

namespace httptest {

// Reports as "connecting:host", "connected", "start:done/total",
// "progress", "redirected:url" and "complete:code".
class RecordingHttpSink : public IHttpClientSink {
 public:
  explicit RecordingHttpSink(xpsockettest::Events* events) : events_(events) {}
  void OnConnecting(IHttpClient*, const xp::strutf8& host) override {
    note("connecting:" + std::string(host.c_str()));
  }
  void OnConnected(IHttpClient*) override { note("connected"); }
  void OnDownloadStart(IHttpClient*, uint64_t done, uint64_t total) override {
    note("start:" + std::to_string(done) + "/" + std::to_string(total));
  }
  void OnProgress(IHttpClient*, uint64_t done, uint64_t total, uint32_t, uint64_t) override {
    lastProgress.store(done);
    progressTotal.store(total);
    note("progress");
  }
  void OnRedirected(IHttpClient*, xp::strutf8& url) override {
    note("redirected:" + std::string(url.c_str()));
    if (!rewriteTo.empty()) url = rewriteTo.c_str();
  }
  void OnDownloadComplete(IHttpClient*, uint32_t code) override {
    note("complete:" + std::to_string(code));
  }
  // The thread of the last report.
  std::atomic<uint64_t> lastThread{0};
  std::atomic<uint64_t> lastProgress{0};
  std::atomic<uint64_t> progressTotal{0};
  // With the sink handling redirects: the URL it puts in place.
  std::string rewriteTo;

 private:
  void note(const std::string& e) {
    lastThread.store(xpthread_selfid());
    events_->add(e);
  }
  xpsockettest::Events* events_;
};

// The network as the tests see it: IPv4 stack; names of `names` resolve
// to their addresses; a connect to a mapped IPv4 target goes to a
// loopback port instead (port 0: a port where nothing listens). Only
// 127.0.0.1 is ever reached.
class NetSeam {
 public:
  NetSeam() {
    xpnet_setstacktypefortesting(XPNET_STACK_IPV4);
    xpnet_setresolverfortesting(&NetSeam::resolve);
    xpnet_setsyscallsfortesting(&kCalls);
  }
  ~NetSeam() {
    xpnet_setsyscallsfortesting(nullptr);
    xpnet_setresolverfortesting(nullptr);
    xpnet_setstacktypefortesting(-1);
    std::lock_guard<std::mutex> lock(mutex());
    targets().clear();
    names().clear();
    connects().clear();
  }
  NetSeam(const NetSeam&) = delete;
  NetSeam& operator=(const NetSeam&) = delete;

  void name(const std::string& host, const std::vector<std::string>& ips) {
    std::lock_guard<std::mutex> lock(mutex());
    names()[host] = ips;
  }
  // Connects to ip:port go to 127.0.0.1:toPort (0: refused).
  void map(const std::string& ip, uint16_t port, uint16_t toPort) {
    std::lock_guard<std::mutex> lock(mutex());
    targets()[ip + ":" + std::to_string(port)] = toPort;
  }
  // Every connect asked, as "ip:port".
  std::vector<std::string> asked() {
    std::lock_guard<std::mutex> lock(mutex());
    return connects();
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::map<std::string, uint16_t>& targets() {
    static std::map<std::string, uint16_t> t;
    return t;
  }
  static std::map<std::string, std::vector<std::string>>& names() {
    static std::map<std::string, std::vector<std::string>> n;
    return n;
  }
  static std::vector<std::string>& connects() {
    static std::vector<std::string> c;
    return c;
  }
  static int resolve(const char* name, uint32_t* out, int max) {
    const uint32_t literal = inet_addr(name);
    if (literal != INADDR_NONE && max > 0) {
      out[0] = literal;
      return 1;
    }
    std::lock_guard<std::mutex> lock(mutex());
    const auto it = names().find(name);
    if (it == names().end()) return 0;
    int n = 0;
    for (const std::string& ip : it->second)
      if (n < max) out[n++] = inet_addr(ip.c_str());
    return n;
  }
  static int connectTo(int fd, const sockaddr* addr, socklen_t len) {
    if (addr->sa_family != AF_INET) return ::connect(fd, addr, len);
    sockaddr_in a = *reinterpret_cast<const sockaddr_in*>(addr);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    const std::string key = std::string(text) + ":" + std::to_string(ntohs(a.sin_port));
    uint16_t toPort = ntohs(a.sin_port);
    bool mapped = false;
    {
      std::lock_guard<std::mutex> lock(mutex());
      connects().push_back(key);
      const auto it = targets().find(key);
      if (it != targets().end()) {
        mapped = true;
        toPort = it->second;
      }
    }
    if (!mapped && a.sin_addr.s_addr != htonl(INADDR_LOOPBACK)) {
      errno = ENETUNREACH;
      return -1;
    }
    if (mapped && toPort == 0) toPort = xpsockettest::closedPort();
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(toPort);
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  }
  static constexpr XPNetSysCalls kCalls = {&NetSeam::connectTo, ::sendto, ::recvfrom};
};

// One request off `fd`: its head (to the blank line) and the body its
// Content-Length announces.
inline bool readRequest(int fd, std::string* head, std::string* body) {
  if (!xpsockettest::readHead(fd, head)) return false;
  body->clear();
  const size_t at = head->find("Content-Length: ");
  if (at == std::string::npos) return true;
  const size_t length = std::stoul(head->substr(at + 16));
  return xpsockettest::readExact(fd, length, body);
}

inline bool answer(int fd, const std::string& response) {
  return xpsockettest::sendAll(fd, response);
}

}  // namespace httptest
