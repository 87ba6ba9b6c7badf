/*
 * Holds the vertices of a stream graph and takes them together through preparation, start, stop
 * and teardown. AddNode wraps a node in a vertex and files it by its flags; the vertices filed as
 * sources are where each ordering walk begins. Start and Stop each compute the order anew from the
 * links of that moment.
 */
#include "avkit/comp/libStreamFramework/Topo.h"

#include <algorithm>

#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "avkit/comp/libStreamFramework/TopoNode.h"

namespace topo_detail {

// Depth first, a vertex is appended only after its peers: A feeding B feeding C gives C, B, A. The
// seen list spans all sources, so a vertex fed by two of them appears once, and a loop of links
// ends.
void Walk(CTopoNode* v, std::vector<CTopoNode*>& seen, std::vector<CTopoNode*>& postOrder) {
  if (v == nullptr || std::find(seen.begin(), seen.end(), v) != seen.end()) return;
  seen.push_back(v);
  const int32_t outs = v->GetOutputCount();
  for (int32_t i = 0; i < outs; ++i) {
    CTopoNode* peer = nullptr;
    if (v->GetOutputPeer(i, &peer) == KAVO_OK) Walk(peer, seen, postOrder);
  }
  postOrder.push_back(v);
}

}  // namespace topo_detail

CTopo::~CTopo() { CTopo::Uninit(); }

CTopoNode* CTopo::AddNode(CParserBase* node) {
  if (node == nullptr) return nullptr;
  auto* vertex = new CTopoNode();
  vertex->SetParser(node);
  vertex->SetRegistry(&registry_);
  node->Register(&registry_);
  vertices_.push_back(vertex);
  // Flags are read once, here; a later change in the node does not move it between the lists.
  if (vertex->IsSource()) sources_.push_back(vertex);
  if (vertex->IsSink()) sinks_.push_back(vertex);
  return vertex;
}

int32_t CTopo::Connect(CTopoNode* up, CTopoNode* down, const CParStrmType* type, int32_t mode) {
  return ConnectPins(up, 0, down, 0, type, mode);
}

int32_t CTopo::ConnectPins(CTopoNode* up, int32_t upPin, CTopoNode* down, int32_t downPin,
                           const CParStrmType* type, int32_t mode) {
  if (up == nullptr) return KAVO_NULL_POINTER;
  return up->Link(upPin, down, downPin, type, mode);
}

int32_t CTopo::Init() {
  // The generic steps: a derived graph's own Uninit has more to undo than
  // a fresh start of the vertex list.
  CTopo::Uninit();
  registry_.CreateSharedPool();
  registry_.SetClockNode(nullptr);
  started_ = 0;
  return KAVO_OK;
}

int32_t CTopo::Uninit() {
  // Vertices are not deleted under running nodes.
  if (started_ != 0) CTopo::Stop();
  sources_.clear();
  sinks_.clear();
  // All links go before the first delete, because unlinking writes into the peer vertex and calls
  // its node.
  for (CTopoNode* v : vertices_) v->UnlinkAll();
  for (CTopoNode* v : vertices_) delete v;
  vertices_.clear();
  registry_.ReleaseSharedPool();
  registry_.SetClockNode(nullptr);
  return KAVO_OK;
}

std::vector<CTopoNode*> CTopo::Order(bool downstreamFirst) {
  std::vector<CTopoNode*> seen;
  std::vector<CTopoNode*> order;
  for (CTopoNode* source : sources_) topo_detail::Walk(source, seen, order);
  if (!downstreamFirst) std::reverse(order.begin(), order.end());
  return order;
}

int32_t CTopo::Start() {
  CTopo::Stop();
  registry_.ClearEventNotify();
  // Consumers come first, so that they are started before a producer sends them anything.
  const std::vector<CTopoNode*> order = Order(true);

  CParserBase* clock = nullptr;
  for (CTopoNode* sink : sinks_) {
    if (sink->Parser() != nullptr && (sink->Parser()->GetFlags() & KAVO_NODE_CLOCK) != 0) {
      clock = sink->Parser();
      break;
    }
  }
  registry_.SetClockNode(clock);

  const size_t n = order.size();
  for (size_t i = 0; i < n; ++i) {
    const int32_t r = order[i]->Prepare();
    if (r != KAVO_OK) {
      // Only the vertices before the failing one are undone; the failing one is expected to have
      // cleaned up after itself.
      for (size_t j = 0; j < i; ++j) order[j]->Unprepare();
      return r;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const int32_t r = order[i]->Init();
    if (r != KAVO_OK) {
      for (size_t j = 0; j < i; ++j) order[j]->Uninit();
      // Every vertex was prepared by now, so all are unprepared, while only the first i are
      // uninitialised.
      for (CTopoNode* v : order) v->Unprepare();
      return r;
    }
  }
  for (CTopoNode* v : order) v->SetActive(1);
  for (size_t i = 0; i < n; ++i) {
    const int32_t r = order[i]->Start();
    if (r != KAVO_OK) {
      for (size_t j = 0; j < i; ++j) order[j]->Stop();
      for (CTopoNode* v : order) v->SetActive(0);
      for (CTopoNode* v : order) v->Uninit();
      for (CTopoNode* v : order) v->Unprepare();
      return r;
    }
  }
  started_ = 1;
  registry_.SetRunning(true);
  return KAVO_OK;
}

int32_t CTopo::Stop() {
  if (started_ == 0) return KAVO_OK;
  // Cleared before any node stops, and set by Start only after the last one has started.
  registry_.SetRunning(false);
  const std::vector<CTopoNode*> order = Order(false);
  bool failed = false;
  // A failure is noted but does not end the sweep: every reached vertex still gets all three
  // steps.
  for (CTopoNode* v : order) failed |= v->Stop() != KAVO_OK;
  for (CTopoNode* v : order) v->SetActive(0);
  for (CTopoNode* v : order) failed |= v->Uninit() != KAVO_OK;
  for (CTopoNode* v : order) failed |= v->Unprepare() != KAVO_OK;
  registry_.ClearEventNotify();
  started_ = 0;
  return failed ? KAVO_ERR_STOP_ENGINE : KAVO_OK;
}

int32_t CTopo::SetEngineSink(CEngineEventSink* sink) {
  registry_.SetEventSink(sink);
  return KAVO_OK;
}
