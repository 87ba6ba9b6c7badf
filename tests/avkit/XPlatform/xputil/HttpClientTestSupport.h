// The HTTP client tests' fixture: a client whose owner is the fixture's
// task, its recording sink, the network seam and the log, and helpers
// that wait for a completion and read what the client kept.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "HttpTestSupport.h"
#include "XPLogCapture.h"
#include "XPSocketTestSupport.h"
#include "avkit/XPlatform/xputil/CXPHttpClient.h"

namespace httptest {

class HttpClientTest : public xpsockettest::SocketTaskTest {
 protected:
  HttpClientTest() { client_ = newClient(task_); }

  CXPHttpClient* newClient(CXPTaskBase* owner) {
    return make<CXPHttpClient>([this, owner] {
      auto* c = new CXPHttpClient(owner);
      c->SetSink(&sink_);
      return c;
    });
  }
  static std::string url(uint16_t port, const std::string& path = "/") {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }
  bool completes(uint32_t code, int times = 1) {
    return events_.waitFor("complete:" + std::to_string(code), times);
  }
  bool download(const std::string& u) {
    return client_->DownloadToBuffer(xp::strutf16(u.c_str()), nullptr);
  }
  std::string body() {
    const char* data = nullptr;
    uint32_t length = 0;
    std::string out;
    onTask([&] {
      if (client_->GetDownloadedBuffer(&data, &length)) out.assign(data, length);
    });
    return out;
  }
  std::string head() {
    xp::strutf16 h;
    onTask([&] { client_->GetResponseHead(h); });
    return xp::strutf8(h).c_str();
  }
  int logged(const std::string& message) {
    return static_cast<int>(log_.withMessage(message).size());
  }
  // Lines whose message contains `part`.
  int loggedWith(const std::string& part) {
    int n = 0;
    for (const xptest::LoggedLine& l : log_.all()) n += l.message().find(part) != std::string::npos;
    return n;
  }

  xptest::LogCapture log_;
  NetSeam net_;
  xpsockettest::Events events_;
  RecordingHttpSink sink_{&events_};
  CXPHttpClient* client_ = nullptr;
};

}  // namespace httptest
