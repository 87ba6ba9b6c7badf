// The room session's sinks on the context's side: the fan-out sink the
// context creates the session with (CAVGSessionSinkMgr, which hands each
// event to every sink of its list in list order) and the context's and the
// room's own sinks (CAVGSessionSink<THost>, each event to a member function
// its host hooked).
//
// Until the session sinks are built these are their stand-ins: the manager
// keeps its list but hands no event on, and a sink holds its host and no
// hooks, so every session event does nothing.
#pragma once

#include <algorithm>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/IAVGSessionSink.h"

namespace corvane::av {

class CAVGSessionSinkMgr : public IAVGSessionSink {
 public:
  ~CAVGSessionSinkMgr() override {
    for (IAVGSessionSink* sink : sinks_) sink->Release();
  }
  // Adding a sink twice keeps it once.
  void AddSink(IAVGSessionSink* sink) {
    if (!sink || std::find(sinks_.begin(), sinks_.end(), sink) != sinks_.end()) return;
    sink->AddRef();
    sinks_.push_back(sink);
  }
  void RemoveSink(IAVGSessionSink* sink) {
    auto it = std::find(sinks_.begin(), sinks_.end(), sink);
    if (it == sinks_.end()) return;
    sinks_.erase(it);
    sink->Release();
  }
  size_t SinkCount() const { return sinks_.size(); }

 private:
  std::vector<IAVGSessionSink*> sinks_;
};

}  // namespace corvane::av

template <class THost>
class CAVGSessionSink : public IAVGSessionSink {
 public:
  explicit CAVGSessionSink(THost* host) : host_(host) {}
  THost* GetHost() const { return host_; }
  // The host's destructor: no event reaches it from now on.
  void ClearHost() { host_ = nullptr; }

 private:
  THost* host_;
};
