// What the command jobs and push handlers need of the room's command
// processor: send a request and be told its outcome, withdraw the requests
// of one result proxy, answer a push. The processor itself (which frames,
// sends, matches replies and times requests out) implements this face; the
// room logic hands it to its jobs through a CRefObjectProxy, a locked holder
// of the current processor that the room logic refills on a server switch.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xprefcount.h"

class CBICmdCodec;
struct tagCsCmdDataSend;
struct tagCsCmdDataReply;
struct tagScPushDataReply;
struct tagScPushPacketRecv;

// Outcomes of a request.
inline constexpr int32_t kCsCmdResultOk = 0;
inline constexpr int32_t kCsCmdResultFail = -1;
inline constexpr int32_t kCsCmdResultTimeout = -2;

// Where the processor reports one request's outcome: 0 the reply arrived and
// decoded, -1 it did not decode or was refused, -2 not sent, tries used up or
// dropped. `reply` is null unless a reply arrived.
class IAVGCsCmdCallback : public CRefCountSafe {
 public:
  virtual void OnCallback(int32_t result, tagCsCmdDataSend* send, tagCsCmdDataReply* reply) = 0;
};

class IAVGCsProcessor : public CRefCountSafe {
 public:
  // Queues the request; on true the processor owns `codec` and holds `send`
  // and `callback` until the outcome is delivered (on the main thread when
  // `safe` is non-zero). On false nothing is kept.
  virtual bool SendCsCmd(tagCsCmdDataSend* send, CBICmdCodec* codec, int32_t safe,
                         IAVGCsCmdCallback* callback) = 0;
  // Forgets every pending request of `callback` without an outcome.
  virtual void CancelCsCmd(IAVGCsCmdCallback* callback) = 0;
  // Sends the reply to `push` once; the codec (may be null: the reply's raw
  // body goes out) writes the reply body.
  virtual bool SendScPushReply(tagScPushPacketRecv* push, tagScPushDataReply* reply,
                               CBICmdCodec* codec) = 0;
};

// A locked holder of the current object of an interface, shared with those
// who need to find it at each use.
template <class T>
class CRefObjectProxy : public CRefPtrHolder<CScopePtr<T>, T*> {
 public:
  void SetRefObject(T* object) { this->SetPtr(object); }
  // The held object with a reference the caller releases; false when empty.
  bool GetRefObject(T** out) {
    if (!out) return false;
    T* held = nullptr;
    if (!this->GetPtr(held)) return false;
    *out = held;
    return true;
  }
};
