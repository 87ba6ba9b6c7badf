// The command channels of the AV room layer: one interface (CBIIChannel)
// over TCP (CBITCPChannel) and UDP (CBIUDPChannel), the owner's sink
// (CBIIChannelSink), and the retransmission queue both keep.
//
// A packet handed to Send is kept under a cookie and sent a given number
// of times at a given interval (whole wall-clock seconds) until the owner
// forgets it (its reply came) or its tries are used, when a flagged packet
// is reported with OnTimeOut (cookie, 0). Close (reason) empties the queue
// and reports the flagged packets with that reason (255: none).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "avkit/XPlatform/xputil/xplock.h"
#include "avkit/XPlatform/xputil/xprefcount.h"

// Close reason that reports nothing.
inline constexpr uint32_t kBIChannelCloseSilent = 255;
// Period of a channel's resend timer.
inline constexpr uint32_t kBIChannelTimerMs = 1000;

class CBIIChannelSink : public CRefCountSafe {
 public:
  virtual void OnConnect(bool success) = 0;
  // `data` is valid only during the call.
  virtual void OnRecv(const uint8_t* data, uint32_t length) = 0;
  virtual void OnTimeOut(uint32_t cookie, uint32_t reason) = 0;
  virtual void OnClose() = 0;
};

class CBIIChannel : public CRefCountSafe {
 public:
  // Takes a reference to the new sink and drops the old one.
  virtual void SetSink(CBIIChannelSink* sink) = 0;
  // IPv4 address in network byte order, port in host order; the outcome
  // comes through OnConnect.
  virtual void Connect(uint32_t ip, uint16_t port) = 0;
  // Queues a malloc'd block, which the channel owns from then on; false
  // (the caller keeps it) for null data or length 0.
  virtual bool Send(uint8_t* data, uint32_t length, uint32_t* outCookie, uint32_t tries,
                    uint32_t intervalMs, bool notify) = 0;
  // Removes and frees a queued packet; whether it was queued.
  virtual bool Forget(uint32_t cookie) = 0;
  virtual void Close(uint32_t reason) = 0;
  virtual int GetSocket() = 0;
  // Sends what is due now.
  virtual void SendPending() = 0;
};

// A channel sink that hands each report to a member operation its host
// hooked in (a report without a hook is ignored). The host clears itself
// out (ClearHost) before it goes, so late reports stop here. Made with
// Create, which asserts a host.
template <class THost>
class CBIIChannelSinkProxy : public CBIIChannelSink {
 public:
  using ConnectFn = void (THost::*)(bool success);
  using RecvFn = void (THost::*)(const uint8_t* data, uint32_t length);
  using TimeOutFn = void (THost::*)(uint32_t cookie, uint32_t reason);
  using CloseFn = void (THost::*)();

  // Count 1, for the caller.
  static CBIIChannelSinkProxy* Create(THost* pHost) {
    XP_ASSERT(pHost != NULL);
    return new CBIIChannelSinkProxy(pHost);
  }

  void Hook_OnConnect(ConnectFn fn) { m_onConnect = fn; }
  void Hook_OnRecv(RecvFn fn) { m_onRecv = fn; }
  void Hook_OnTimeOut(TimeOutFn fn) { m_onTimeOut = fn; }
  void Hook_OnClose(CloseFn fn) { m_onClose = fn; }
  THost* GetHost() const { return m_host.load(std::memory_order_acquire); }
  void ClearHost() { m_host.store(nullptr, std::memory_order_release); }

  void OnConnect(bool success) override {
    if (THost* host = GetHost(); host && m_onConnect) (host->*m_onConnect)(success);
  }
  void OnRecv(const uint8_t* data, uint32_t length) override {
    if (THost* host = GetHost(); host && m_onRecv) (host->*m_onRecv)(data, length);
  }
  void OnTimeOut(uint32_t cookie, uint32_t reason) override {
    if (THost* host = GetHost(); host && m_onTimeOut) (host->*m_onTimeOut)(cookie, reason);
  }
  void OnClose() override {
    if (THost* host = GetHost(); host && m_onClose) (host->*m_onClose)();
  }

 private:
  explicit CBIIChannelSinkProxy(THost* pHost) : m_host(pHost) {}

  std::atomic<THost*> m_host;
  ConnectFn m_onConnect = nullptr;
  RecvFn m_onRecv = nullptr;
  TimeOutFn m_onTimeOut = nullptr;
  CloseFn m_onClose = nullptr;
};

// A channel's reference to its sink, swapped and read under a lock of its
// own (SetSink may come from another thread than the reports).
class CBIChannelSinkSlot {
 public:
  CBIChannelSinkSlot();
  ~CBIChannelSinkSlot();
  CBIChannelSinkSlot(const CBIChannelSinkSlot&) = delete;
  CBIChannelSinkSlot& operator=(const CBIChannelSinkSlot&) = delete;

  // Takes a reference to the new sink and drops the old one.
  void Set(CBIIChannelSink* sink);
  // The sink with a reference for the report (null when none).
  CScopePtr<CBIIChannelSink> Get();

 private:
  xpmutex_t m_lock{};
  CScopePtr<CBIIChannelSink> m_sink;
};

// The retransmission queue of a channel: packets by cookie, guarded by its
// own lock (Add, Forget and TakeAll may come from any thread).
class CBISendQueue {
 public:
  struct Frame {
    uint8_t* data = nullptr;
    uint32_t length = 0;
    uint32_t triesLeft = 0;
    uint32_t intervalMs = 0;
    // Wall-clock seconds; 0 = now.
    uint32_t nextTime = 0;
    bool notify = false;
  };
  // What a send attempt tells the walk.
  enum class SendResult { kGoOn, kStop };
  // A flagged packet whose tries ran out, with the time it came due.
  struct Expired {
    uint32_t cookie;
    uint32_t nextTime;
  };
  struct WalkResult {
    std::vector<Expired> expired;
    // Whether a packet left in the queue is due again at once.
    bool dueNow = false;
  };
  using SendFn = std::function<SendResult(Frame& frame)>;

  CBISendQueue();
  ~CBISendQueue();
  CBISendQueue(const CBISendQueue&) = delete;
  CBISendQueue& operator=(const CBISendQueue&) = delete;

  // The new cookie (the counter + 1).
  uint32_t Add(uint8_t* data, uint32_t length, uint32_t tries, uint32_t intervalMs, bool notify);
  bool Forget(uint32_t cookie);
  // Empties the queue; the cookies of the flagged packets, in order, when
  // `collect` is set.
  std::vector<uint32_t> TakeAll(bool collect);
  // One pass in cookie order at `now` (wall seconds): a packet not yet due
  // is passed over; one with tries left is handed to `send`, costs a try
  // and is due again at now + interval / 1000 (and kStop ends the pass);
  // one without tries is freed and, when flagged, reported in the result.
  // `send` runs under the queue's lock.
  WalkResult Walk(uint32_t now, const SendFn& send);
  // Whether a packet is due at `now`.
  bool AnyDue(uint32_t now);
  bool Empty();
  size_t Size();

 private:
  bool AnyDueLocked(uint32_t now) const;

  xpmutex_t m_lock{};
  uint32_t m_lastCookie = 0;
  std::map<uint32_t, Frame> m_frames;
};

// A channel's Close: empties the queue, then reports each flagged packet
// to the sink with the reason (none for 255), outside the queue's lock.
void BICloseSendQueue(CBISendQueue& queue, CBIChannelSinkSlot& sink, uint32_t reason);
