/*
 * Holds what the channels share with other threads, the sink reference and the packets awaiting a
 * reply, each behind its own lock. A channel adds a malloc'd block, walks the queue to send and
 * expire packets, and fetches the sink when it has something to report. Reports are made after the
 * locks are released, so the sink may add or forget packets from inside one.
 */
#include "avkit/XPlatform/xputil/BIChannel.h"

#include <cstdlib>
#include <utility>

CBIChannelSinkSlot::CBIChannelSinkSlot() { xplock_init(&m_lock); }

CBIChannelSinkSlot::~CBIChannelSinkSlot() {
  m_sink = nullptr;
  xplock_destroy(&m_lock);
}

void CBIChannelSinkSlot::Set(CBIIChannelSink* sink) {
  xplock_lock(&m_lock);
  CScopePtr<CBIIChannelSink> old = std::move(m_sink);
  m_sink = sink;
  xplock_unlock(&m_lock);
  // The old sink is released outside the lock (its destructor may call in).
}

CScopePtr<CBIIChannelSink> CBIChannelSinkSlot::Get() {
  xplock_lock(&m_lock);
  // The reference is taken under the lock, so a Set on another thread cannot free the sink while
  // the caller still uses it.
  CScopePtr<CBIIChannelSink> sink = m_sink;
  xplock_unlock(&m_lock);
  return sink;
}

CBISendQueue::CBISendQueue() { xplock_init(&m_lock); }

CBISendQueue::~CBISendQueue() {
  for (auto& entry : m_frames) std::free(entry.second.data);
  xplock_destroy(&m_lock);
}

uint32_t CBISendQueue::Add(uint8_t* data, uint32_t length, uint32_t tries, uint32_t intervalMs,
                           bool notify) {
  Frame frame;
  frame.data = data;
  frame.length = length;
  frame.triesLeft = tries;
  frame.intervalMs = intervalMs;
  frame.notify = notify;
  xplock_lock(&m_lock);
  const uint32_t cookie = ++m_lastCookie;
  // nextTime is still 0, so the first walk finds the packet due whatever the clock says.
  m_frames[cookie] = frame;
  xplock_unlock(&m_lock);
  return cookie;
}

bool CBISendQueue::Forget(uint32_t cookie) {
  xplock_lock(&m_lock);
  auto it = m_frames.find(cookie);
  const bool found = it != m_frames.end();
  if (found) {
    std::free(it->second.data);
    m_frames.erase(it);
  }
  xplock_unlock(&m_lock);
  return found;
}

std::vector<uint32_t> CBISendQueue::TakeAll(bool collect) {
  std::vector<uint32_t> flagged;
  xplock_lock(&m_lock);
  for (auto& entry : m_frames) {
    if (collect && entry.second.notify) flagged.push_back(entry.first);
    std::free(entry.second.data);
  }
  m_frames.clear();
  xplock_unlock(&m_lock);
  return flagged;
}

CBISendQueue::WalkResult CBISendQueue::Walk(uint32_t now, const SendFn& send) {
  WalkResult result;
  xplock_lock(&m_lock);
  for (auto it = m_frames.begin(); it != m_frames.end();) {
    Frame& frame = it->second;
    if (now < frame.nextTime) {
      ++it;
      continue;
    }
    if (frame.triesLeft > 0) {
      const SendResult sent = send(frame);
      --frame.triesLeft;
      // Whole seconds only: 1500 ms waits 1 s, and anything under 1000 ms is due again in the same
      // second.
      frame.nextTime = now + frame.intervalMs / 1000;
      // The stopped send has already cost its try; packets after it keep theirs for the next walk.
      if (sent == SendResult::kStop) break;
      ++it;
      continue;
    }
    // The last try still gets its interval: 2 tries at 3000 ms, first walked at second 100, go out
    // at 100 and 103 and expire at 106.
    if (frame.notify) result.expired.push_back(Expired{it->first, frame.nextTime});
    std::free(frame.data);
    it = m_frames.erase(it);
  }
  result.dueNow = AnyDueLocked(now);
  xplock_unlock(&m_lock);
  return result;
}

bool CBISendQueue::AnyDueLocked(uint32_t now) const {
  for (const auto& entry : m_frames)
    if (entry.second.nextTime <= now) return true;
  return false;
}

bool CBISendQueue::AnyDue(uint32_t now) {
  xplock_lock(&m_lock);
  const bool due = AnyDueLocked(now);
  xplock_unlock(&m_lock);
  return due;
}

bool CBISendQueue::Empty() { return Size() == 0; }

size_t CBISendQueue::Size() {
  xplock_lock(&m_lock);
  const size_t n = m_frames.size();
  xplock_unlock(&m_lock);
  return n;
}

void BICloseSendQueue(CBISendQueue& queue, CBIChannelSinkSlot& sink, uint32_t reason) {
  // The blocks are freed before any report, so a Forget of a reported cookie from inside OnTimeOut
  // returns false.
  const std::vector<uint32_t> flagged = queue.TakeAll(reason != kBIChannelCloseSilent);
  if (flagged.empty()) return;
  CScopePtr<CBIIChannelSink> target = sink.Get();
  if (!target) return;
  for (uint32_t cookie : flagged) target->OnTimeOut(cookie, reason);
}
