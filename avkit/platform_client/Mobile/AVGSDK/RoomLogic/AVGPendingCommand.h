// The base of the room command families that are not built yet: each keeps
// the processor holder the room logic gives it and records every call it
// was asked (operation name and numeric arguments), and its operations
// answer false, as a room that cannot send anything would. Each family's
// own issue replaces its class with the real job, codec or push handler
// under the same name and operations.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRefAssign.h"

struct tagPendingCall {
  std::string strOperation;
  std::vector<uint64_t> values;
  // The bytes the call carried (a body), empty for calls without.
  std::string bytes;
};

class CAVGPendingCommand : public CRefCountSafe {
 public:
  ~CAVGPendingCommand() override { SetProcessorProxy(nullptr); }

  void SetProcessorProxy(CRefObjectProxy<IAVGCsProcessor>* proxy) {
    AVGRefAssign(m_pProcessorProxy, proxy);
  }
  CRefObjectProxy<IAVGCsProcessor>* GetProcessorProxy() const { return m_pProcessorProxy; }

  // Nothing is ever sent, so no command waits for a reply and there is
  // nothing to withdraw.
  bool IsPending() const { return false; }
  void Cancel() {}

  // Every call asked so far, oldest first.
  std::vector<tagPendingCall> Asked() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_asked;
  }

 protected:
  // Records the call; answers false for the operation to return.
  bool Refuse(const char* operation, std::initializer_list<uint64_t> values) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_asked.push_back(tagPendingCall{operation, values, {}});
    return false;
  }
  bool Refuse(const char* operation, std::initializer_list<uint64_t> values, std::string bytes) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_asked.push_back(tagPendingCall{operation, values, std::move(bytes)});
    return false;
  }

 private:
  mutable std::mutex m_lock;
  std::vector<tagPendingCall> m_asked;
  CRefObjectProxy<IAVGCsProcessor>* m_pProcessorProxy = nullptr;
};

// A pending request job with the callback interface `TCallback`: it keeps
// no callback, as none of its commands is ever taken.
template <class TCallback>
class CAVGPendingJob : public CAVGPendingCommand {
 public:
  using CallbackType = TCallback;
  TCallback* GetCallback() const { return nullptr; }
};
