// One per graph: gives nodes their ids, keeps the node table, the graph's
// shared descriptor pool, the clock node, the engine's event sink, the
// listeners of node events and the folder for diagnostic dumps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CDatBufAlloc;

class CParserRegistry {
 public:
  struct Entry {
    char name[kParserNameSize];
    int32_t id;
    CParserBase* node;
  };

  CParserRegistry() = default;
  ~CParserRegistry();
  CParserRegistry(const CParserRegistry&) = delete;
  CParserRegistry& operator=(const CParserRegistry&) = delete;

  // Removes the node's first entry, keeping the order of the others.
  void Remove(CParserBase* node);
  // Appends a listener of `code`; null is ignored. Not locked: used from
  // Init and from processing threads while the list does not change.
  void AddEventNotify(int32_t code, CParserEventNotify* listener);
  // Calls every listener of `code` in the order they were added.
  void NotifyEvent(int32_t code, int32_t value1, int32_t value2);
  void ClearEventNotify() { listeners_.clear(); }

  // Makes the shared descriptor pool (two descriptors), replacing any.
  int32_t CreateSharedPool();
  void ReleaseSharedPool();
  CDatBufAlloc* SharedPool() const { return sharedPool_; }

  CParserBase* ClockNode() const { return clock_; }
  void SetClockNode(CParserBase* node) { clock_ = node; }
  CEngineEventSink* EventSink() const { return eventSink_; }
  void SetEventSink(CEngineEventSink* sink) { eventSink_ = sink; }
  const std::string& DumpDirectory() const { return dumpDir_; }
  void SetDumpDirectory(const std::string& dir) { dumpDir_ = dir; }

  // A copy of the node table (diagnostics and tests).
  std::vector<Entry> Entries();

  // Pulls run only while the graph runs. A sink with a device thread of its
  // own (the render node) starts first and stops last, so its pulls would
  // otherwise reach upstream nodes while the control thread starts or stops
  // them. BeginPull takes the pull lock without waiting (the pulling thread
  // is a real-time one): false when it is busy or the graph does not run,
  // and the pull gives up. EndPull ends a pull that began.
  bool BeginPull();
  void EndPull();
  // Set once every node started, cleared before the first one stops; the
  // clearing waits for a pull in progress.
  void SetRunning(bool running);

 private:
  friend class CParserBase;
  // Registration of `node`: its existing id, or the next one.
  void Add(CParserBase* node);

  struct Listener {
    int32_t code;
    CParserEventNotify* listener;
  };

  CDatBufAlloc* sharedPool_ = nullptr;
  CParserBase* clock_ = nullptr;
  CEngineEventSink* eventSink_ = nullptr;
  std::vector<Listener> listeners_;
  int32_t nextId_ = 0;
  std::vector<Entry> table_;
  CSysLock lock_;
  std::string dumpDir_;
  // A pull holds pullLock_ throughout (nested pulls take it again);
  // running_ is guarded by it.
  CSysLock pullLock_;
  bool running_ = false;
};
