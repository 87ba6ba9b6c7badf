// The IM channel of the AV benches that run a context on the loopback AV
// room server: ready at once, the application commands answered by the
// room server's own function on the main loop.
#pragma once

#include <cstdint>
#include <string>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/client/IMChannel/IMChannel.h"
#include "platform/MainLoop.h"
#include "testnet/avserver/AvServer.h"

namespace avbench {

class BenchChannel : public CIMChannel {
 public:
  BenchChannel(testnet::AvServer* server, uint64_t tiny_id) : server_(server), tiny_id_(tiny_id) {}
  void Init(InitCallback* callback) override {
    CScopePtr<InitCallback> held(callback);
    plat::MainLoop::main().post([held] { held->Callback(0, ""); });
  }
  uint64_t GetTinyId() override { return tiny_id_; }
  void MultiVideoConfigRequest(const CBIBuffer&, MultiVideoCsCmdCallback*) override {}
  void QualityReportRequest(const CBIBuffer&, InitCallback*) override {}
  void MultiVideoAppRequest(const CBIBuffer& body, MultiVideoCsCmdCallback* sink, int32_t* out_id) override {
    const int32_t id = NextRequestId();
    if (out_id) *out_id = id;
    CScopePtr<MultiVideoCsCmdCallback> held(sink);
    const std::string request(reinterpret_cast<const char*>(body.GetNativeBuf()), body.GetSize());
    testnet::AvServer* server = server_;
    plat::MainLoop::main().post([held, id, request, server] {
      const std::string reply = server->appCommand(request);
      CBIBuffer bytes;
      bytes.SetData(reply.data(), static_cast<uint32_t>(reply.size()));
      held->OnSuccess(id, bytes);
    });
  }

 private:
  testnet::AvServer* server_;
  uint64_t tiny_id_;
};

}  // namespace avbench
