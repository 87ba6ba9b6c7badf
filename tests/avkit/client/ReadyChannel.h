// ReadyChannel: what the AV context's IM channel of the tests and benches
// that enter rooms has in common: its initialisation succeeds on the next
// turn of the main loop, it names the tiny id it was given, and
// configuration requests and quality reports go nowhere. `Base` is the
// channel it completes, which answers the application commands. Made and
// released by the test or bench; main thread.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/client/IMChannel/IMChannel.h"
#include "platform/MainLoop.h"

namespace avclienttest {

template <typename Base>
class ReadyChannel : public Base {
 public:
  explicit ReadyChannel(uint64_t tinyId) : tiny_id_(tinyId) {}
  void Init(InitCallback* callback) override {
    CScopePtr<InitCallback> held(callback);
    plat::MainLoop::main().post([held] { held->Callback(0, ""); });
  }
  uint64_t GetTinyId() override { return tiny_id_; }
  void MultiVideoConfigRequest(const CBIBuffer&, MultiVideoCsCmdCallback*) override {}
  void QualityReportRequest(const CBIBuffer&, InitCallback*) override {}

 private:
  uint64_t tiny_id_;
};

}  // namespace avclienttest
