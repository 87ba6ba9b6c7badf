// CKAVODataObserver: the audio engine's data observer, through which the
// application taps PCM audio at points of the engine (PullData) and feeds
// audio into it (PushData). Each of its eight taps keeps two sample rings,
// one per direction, and the member ids it is restricted to.
//
// The engine hands captured blocks to the observer through a signal
// (ConnectEngine, slot OnEngineData); the observer tells the engine through
// SignalFeedData that a tap has samples to feed, which the engine takes
// with ReadFeed. Until the engine's graph exists nothing is connected, so
// an application that pulls gets nothing and pushed samples wait in their
// ring until it is full.
//
// The destructor tears down in a fixed order: its log line, the taps from
// the last to the first (each: both rings, the id list, then its lock), the
// signal connections both ways, and last the thread. Calls that arrive once
// the tear-down has begun are turned away (answer -1 or keep nothing), since
// the engine's signals are disconnected only after the taps are gone. A
// tear-down probe (tests) sees each step as it is done.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "avkit/comp/libKAVO/CUinList.h"
#include "avkit/comp/libKAVO/KAVORingBuffer.h"
#include "avkit/comp/libKAVO/sigslot.h"
#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libOSCpp/CSysThread.h"

// The application's side of the observer.
class CKAVODataInterface {
 public:
  virtual ~CKAVODataInterface() = default;
  // Feeds samples into a tap; answers the samples taken, -1 for a bad tap
  // or count.
  virtual int PushData(int tap, const int16_t* samples, int count) = 0;
  // Takes the samples a tap has gathered; answers how many, -1 for a bad
  // tap or count.
  virtual int PullData(int tap, int16_t* destination, int count) = 0;
};

class CKAVODataObserver : public CSysThread,
                          public CKAVODataInterface,
                          public sigslot::has_slots<sigslot::multi_threaded_local> {
 public:
  static constexpr int kTapCount = 8;

  // The engine's signal of a captured block: tap, member id, samples, count.
  using EngineDataSignal =
      sigslot::signal<sigslot::multi_threaded_local, int, uint64_t, const int16_t*, int>;
  // The observer's signal that a tap has samples to feed: tap, count.
  using FeedSignal = sigslot::signal<sigslot::multi_threaded_local, int, int>;

  // The steps of the tear-down, in their order.
  enum class TearDownStep { kLogged, kTapFreed, kSignalsDisconnected, kThreadJoined };
  // `tap` is the tap's index for kTapFreed, else -1.
  using TearDownProbe = std::function<void(TearDownStep step, int tap)>;

  // Every ring holds `ringCapacity` samples. Starts the observer's thread.
  explicit CKAVODataObserver(int32_t ringCapacity);
  ~CKAVODataObserver() override;

  int PushData(int tap, const int16_t* samples, int count) override;
  int PullData(int tap, int16_t* destination, int count) override;

  // The ids a tap is restricted to (an empty list lets every member
  // through); null for a bad tap. Guard changes with LockTap.
  CUinList* GetUinList(int tap);
  void LockTap(int tap);
  void UnlockTap(int tap);

  void ConnectEngine(EngineDataSignal& engineSignal);
  // Slot of the engine's signal: a block of `memberId`'s audio for `tap`,
  // kept when the tap lets the member through.
  void OnEngineData(int tap, uint64_t memberId, const int16_t* samples, int count);
  // The engine's read of samples fed into a tap.
  int ReadFeed(int tap, int16_t* destination, int count);

  FeedSignal SignalFeedData;

  void SetTearDownProbe(TearDownProbe probe) { probe_ = std::move(probe); }

 protected:
  void ThreadProc() override;

 private:
  struct Tap {
    explicit Tap(int32_t capacity) : feed(capacity), gathered(capacity) {}
    CSysLock lock;
    CUinList uins;
    CKAVORingBuffer feed;      // application to engine
    CKAVORingBuffer gathered;  // engine to application
  };

  // Runs `work` on the tap under its lock and answers its result; -1 for a
  // bad tap or once the tear-down has begun.
  template <class Work>
  int onTap(int tap, Work work);
  void report(TearDownStep step, int tap) {
    if (probe_) probe_(step, tap);
  }

  std::unique_ptr<Tap> taps_[kTapCount];
  std::atomic<bool> closing_{false};
  std::atomic<int> busy_{0};
  TearDownProbe probe_;
};
