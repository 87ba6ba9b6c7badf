#include "avkit/comp/libKAVO/KAVODataObserver.h"

#include "avkit/comp/libKAVO/KAVOLogPrint.h"

#include <thread>

CKAVODataObserver::CKAVODataObserver(int32_t ringCapacity) {
  for (auto& tap : taps_) tap = std::make_unique<Tap>(ringCapacity);
  StartThread();
}

CKAVODataObserver::~CKAVODataObserver() {
  // Turn away calls from here on and let those under way finish: the taps
  // go before the engine's signals are disconnected.
  closing_.store(true);
  while (busy_.load() != 0) std::this_thread::yield();
  KAVOLogPrint(1, __FILE__, __LINE__, "CKAVODataObserver::~CKAVODataObserver");
  report(TearDownStep::kLogged, -1);
  for (int i = kTapCount - 1; i >= 0; --i) {
    Tap& tap = *taps_[i];
    tap.lock.Lock();
    tap.feed.Free();
    tap.gathered.Free();
    tap.uins.Clear();
    tap.lock.Unlock();
    taps_[i].reset();
    report(TearDownStep::kTapFreed, i);
  }
  // From here no signal reaches this object, and none it sends has a slot.
  disconnect_all();
  SignalFeedData.disconnect_all();
  report(TearDownStep::kSignalsDisconnected, -1);
  StopThread();
  report(TearDownStep::kThreadJoined, -1);
}

void CKAVODataObserver::ThreadProc() {
  // Nothing to process until the engine's graph is there: the thread waits
  // for its stop request, touching none of the observer's parts.
  while (!WaitForStop(1000)) {
  }
}

template <class Work>
int CKAVODataObserver::onTap(int tap, Work work) {
  if (tap < 0 || tap >= kTapCount) return -1;
  busy_.fetch_add(1);
  if (closing_.load()) {
    busy_.fetch_sub(1);
    return -1;
  }
  Tap& t = *taps_[tap];
  t.lock.Lock();
  const int result = work(t);
  t.lock.Unlock();
  busy_.fetch_sub(1);
  return result;
}

int CKAVODataObserver::PushData(int tap, const int16_t* samples, int count) {
  const int written = onTap(tap, [&](Tap& t) { return t.feed.Write(samples, count); });
  if (written > 0) SignalFeedData.emit(tap, written);
  return written;
}

int CKAVODataObserver::PullData(int tap, int16_t* destination, int count) {
  return onTap(tap, [&](Tap& t) { return t.gathered.Read(destination, count); });
}

CUinList* CKAVODataObserver::GetUinList(int tap) {
  return tap >= 0 && tap < kTapCount ? &taps_[tap]->uins : nullptr;
}

void CKAVODataObserver::LockTap(int tap) {
  if (tap >= 0 && tap < kTapCount) taps_[tap]->lock.Lock();
}

void CKAVODataObserver::UnlockTap(int tap) {
  if (tap >= 0 && tap < kTapCount) taps_[tap]->lock.Unlock();
}

void CKAVODataObserver::ConnectEngine(EngineDataSignal& engineSignal) {
  engineSignal.connect(this, &CKAVODataObserver::OnEngineData);
}

void CKAVODataObserver::OnEngineData(int tap, uint64_t memberId, const int16_t* samples, int count) {
  onTap(tap, [&](Tap& t) {
    return t.uins.Empty() || t.uins.Contains(memberId) ? t.gathered.Write(samples, count) : 0;
  });
}

int CKAVODataObserver::ReadFeed(int tap, int16_t* destination, int count) {
  return onTap(tap, [&](Tap& t) { return t.feed.Read(destination, count); });
}
