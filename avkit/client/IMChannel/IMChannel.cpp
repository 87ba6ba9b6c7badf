#include "avkit/client/IMChannel/IMChannel.h"

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "platform/MainLoop.h"

namespace {
std::atomic<CIMChannel*> g_testChannel{nullptr};
}  // namespace

CIMChannel* CIMChannel::GetInstance() {
  if (CIMChannel* test = g_testChannel.load()) return test;
  // Made once and never destroyed: task threads may still call it at exit.
  static CIMChannel* channel = new CIMChannel();
  return channel;
}

void CIMChannel::SetInstanceForTesting(CIMChannel* channel) {
  if (channel) channel->AddRef();
  CIMChannel* old = g_testChannel.exchange(channel);
  if (old) old->Release();
}

uint32_t CIMChannel::NextRequestId() {
  uint32_t id = ++m_requestId;
  while (id == 0) id = ++m_requestId;
  return id;
}

bool CIMChannel::RelayRequest(const char* relay, const CBIBuffer& bytes,
                              MultiVideoCsCmdCallback* sink, int32_t* outId) {
  (void)relay;
  (void)bytes;
  const int32_t id = static_cast<int32_t>(NextRequestId());
  if (outId) *outId = id;
  CScopePtr<MultiVideoCsCmdCallback> held(sink);
  // The IM kit is reached only once the context has initialised the
  // channel; until then the stated answer is the not-init error.
  plat::MainLoop::main().post([held, id] {
    if (held) held->OnError(id, kIMChannelNotInitCode, kIMChannelNotInitText);
  });
  return true;
}

bool CIMChannel::MultiVideoAppRequest(const CBIBuffer& bytes, MultiVideoCsCmdCallback* sink,
                                      int32_t* outId) {
  return RelayRequest(kIMChannelRelayApp, bytes, sink, outId);
}

bool CIMChannel::MultiVideoInfoRequest(const CBIBuffer& bytes, MultiVideoCsCmdCallback* sink,
                                       int32_t* outId) {
  return RelayRequest(kIMChannelRelayInfo, bytes, sink, outId);
}

bool CIMChannel::MultiVideoConfigRequest(const CBIBuffer&, MultiVideoConfigCallback*) {
  return GetState() == kIMChannelStateReady;
}

bool CIMChannel::QualityReportRequest(const CBIBuffer&) {
  return GetState() == kIMChannelStateReady;
}

IMChannelHelp::IMChannelHelp() : m_pChannel(CIMChannel::GetInstance()) { m_pChannel->AddRef(); }

IMChannelHelp::~IMChannelHelp() { m_pChannel->Release(); }
