/*
 * Copies samples in and out of one array in at most two pieces, one up to the array's end and one
 * from its start. Both sides share wrap_, which tells a full ring from an empty one when the two
 * indexes are equal. Write sets it on passing the end and Read clears it when it follows.
 */
#include "avkit/comp/libKAVO/KAVORingBuffer.h"

#include <cstring>
#include <new>

CKAVORingBuffer::CKAVORingBuffer(int32_t capacity) {
  if (capacity <= 0) return;
  samples_ = new (std::nothrow) int16_t[static_cast<size_t>(capacity)];
  if (samples_) capacity_ = capacity;
}

CKAVORingBuffer::~CKAVORingBuffer() { Free(); }

void CKAVORingBuffer::Free() {
  delete[] samples_;
  samples_ = nullptr;
  capacity_ = 0;
  wrap_ = 0;
  read_ = 0;
  write_ = 0;
}

void CKAVORingBuffer::Clear() {
  if (samples_ != nullptr) std::memset(samples_, 0, static_cast<size_t>(capacity_) * sizeof(int16_t));
  wrap_ = 0;
  read_ = 0;
  write_ = 0;
}

int32_t CKAVORingBuffer::Write(const int16_t* samples, int32_t n) {
  if (n < 0 || n > capacity_ || samples == nullptr) return -1;
  int32_t written = 0;
  if (wrap_ == 0) {
    const int32_t toEnd = capacity_ - write_;
    // An exact fit leaves write_ equal to capacity_ with wrap_ still 0; the next non-empty write
    // then copies nothing here and wraps.
    if (toEnd >= n) {
      std::memcpy(samples_ + write_, samples, static_cast<size_t>(n) * sizeof(int16_t));
      write_ += n;
      return n;
    }
    std::memcpy(samples_ + write_, samples, static_cast<size_t>(toEnd) * sizeof(int16_t));
    written = toEnd;
    write_ = 0;
    wrap_ = 1;
  }
  // Wrapped: only the gap up to the read index is free.
  int32_t rest = n - written;
  // With capacity 8, read_ 3, write_ 6 and n 5, two samples go to the end and three fill this gap,
  // leaving the ring full.
  const int32_t gap = read_ - write_;
  if (rest > gap) rest = gap;
  if (rest > 0) {
    std::memcpy(samples_ + write_, samples + written, static_cast<size_t>(rest) * sizeof(int16_t));
    write_ += rest;
    written += rest;
  }
  return written;
}

int32_t CKAVORingBuffer::Read(int16_t* destination, int32_t n) {
  if (n <= 0 || n > capacity_ || destination == nullptr) return -1;
  int32_t done = 0;
  if (wrap_ == 1) {
    const int32_t toEnd = capacity_ - read_;
    if (toEnd >= n) {
      std::memcpy(destination, samples_ + read_, static_cast<size_t>(n) * sizeof(int16_t));
      read_ += n;
      return n;
    }
    std::memcpy(destination, samples_ + read_, static_cast<size_t>(toEnd) * sizeof(int16_t));
    done = toEnd;
    read_ = 0;
    wrap_ = 0;
  }
  // Same round: only up to the write index.
  int32_t rest = n - done;
  const int32_t available = write_ - read_;
  if (rest > available) rest = available;
  if (rest > 0) {
    std::memcpy(destination + done, samples_ + read_, static_cast<size_t>(rest) * sizeof(int16_t));
    read_ += rest;
    done += rest;
  }
  return done;
}
