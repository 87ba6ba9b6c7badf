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
#include "tests/avkit/client/ReadyChannel.h"

namespace avbench {

class BenchChannel : public avclienttest::ReadyChannel<CIMChannel> {
 public:
  BenchChannel(testnet::AvServer* server, uint64_t tiny_id) : ReadyChannel(tiny_id), server_(server) {}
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
};

}  // namespace avbench
