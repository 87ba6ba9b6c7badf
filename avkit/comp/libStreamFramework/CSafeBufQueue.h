// The buffer ring queue that nodes keep between their input and output
// side. CBufQueue holds the ring (a power-of-two slot array that doubles
// when full, keeping the order); CBufDeque's operations are for one thread;
// CSafeBufQueue takes its spin lock around each of them.
#pragma once

#include <cstdint>

#include "avkit/comp/libOSCpp/CSysLock.h"

class CDatBuf;

class CBufQueue {
 public:
  explicit CBufQueue(int32_t capacity = 64);
  ~CBufQueue();
  CBufQueue(const CBufQueue&) = delete;
  CBufQueue& operator=(const CBufQueue&) = delete;

  int32_t Capacity() const { return capacity_; }
  int32_t Size() const { return size_; }

 protected:
  CDatBuf** slots_;
  int32_t capacity_;
  int32_t count_ = 0;
  int32_t read_ = 0;
  int32_t write_;
  int32_t size_ = 0;
};

class CBufDeque : public CBufQueue {
 public:
  using CBufQueue::CBufQueue;
  ~CBufDeque();

  // Queues `buffer` with a reference of its own; -1 for null.
  int32_t Push(CDatBuf* buffer);
  // The oldest buffer with a reference for the caller, or null when empty.
  int32_t Pop(CDatBuf** out);
  // Releases every queued buffer.
  void Clear();
};

class CSafeBufQueue : public CBufDeque {
 public:
  using CBufDeque::CBufDeque;

  int32_t Push(CDatBuf* buffer);
  int32_t Pop(CDatBuf** out);
  void Clear();
  // The number of queued buffers, read under the lock.
  int32_t Count();

 private:
  CSysSpinLock lock_;
};
