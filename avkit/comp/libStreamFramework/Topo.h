// The generic graph of stream nodes: owns its vertices, links their pins,
// and starts and stops them in dependency order (sources walk their output
// links; vertices no source reaches are left alone). The graph has no
// thread: data moves on the threads of its sources and sinks.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/comp/libStreamFramework/CParserRegistry.h"

class CTopoNode;
class CParserBase;
class CParStrmType;

class CTopo {
 public:
  CTopo() = default;
  virtual ~CTopo();
  CTopo(const CTopo&) = delete;
  CTopo& operator=(const CTopo&) = delete;

  // A vertex hosting `node` (which gets its id here), or null.
  virtual CTopoNode* AddNode(CParserBase* node);
  virtual int32_t Connect(CTopoNode* up, CTopoNode* down, const CParStrmType* type, int32_t mode);
  virtual int32_t ConnectPins(CTopoNode* up, int32_t upPin, CTopoNode* down, int32_t downPin,
                              const CParStrmType* type, int32_t mode);
  // Drops every vertex, then makes the shared descriptor pool.
  virtual int32_t Init();
  // Unlinks and deletes every vertex; releases the shared pool.
  virtual int32_t Uninit();
  // Prepare, Init and Start every reached vertex, downstream ones first;
  // a failure undoes what was done.
  virtual int32_t Start();
  // Stop, Uninit and Unprepare every reached vertex, sources first.
  virtual int32_t Stop();
  virtual int32_t SetEngineSink(CEngineEventSink* sink);

  CParserRegistry& Registry() { return registry_; }
  bool IsStarted() const { return started_ != 0; }
  const std::vector<CTopoNode*>& Vertices() const { return vertices_; }

 private:
  // Every vertex reached from a source; `downstreamFirst` puts each vertex
  // after the vertices it feeds, otherwise before them.
  std::vector<CTopoNode*> Order(bool downstreamFirst);

  std::vector<CTopoNode*> vertices_;
  std::vector<CTopoNode*> sources_;
  std::vector<CTopoNode*> sinks_;
  CParserRegistry registry_;
  uint8_t started_ = 0;
};
