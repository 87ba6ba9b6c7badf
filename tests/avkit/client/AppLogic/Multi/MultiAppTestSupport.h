// Test support for the application commands: an IM channel of the tests'
// own that records each request and answers on the main thread (scripted
// errors first, then an AV room server's application-command function or
// the IM bridge's video-app relay), recorders of the commands' reports and
// a fixture holding a room application record and an application logic.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCallbacks.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppLogic.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/IMChannel/IMChannel.h"
#include "imkit/Vossa/source/VossaInt.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "testnet/avserver/AvServer.h"

namespace multiapptest {

inline std::string bytesOf(const CBIBuffer& b) {
  return std::string(reinterpret_cast<const char*>(b.GetNativeBuf()), b.GetSize());
}
inline std::string bytesOf(const tag_bi_buf& b) {
  return std::string(reinterpret_cast<const char*>(b.GetBuf()), b.GetSize());
}
inline tag_bi_buf field(const std::string& s) {
  tag_bi_buf b;
  b.SetBuf(s.data(), static_cast<uint32_t>(s.size()));
  return b;
}
// The sequence number of a request packet.
inline uint16_t seqOf(const std::string& packet) {
  return static_cast<uint16_t>(static_cast<uint8_t>(packet[4]) << 8 | static_cast<uint8_t>(packet[5]));
}
// "00 01 CE" to bytes.
inline std::string hex(const std::string& text) {
  std::string out;
  int high = -1;
  for (char c : text) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

// The IM channel of the tests: every relay request is recorded and
// answered once, on the main thread.
class TestIMChannel : public CIMChannel {
 public:
  enum class Mode { None, AvServer, Bridge };

  void answerFrom(testnet::AvServer* server) {
    mode_ = Mode::AvServer;
    server_ = server;
  }
  void answerThroughBridge() { mode_ = Mode::Bridge; }
  // The next requests get these errors, one each, before any answer.
  void scriptError(int32_t code, const std::string& text) { errors_.emplace_back(code, text); }

  void MultiVideoAppRequest(const CBIBuffer& bytes, MultiVideoCsCmdCallback* sink,
                            int32_t* outId) override {
    relay(kIMChannelRelayApp, bytes, sink, outId);
  }
  void MultiVideoInfoRequest(const CBIBuffer& bytes, MultiVideoCsCmdCallback* sink,
                             int32_t* outId) override {
    relay(kIMChannelRelayInfo, bytes, sink, outId);
  }

  struct Sent {
    std::string relay;
    std::string bytes;
  };
  std::vector<Sent> sent;

 private:
  void relay(const char* name, const CBIBuffer& bytes, MultiVideoCsCmdCallback* sink,
             int32_t* outId) {
    const int32_t id = NextRequestId();
    if (outId) *outId = id;
    sent.push_back({name, bytesOf(bytes)});
    CScopePtr<MultiVideoCsCmdCallback> held(sink);
    const std::string request = bytesOf(bytes);
    std::pair<int32_t, std::string> error{0, ""};
    if (!errors_.empty()) {
      error = errors_.front();
      errors_.pop_front();
    }
    plat::MainLoop::main().post([this, held, id, request, error] {
      if (error.first != 0) {
        held->OnError(id, error.first, error.second);
      } else if (mode_ == Mode::AvServer && server_) {
        const std::string reply = server_->appCommand(request);
        CBIBuffer b;
        b.SetData(reply.data(), static_cast<uint32_t>(reply.size()));
        held->OnSuccess(id, b);
      } else if (mode_ == Mode::Bridge) {
        VossaInt::sharedInstance().requestMultiVideoApp(
            request,
            [held, id](const OMCommandResp& r) {
              CBIBuffer b;
              b.SetData(r.rspbody.data(), static_cast<uint32_t>(r.rspbody.size()));
              held->OnSuccess(id, b);
            },
            [held, id](const OMErrResp& e) { held->OnError(id, e.errCode, e.errTips); });
      } else {
        held->OnError(id, kIMChannelNotInitCode, kIMChannelNotInitText);
      }
    });
  }

  Mode mode_ = Mode::None;
  testnet::AvServer* server_ = nullptr;
  std::deque<std::pair<int32_t, std::string>> errors_;
};

// What an enter-room command reported.
struct EnterReport {
  uint32_t result = 0;
  bool hasSignature = false;
  std::string signature;
  std::vector<AVMulti::App::tagRoomServerEntry> servers;
};

class EnterRecorder : public AVMulti::App::IEnterRoomCallback {
 public:
  void OnCompelete(uint32_t result, tag_bi_buf* signature, uint8_t count,
                   AVMulti::App::tagRoomServerEntry* servers) override {
    EnterReport r;
    r.result = result;
    r.hasSignature = signature != nullptr;
    if (signature) r.signature = bytesOf(*signature);
    for (uint8_t i = 0; i < count; ++i) r.servers.push_back(servers[i]);
    EXPECT_EQ(servers == nullptr, count == 0);
    reports.push_back(r);
  }
  std::vector<EnterReport> reports;
};

class AuthorityRecorder : public AVMulti::App::IChangeAuthorityCallback {
 public:
  void OnCompelete(uint32_t result, uint32_t subResult) override {
    reports.emplace_back(result, subResult);
  }
  std::vector<std::pair<uint32_t, uint32_t>> reports;
};

inline constexpr uint64_t kTinyId = 0x0102030405060708ull;
inline constexpr uint32_t kRelationId = 0x00003039;  // 12345
inline constexpr uint32_t kSdkAppId = 1400;

// A room application record as the context fills it, the test channel in
// place of the process-wide one, and an application logic made after it.
// Made on a thread bound to the main loop.
struct Rig {
  Rig() {
    channel = new TestIMChannel();
    CIMChannel::SetInstanceForTesting(channel);
    EXPECT_TRUE(CreateAVMultiAppInfo(&info));
    info->SetServiceType(kAVMultiServiceType);
    info->SetCommandValue(kAVMultiCommandValue);
    info->SetRelationId(kRelationId);
    info->SetTinyId(kTinyId);
    info->SetSdkAppId(kSdkAppId);
    enter = new EnterRecorder();
    authority = new AuthorityRecorder();
    MakeLogic();
  }
  ~Rig() {
    plat::MainLoop::main().runUntilIdle();
    logic->Release();
    enter->Release();
    authority->Release();
    info->Release();
    CIMChannel::SetInstanceForTesting(nullptr);
    channel->Release();
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;
  void MakeLogic() {
    if (logic) logic->Release();
    logic = new CAVMultiAppLogic(info);
  }
  bool Enter(uint64_t bits = 0, const std::string& buffer = "", bool autoCreate = true) {
    return logic->EnterRoom(bits, field(buffer), tag_bi_buf(), autoCreate, enter);
  }
  bool ChangeAuthority(uint64_t bits, const std::string& buffer) {
    return logic->ChangeAuthority(bits, field(buffer), authority);
  }

  TestIMChannel* channel = nullptr;
  CAVMultiAppInfo* info = nullptr;
  CAVMultiAppLogic* logic = nullptr;
  EnterRecorder* enter = nullptr;
  AuthorityRecorder* authority = nullptr;
};

// The rig on a manual clock and a main loop of the test's thread.
class MultiAppTest : public ::testing::Test {
 protected:
  MultiAppTest() : clock_(std::make_shared<plat::ManualClock>()), scoped_(clock_) {}
  void SetUp() override {
    plat::MainLoop::main().resetForTesting();
    plat::MainLoop::main().bindToCurrentThread();
    rig_ = std::make_unique<Rig>();
  }
  void TearDown() override {
    rig_.reset();
    plat::MainLoop::main().resetForTesting();
  }
  void Settle() { plat::MainLoop::main().runUntilIdle(); }

  std::shared_ptr<plat::ManualClock> clock_;
  plat::ScopedClock scoped_;
  std::unique_ptr<Rig> rig_;
};

}  // namespace multiapptest
