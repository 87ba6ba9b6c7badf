// CKAVORingBuffer: a fixed ring of 16-bit samples between one writer and
// one reader (each audio tap has one per direction; the tap's lock guards
// it). A write takes as many samples as there is room for, a read gives as
// many as are there; neither waits.
#pragma once

#include <cstdint>

class CKAVORingBuffer {
 public:
  // A ring of `capacity` samples (none when not positive).
  explicit CKAVORingBuffer(int32_t capacity);
  ~CKAVORingBuffer();
  CKAVORingBuffer(const CKAVORingBuffer&) = delete;
  CKAVORingBuffer& operator=(const CKAVORingBuffer&) = delete;

  // Samples written (what does not fit is dropped); -1 when `n` is
  // negative or above the capacity, or the samples are null.
  int32_t Write(const int16_t* samples, int32_t n);
  // Samples read (at most what is there); -1 when `n` is not positive or
  // above the capacity, or the destination is null.
  int32_t Read(int16_t* destination, int32_t n);
  // Frees the sample array; the ring then takes and gives nothing.
  void Free();

  // Empties the ring and zeroes its samples.
  void Clear();
  // Samples waiting to be read; the ring is full when this is the capacity.
  int32_t Available() const { return wrap_ != 0 ? capacity_ + write_ - read_ : write_ - read_; }
  bool IsFull() const { return capacity_ > 0 && Available() == capacity_; }
  bool IsEmpty() const { return Available() == 0; }

  int32_t Capacity() const { return capacity_; }

 private:
  int32_t capacity_ = 0;
  // 0: the write index is ahead of the read index in the same round;
  // 1: the write index has wrapped and is behind the read index.
  int32_t wrap_ = 0;
  int16_t* samples_ = nullptr;
  int32_t read_ = 0;
  int32_t write_ = 0;
};
